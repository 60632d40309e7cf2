#include "ipc/uCvAppServer/StaticContent.h"
#include "platform/rtl/Files.h"

namespace corvane {
namespace {

using TMimeTypes = std::unordered_map<std::string, std::string>;

const TMimeTypes cBuiltInTypes = {
    {".js", "application/javascript"},
    {".hta", "application/hta"},
    {".css", "text/css"},
    {".htm", "text/html"},
    {".html", "text/html"},
    {".shtml", "text/html"},
    {".bmp", "image/bmp"},
    {".png", "image/png"},
    {".gif", "image/gif"},
    {".jpg", "image/jpg"},
    {".jpeg", "image/jpg"},
    {".ico", "image/x-icon"},
    {".svg", "image/svg+xml"},
    {".mp4", "video/mp4"},
    {".webm", "video/webm"},
    {".wsdl", "application/wsdl+xml"},
};

/// Each line has a type and then its extensions.
TMimeTypes ReadSystemTypes() {
    std::string text;
    try {
        text = ReplaceAll(ReadFile("/etc/mime.types"), "\t", " ");
    } catch (const EOSError&) {
        return {};
    }
    TMimeTypes types;
    for (const std::string_view line : CvTokenize(text, '\n')) {
        const TCut entry = Cut(CvTrim(Cut(line, "#").Before), " ");
        for (const std::string_view extension : CvTokenize(entry.After, ' '))
            if (!extension.empty())
                types.emplace("." + LowerCase(extension), entry.Before);
    }
    return types;
}

}  // namespace

std::string TCvAppServerStaticContent::GetFileMimeType(std::string_view fileName) {
    const std::string extension = LowerCase(ExtractFileExt(fileName));
    if (const auto found = cBuiltInTypes.find(extension); found != cBuiltInTypes.end())
        return found->second;
    static const TMimeTypes systemTypes = ReadSystemTypes();
    const auto found = systemTypes.find(extension);
    return found != systemTypes.end() ? found->second : "text/" + extension;
}

}  // namespace corvane
