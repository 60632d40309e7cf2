#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

/// True for a regular file, or a link to one.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
/// True only when the system says that nothing has that name: not a link that leads nowhere, and not a name in a folder
/// that may not be searched.
bool NameIsFree(const std::string& path);
/// Creates a folder and those above it, unless they exist. Raises EOSError.
void ForceDirectories(const std::string& path);

/// Raises EFOpenError when the file cannot be opened.
std::string ReadFile(const std::string& path);
/// Creates or replaces a file so that a reader sees all of the old content or all of the new, and a failure leaves the
/// old. The content is on the disk before it takes the file's name. The draft is made in `draftFolder`, which must lie
/// on the same file system, or else beside the file, under a name of its own that no other file has. A file that exists
/// keeps its permissions, and a new one gets `rights` less the umask. Raises EOSError.
///
/// `place`, when given, gives the draft its name in place of the rename: whatever the draft's name holds after it, or
/// after it raises, is removed.
void WriteFileAtomically(const std::string& path, std::string_view content, std::string_view draftFolder = {},
                         std::uint32_t rights = 0666, const std::function<void(const std::string& draft)>& place = {});

/// "/a/b/c.txt" has the path "/a/b/", the name "c.txt" and the extension ".txt".
std::string_view ExtractFilePath(std::string_view path);
std::string_view ExtractFileName(std::string_view path);
std::string_view ExtractFileExt(std::string_view path);
std::string IncludeTrailingPathDelimiter(std::string_view path);

/// The full path of the running program.
const std::string& ExecutablePath();

/// The path of a file or folder of the machine-wide settings, which lie in $CORVANE_CONFIG_DIR or else /etc/corvane.
std::string SettingsPath(std::string_view name);
/// The content of a settings file; nothing when it does not exist. Raises EOSError when it cannot be read.
std::optional<std::string> ReadSettings(std::string_view name);
/// Replaces a settings file atomically, creating its folder when needed. Raises EOSError, with ERROR_ACCESS_DENIED
/// for a user who may not.
void WriteSettings(std::string_view name, std::string_view content);

}  // namespace corvane
