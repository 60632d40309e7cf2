/*
 * Answers questions about paths, replaces files atomically and keeps the settings files on top of
 * both. A write goes to a draft that takes the target's name only when its content is complete,
 * and a guard removes the draft on any earlier exit. The path functions work on the text alone and
 * do not touch the disk.
 */
#include "platform/rtl/Files.h"

#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

/// 0 when there is no such file.
mode_t ModeOf(const std::string& path) {
    struct stat status {};
    // A null character within the path would end the C string early, and stat would answer for a
    // different file.
    return path.find('\0') == std::string::npos && stat(path.c_str(), &status) == 0 ? status.st_mode : 0;
}

}  // namespace

bool FileExists(const std::string& path) {
    return S_ISREG(ModeOf(path));
}

bool DirectoryExists(const std::string& path) {
    return S_ISDIR(ModeOf(path));
}

bool NameIsFree(const std::string& path) {
    struct stat status {};
    return path.find('\0') != std::string::npos ||
           (lstat(path.c_str(), &status) != 0 && (errno == ENOENT || errno == ENOTDIR));
}

void ForceDirectories(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        throw EOSError("Cannot create the folder \"" + path + "\": " + error.message() + ".",
                       ErrorCodeOfErrno(error.value()));
}

std::string ReadFile(const std::string& path) {
    return TFileStream(path, fmOpenRead).ReadToEnd();
}

void WriteFileAtomically(const std::string& path, std::string_view content, std::string_view draftFolder,
                         std::uint32_t rights, const std::function<void(const std::string& draft)>& place) {
    static std::atomic<unsigned> serial = 0;
    // The process id tells processes apart, and the serial number tells apart the calls within
    // one.
    const std::string draft = fmt::format(
        "{}.{}-{}-{}.tmp", draftFolder.empty() ? ExtractFilePath(path) : IncludeTrailingPathDelimiter(draftFolder),
        getpid(), GetTickCount64(), ++serial);
    TFileStream file(draft, fmCreate, rights);
    // Set up after the stream, so that nothing is unlinked when the draft could not be opened.
    TScopeGuard discard([&] { unlink(draft.c_str()); });
    // Done while the draft is still empty, so the content is not exposed under wider rights than
    // the old file had.
    if (const mode_t mode = ModeOf(path); mode != 0 && fchmod(file.GetHandle(), mode & 0777) != 0)
        RaiseLastOSError("Cannot keep the permissions of \"" + path + '"');
    file.WriteString(content);
    // Must come before the rename, or a crash could leave the name on a file whose content had not
    // reached the disk.
    if (fdatasync(file.GetHandle()) != 0)
        RaiseLastOSError("Cannot replace \"" + path + '"');
    if (place)
        return place(draft);
    if (std::rename(draft.c_str(), path.c_str()) != 0)
        RaiseLastOSError("Cannot replace \"" + path + '"');
    // After the rename the draft's name is gone, so there is nothing left to remove.
    discard.Dismiss();
}

std::string_view ExtractFilePath(std::string_view path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0: the path is empty and the name is
    // the whole text.
    return path.substr(0, path.rfind('/') + 1);
}

std::string_view ExtractFileName(std::string_view path) {
    return path.substr(path.rfind('/') + 1);
}

std::string_view ExtractFileExt(std::string_view path) {
    const std::string_view name = ExtractFileName(path);
    // A name without a dot gives npos, which is cut to its length, so the extension is empty.
    return name.substr(std::min(name.rfind('.'), name.size()));
}

std::string IncludeTrailingPathDelimiter(std::string_view path) {
    return Concat(path, path.ends_with('/') ? "" : "/");
}

const std::string& ExecutablePath() {
    static const std::string path = [] {
        std::error_code ignored;
        return std::filesystem::read_symlink("/proc/self/exe", ignored).string();
    }();
    return path;
}

std::string SettingsPath(std::string_view name) {
    const char* folder = secure_getenv("CORVANE_CONFIG_DIR");
    return Concat(IncludeTrailingPathDelimiter(folder && *folder ? folder : "/etc/corvane"), name);
}

std::optional<std::string> ReadSettings(std::string_view name) {
    const std::string path = SettingsPath(name);
    // Other failures, such as a folder that may not be searched, go on to ReadFile and are raised
    // there instead of passing for a missing file.
    if (access(path.c_str(), F_OK) != 0 && (errno == ENOENT || errno == ENOTDIR))
        return std::nullopt;
    return ReadFile(path);
}

void WriteSettings(std::string_view name, std::string_view content) {
    const std::string path = SettingsPath(name);
    ForceDirectories(std::string(ExtractFilePath(path)));
    WriteFileAtomically(path, content);
}

}  // namespace corvane
