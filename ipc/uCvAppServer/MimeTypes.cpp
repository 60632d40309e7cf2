/*
 * Finds the MIME type for a file name by its extension, from a table merged once out of the
 * system's list and the built-in types.
 */
#include "ipc/uCvAppServer/StaticContent.h"
#include "platform/rtl/Files.h"

namespace corvane {
namespace {

using TMimeTypes = std::unordered_map<std::string, std::string>;

constexpr std::pair<std::string_view, std::string_view> cBuiltInTypes[] = {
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

/// The system's types, each line of which has a type and then its extensions, with the built-in ones in their place.
TMimeTypes ReadTypes() {
    TMimeTypes types;
    std::string text;
    try {
        // Tabs become spaces so that one separator is enough below. If the file cannot be read,
        // the text stays empty and the built-in types remain.
        text = ReplaceAll(ReadFile("/etc/mime.types"), "\t", " ");
    } catch (const EOSError&) {
    }
    for (const std::string_view line : CvTokenize(text, '\n')) {
        // The line "text/html html htm # pages" loses its comment and gives the type text/html
        // with the extensions .html and .htm.
        const TCut entry = Cut(CvTrim(Cut(line, "#").Before), " ");
        for (const std::string_view extension : CvTokenize(entry.After, ' '))
            if (!extension.empty())
                types.emplace("." + LowerCase(extension), entry.Before);
    }
    for (const auto& [extension, type] : cBuiltInTypes)
        types.insert_or_assign(std::string(extension), std::string(type));
    return types;
}

}  // namespace

std::string TCvAppServerStaticContent::GetFileMimeType(std::string_view fileName) {
    // Filled on the first call, which is thread-safe for a local static; later changes to the
    // system's file go unnoticed until the program restarts.
    static const TMimeTypes types = ReadTypes();
    const std::string extension = LowerCase(ExtractFileExt(fileName));
    const auto found = types.find(extension);
    return found != types.end() ? found->second : "text/" + extension;
}

}  // namespace corvane
