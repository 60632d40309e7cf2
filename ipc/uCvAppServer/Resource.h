#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/common/Encoding.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/Zip.h"

namespace corvane {

/// A zip archive of web content. Thread-safe.
class TCvAppServerResource {
public:
    /// Opens the resource of that name in this library or the program. Both raise when there is no sound archive.
    explicit TCvAppServerResource(std::string_view resName);
    TCvAppServerResource(std::string_view resName, const std::string& fileName);

    const std::string& GetName() const { return FName; }
    /// The place of a file such as "img/logo.png", in its exact letter case; -1 when there is none. An entry whose
    /// name would lead out of the archive's root is never found.
    int IndexOf(std::string_view fileName) const;
    /// Raises EZipException for a damaged entry.
    std::string Read(int index) const;

private:
    TCvAppServerResource(std::string_view name, std::unique_ptr<TZipFile> zipFile);

    std::string FName;
    std::unique_ptr<TZipFile> FZipFile;
    std::unordered_map<std::string, int, TStringHash, std::equal_to<>> FIndex;
};

/// The resource of that name in the module, or else in this library or the program.
std::optional<std::string_view> CvGetResource(std::string_view name, HMODULE module = HMODULE::None);
/// The same as text; empty when there is no such resource.
std::string GetStringResource(HMODULE module, std::string_view name, TCodePage codePage);

}  // namespace corvane
