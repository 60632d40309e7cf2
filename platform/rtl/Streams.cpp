/*
 * Supplies the stream operations that need only the virtual Read, Write and Seek, and two streams:
 * one over a string, one over a regular file. Reading to the end goes through CopyFrom, which
 * moves data block by block until Read returns 0. The memory stream keeps its own position, which
 * may lie past the end; the file stream leaves the position to its descriptor and turns system
 * failures into exceptions.
 */
#include "platform/rtl/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr size_t cCopyBlock = 16 * 1024;

}  // namespace

std::int64_t TStream::GetSize() {
    // Seeking to the end moves the position, so it is saved first and put back afterwards.
    const std::int64_t position = GetPosition();
    const std::int64_t size = Seek(0, soEnd);
    SetPosition(position);
    return size;
}

void TStream::SetSize(std::int64_t) {
    throw EStreamError("The size of a " + ClassName() + " cannot be changed!");
}

void TStream::ReadBuffer(std::span<std::byte> buffer) {
    while (!buffer.empty()) {
        const size_t count = Read(buffer);
        if (count == 0)
            throw EStreamError("The stream ended before all data was read!");
        buffer = buffer.subspan(count);
    }
}

std::string TStream::ReadToEnd() {
    TMemoryStream copy;
    copy.CopyFrom(*this);
    // Bytes returns a reference, so without the move the whole content would be copied once more.
    return std::move(copy.Bytes());
}

std::string TStream::ReadAll() {
    SetPosition(0);
    return ReadToEnd();
}

std::int64_t TStream::CopyFrom(TStream& source) {
    std::byte block[cCopyBlock];
    std::int64_t total = 0;
    while (const size_t count = source.Read(block)) {
        Write({block, count});
        total += static_cast<std::int64_t>(count);
    }
    return total;
}

size_t TMemoryStream::Read(std::span<std::byte> buffer) {
    const size_t count = Unread().copy(reinterpret_cast<char*>(buffer.data()), buffer.size());
    FPosition += count;
    return count;
}

void TMemoryStream::Write(std::span<const std::byte> bytes) {
    // replace raises when the position exceeds the size, so a gap is filled with zero bytes first:
    // 3 bytes, position 5 and a write of 2 give 7 bytes, two of them the gap.
    if (FPosition > FBytes.size())
        FBytes.resize(FPosition);
    FBytes.replace(FPosition, bytes.size(), AsText(bytes));
    FPosition += bytes.size();
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const size_t base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FBytes.size();
    std::int64_t position = 0;
    // The sum is checked before the position changes, so a failed seek leaves it alone. A position
    // past the end is allowed.
    if (__builtin_add_overflow(base, offset, &position) || position < 0)
        throw EStreamError("The position lies outside the stream!");
    FPosition = static_cast<size_t>(position);
    return position;
}

void TMemoryStream::SetSize(std::int64_t size) {
    if (size < 0)
        throw EStreamError("The size of a stream cannot be negative!");
    FBytes.resize(static_cast<size_t>(size));
    FPosition = std::min(FPosition, FBytes.size());
}

std::string_view TMemoryStream::Unread() const {
    return std::string_view(FBytes).substr(std::min(FPosition, FBytes.size()));
}

TFileStream::TFileStream(std::string fileName, TFileMode mode, std::uint32_t rights) : FFileName(std::move(fileName)) {
    const auto fail = [&](int error) {
        throw EFOpenError(
            Concat("Cannot open the file \"", FFileName, "\": ", std::generic_category().message(error), "."),
            ErrorCodeOfErrno(error));
    };
    // open stops at the first NUL, so such a name would open a different file.
    if (FFileName.find('\0') != std::string::npos)
        fail(ENOENT);

    // Without O_NONBLOCK, opening a FIFO would wait for a writer.
    constexpr int cFlags[] = {O_RDONLY, O_RDWR, O_RDWR | O_CREAT | O_TRUNC};
    // The flags are indexed by the mode, so their order must match TFileMode.
    FFile = TFileDescriptor(open(FFileName.c_str(), cFlags[mode] | O_CLOEXEC | O_NONBLOCK, rights));
    struct stat status {};
    if (!FFile || fstat(FFile.Get(), &status) != 0)
        fail(errno);
    // The open descriptor is examined, not the path, so the file checked is the file used.
    if (!S_ISREG(status.st_mode))
        fail(S_ISDIR(status.st_mode) ? EISDIR : EACCES);
    FSizeWhenOpened = status.st_size;
}

size_t TFileStream::Read(std::span<std::byte> buffer) {
    const ssize_t count = TEMP_FAILURE_RETRY(read(FFile.Get(), buffer.data(), buffer.size()));
    if (count < 0)
        RaiseLastOSError("Cannot read \"" + FFileName + '"');
    return static_cast<size_t>(count);
}

void TFileStream::Write(std::span<const std::byte> bytes) {
    // write may take only part of the bytes; the rest is offered again.
    while (!bytes.empty()) {
        const ssize_t count = TEMP_FAILURE_RETRY(write(FFile.Get(), bytes.data(), bytes.size()));
        if (count < 0)
            RaiseLastOSError("Cannot write \"" + FFileName + '"');
        bytes = bytes.subspan(static_cast<size_t>(count));
    }
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    constexpr int cWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    const off_t position = lseek(FFile.Get(), offset, cWhence[origin]);
    if (position < 0)
        RaiseLastOSError("Cannot seek in \"" + FFileName + '"');
    return position;
}

std::int64_t TFileStream::GetSize() {
    struct stat status {};
    if (fstat(FFile.Get(), &status) != 0)
        RaiseLastOSError("Cannot read the size of \"" + FFileName + '"');
    return status.st_size;
}

void TFileStream::SetSize(std::int64_t size) {
    if (ftruncate(FFile.Get(), size) != 0)
        RaiseLastOSError("Cannot resize \"" + FFileName + '"');
    // ftruncate leaves the offset alone. With the position at 100 and the file cut to 40 bytes,
    // the next write would leave a hole, so the position moves to 40.
    SetPosition(std::min(GetPosition(), size));
}

}  // namespace corvane
