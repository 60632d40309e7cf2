/*
 * Reads zip archives through libzip. OpenFile and OpenMemory wrap their input in a libzip source
 * and hand it to TArchive, which opens it read-only and lists the names at once. Read then unpacks
 * one entry per call under a lock, and what libzip reports as an error is raised as EZipException.
 */
#include "platform/rtl/Zip.h"

#include <zip.h>

#include <mutex>

#include "platform/rtl/Text.h"

namespace corvane {
namespace {

// Not copyable, since both copies would release the same contents with zip_error_fini.
class TZipError {
public:
    TZipError() { zip_error_init(&FError); }
    TZipError(const TZipError&) = delete;
    TZipError& operator=(const TZipError&) = delete;
    ~TZipError() { zip_error_fini(&FError); }

    zip_error_t* Get() { return &FError; }

private:
    zip_error_t FError;
};

[[noreturn]] void RaiseZipError(std::string_view action, std::string_view reason) {
    throw EZipException(Concat(action, ": ", reason, "."));
}

class TArchive final : public TZipFile {
public:
    /// Takes over the source, which is null when `error` says why.
    TArchive(zip_source_t* source, TZipError& error, std::string_view title)
        : FArchive(source ? zip_open_from_source(source, ZIP_RDONLY, error.Get()) : nullptr, &zip_discard) {
        const std::string action = Concat("Cannot open ", title);
        if (!FArchive) {
            // libzip takes over the source only when the opening succeeds; after a failure it must
            // be freed here. A null source is accepted.
            zip_source_free(source);
            RaiseZipError(action, zip_error_strerror(error.Get()));
        }
        const auto count = static_cast<zip_uint64_t>(zip_get_num_entries(FArchive.get(), 0));
        for (zip_uint64_t index = 0; index < count; ++index) {
            const char* name = zip_get_name(FArchive.get(), index, ZIP_FL_ENC_GUESS);
            if (!name)
                RaiseZipError(action, zip_strerror(FArchive.get()));
            // The place in FNames is libzip's index of the entry, which Read relies on.
            FNames.emplace_back(name);
        }
    }

    const std::vector<std::string>& GetFileNames() const override { return FNames; }

    std::string Read(size_t index) const override {
        // An index out of range raises std::out_of_range here, before libzip is called.
        const std::string action = "Cannot read the zip entry " + Quoted(FNames.at(index));
        // Threads must not use one zip_t at the same time. The entry is declared after the lock,
        // so it is closed while the lock is still held.
        const std::scoped_lock lock(FMutex);
        const std::unique_ptr<zip_file_t, decltype(&zip_fclose)> entry(zip_fopen_index(FArchive.get(), index, 0),
                                                                       &zip_fclose);
        zip_stat_t status;
        if (!entry || zip_stat_index(FArchive.get(), index, 0, &status) != 0)
            RaiseZipError(action, zip_strerror(FArchive.get()));

        // The stated size is only a claim: nothing is allocated for it, and nothing is read beyond it.
        std::string content;
        char block[16 * 1024];
        // With "<=", one more read follows when the stated size is reached. For 10 stated bytes, a
        // 10-byte entry then reads 0 and leaves the loop, while an 11-byte entry leaves it with 11
        // and fails the check below.
        while (content.size() <= status.size) {
            const zip_int64_t count = zip_fread(entry.get(), block, sizeof block);
            if (count < 0)
                RaiseZipError(action, zip_file_strerror(entry.get()));
            if (count == 0)
                break;
            content.append(block, static_cast<size_t>(count));
        }
        if (content.size() != status.size)
            RaiseZipError(action, "Its size is not the stated one");
        return content;
    }

private:
    std::unique_ptr<zip_t, decltype(&zip_discard)> FArchive;
    std::vector<std::string> FNames;
    mutable std::mutex FMutex;
};

}  // namespace

std::unique_ptr<TZipFile> TZipFile::OpenFile(const std::string& fileName) {
    TZipError error;
    return std::make_unique<TArchive>(zip_source_file_create(fileName.c_str(), 0, -1, error.Get()), error,
                                      "the zip archive \"" + fileName + '"');
}

std::unique_ptr<TZipFile> TZipFile::OpenMemory(std::string_view bytes) {
    // To libzip, no bytes are a new archive.
    if (bytes.empty())
        RaiseZipError("Cannot open the zip archive", "It is empty");
    TZipError error;
    // The 0 tells libzip not to free the buffer, which stays the caller's.
    return std::make_unique<TArchive>(zip_source_buffer_create(bytes.data(), bytes.size(), 0, error.Get()), error,
                                      "the zip archive");
}

}  // namespace corvane
