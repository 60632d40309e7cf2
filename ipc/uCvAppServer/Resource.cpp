#include "ipc/uCvAppServer/Resource.h"

#include <algorithm>

namespace corvane {
namespace {

std::unique_ptr<TZipFile> OpenResource(std::string_view name) {
    const auto bytes = CvGetResource(name);
    if (!bytes)
        throw EFileNotFoundException("There is no resource with the name " + Quoted(name) + "!");
    return TZipFile::OpenMemory(*bytes);
}

}  // namespace

TCvAppServerResource::TCvAppServerResource(std::string_view resName)
    : TCvAppServerResource(resName, OpenResource(resName)) {}

TCvAppServerResource::TCvAppServerResource(std::string_view resName, const std::string& fileName)
    : TCvAppServerResource(resName, TZipFile::OpenFile(fileName)) {}

TCvAppServerResource::TCvAppServerResource(std::string_view name, std::unique_ptr<TZipFile> zipFile)
    : FName(name), FZipFile(std::move(zipFile)) {
    const std::vector<std::string>& names = FZipFile->GetFileNames();
    for (size_t i = 0; i < names.size(); ++i) {
        std::string path = ReplaceAll(names[i], "\\", "/");
        if (path.starts_with("./"))
            path.erase(0, 2);
        const auto isOdd = [](std::string_view segment) {
            return segment.empty() || segment == "." || segment == "..";
        };
        if (std::ranges::none_of(CvTokenize(path, '/'), isOdd))
            FIndex.emplace(std::move(path), static_cast<int>(i));
    }
}

int TCvAppServerResource::IndexOf(std::string_view fileName) const {
    const auto found = FIndex.find(ReplaceAll(fileName, "\\", "/"));
    return found == FIndex.end() ? -1 : found->second;
}

std::string TCvAppServerResource::Read(int index) const {
    return FZipFile->Read(static_cast<size_t>(index));
}

std::optional<std::string_view> CvGetResource(std::string_view name, HMODULE module) {
    static const HMODULE thisLibrary = ModuleOfAddress(&thisLibrary);
    for (const HMODULE place : {module, thisLibrary, MainInstance()})
        if (const auto bytes = place == HMODULE::None ? std::nullopt : FindResource(place, name))
            return bytes;
    return std::nullopt;
}

std::string GetStringResource(HMODULE module, std::string_view name, TCodePage codePage) {
    return TCvStringStream(std::string(CvGetResource(name, module).value_or("")), codePage).GetDataString();
}

}  // namespace corvane
