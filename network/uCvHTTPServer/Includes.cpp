// Server-side includes: <!--#include file="menu.html" start="Top" end="Bottom" -->

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "network/uCvHTTPServer/Server.h"
#include "network/uCvHTTPServer/internal/ErrorPage.h"
#include "platform/common/Logging.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"

namespace corvane {

namespace {

constexpr std::string_view cDirectiveStart = "<!--#";
constexpr std::string_view cDirectiveEnd = "-->";

struct TDirective {
    std::string_view Name;
    TStringList Attributes;
    /// The page from the end of the directive on.
    std::string_view Rest;
};

/// Reads what follows "<!--#". Nothing when the page ends before the directive does.
std::optional<TDirective> ParseDirective(std::string_view text) {
    TDirective directive;
    directive.Name = Cut(text.substr(0, text.find_first_of(" \t\r\n")), cDirectiveEnd).Before;
    text.remove_prefix(directive.Name.size());
    for (;;) {
        const size_t quote = text.find('"');
        const std::string_view ahead = text.substr(0, quote);
        if (const size_t end = ahead.find(cDirectiveEnd); end != std::string_view::npos) {
            directive.Rest = text.substr(end + cDirectiveEnd.size());
            return directive;
        }
        if (quote == std::string_view::npos)
            return std::nullopt;
        const TCut value = Cut(text.substr(quote + 1), "\"");
        directive.Attributes.Add(Concat(CvTrim(Cut(ahead, "=").Before), "=", value.Before));
        text = value.After;
    }
}

std::string MarkerComment(std::string_view marker) {
    return marker.starts_with("<!-- ") ? std::string(marker) : Concat("<!-- ", marker, " -->");
}

/// From the start marker through the end marker; either may be left out.
std::string_view MarkedPart(std::string_view text, std::string_view start, std::string_view end) {
    size_t searchFrom = 0;
    if (!start.empty()) {
        const std::string comment = MarkerComment(start);
        text.remove_prefix(std::min(text.find(comment), text.size()));
        searchFrom = comment.size();
    }
    if (!end.empty()) {
        const std::string comment = MarkerComment(end);
        if (const size_t at = text.find(comment, searchFrom); at != std::string_view::npos)
            return text.substr(0, at + comment.size());
    }
    return text;
}

using TOpenInclude = std::function<std::unique_ptr<TStream>(std::string_view folder, std::string_view file)>;
using TLogFailure = std::function<void(std::string_view file, const std::exception& error)>;

/// The text that takes the directive's place. What it says of a failure, or raises, names the include as the page does,
/// since a client must not learn where the server keeps its files; `logFailure` is told the whole of it.
std::string ProcessSSI(const TDirective& directive, std::string_view pageName, const TOpenInclude& open,
                       const TLogFailure& logFailure) {
    if (directive.Name != "include")
        return {};
    const TStringList& attributes = directive.Attributes;
    // Never empty, so that an include is told from a page.
    const std::string_view folder = ExtractFilePath(pageName).empty() ? "./" : ExtractFilePath(pageName);
    const std::string_view file = attributes.GetValue("file");
    try {
        return std::string(
            MarkedPart(open(folder, file)->ReadAll(), attributes.GetValue("start"), attributes.GetValue("end")));
    } catch (const EFileNotFoundException& error) {
        logFailure(file, error);
        return Concat("File ", file, " not found!");
    } catch (const EOSError& error) {
        logFailure(file, error);
        throw EFOpenError(Concat("Cannot open the include \"", file, "\": ", SysErrorMessage(error.ErrorCode)),
                          error.ErrorCode);
    }
}

std::string Expand(std::string_view page, std::string_view pageName, const TOpenInclude& open,
                   const TLogFailure& logFailure) {
    std::string output;
    for (TCut cut = Cut(page, cDirectiveStart); cut.Found; cut = Cut(page, cDirectiveStart)) {
        const std::optional<TDirective> directive = ParseDirective(cut.After);
        if (!directive)
            break;
        output.append(cut.Before).append(ProcessSSI(*directive, pageName, open, logFailure));
        page = directive->Rest;
    }
    output.append(page);
    return output;
}

void ReplaceCachedPage(const TCvHTTPServerResponse& response, std::string_view expanded) {
    const auto headers = response.GetUnknownHeaders();
    if (std::ranges::find(headers, "Quarn-Cached", &THTTP_HEADER::Name) == headers.end() ||
        !FileExists(response.GetResponseFileName()))
        return;
    try {
        WriteFileAtomically(response.GetResponseFileName(), expanded);
    } catch (const EOSError&) {
        // The source is still there, and is expanded again next time.
    }
}

/// Whether a relative path stays in its folder or below it.
bool StaysWithin(std::string_view path) {
    if (path.empty() || path.starts_with('/') ||
        path.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos)
        return false;
    int depth = 0;
    for (const std::string_view segment : CvTokenize(path, '/')) {
        if (segment == "..")
            --depth;
        else if (!segment.empty() && segment != ".")
            ++depth;
        if (depth < 0)
            return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<TStream> TCvCustomHTTPServer::CreateFileStream(std::string_view rootDir, std::string_view fileName) {
    // An include that would leave its page's folder is as good as missing.
    if (!rootDir.empty() && !StaysWithin(fileName))
        throw EFOpenError(
            Concat("Cannot open the file \"", rootDir, fileName, "\": ", std::generic_category().message(ENOENT), "."),
            ERROR_FILE_NOT_FOUND);
    return std::make_unique<TFileStream>(Concat(rootDir, fileName), fmOpenRead);
}

void TCvCustomHTTPServer::ParseSSI(TCvHTTPServerResponse& response) {
    if (const size_t at = FindText(response.ContentType, "/s"); at != std::string_view::npos)
        response.ContentType.erase(at + 1, 1);
    try {
        const std::string& name = response.GetResponseFileName();
        const std::shared_ptr<TStream> given = response.GetResponseStream();
        const std::string page = given ? given->ReadAll() : CreateFileStream("", name)->ReadAll();
        std::string expanded = Expand(
            page, name, std::bind_front(&TCvCustomHTTPServer::CreateFileStream, this),
            [&](std::string_view file, const std::exception& error) {
                FLogger->Log(llWarning, Concat("The include \"", file, "\" of ", name, " failed: ", error.what()));
            });
        if (expanded != page)
            ReplaceCachedPage(response, expanded);
        response.SetResponseType(rtStream);
        response.SetResponseStream(std::make_shared<TMemoryStream>(std::move(expanded)));
    } catch (const std::exception& error) {
        SetExceptionPage(response, error);
    }
}

}  // namespace corvane
