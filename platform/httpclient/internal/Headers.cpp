#include "platform/httpclient/internal/Headers.h"

#include <algorithm>

#include "platform/httpclient/WinHttp.h"
#include "platform/httpclient/internal/Settings.h"
#include "platform/rtl/Text.h"

namespace corvane::httpclient {
namespace {

constexpr std::pair<std::string_view, std::uint32_t> cSchemeNames[] = {
    {"Basic", WINHTTP_AUTH_SCHEME_BASIC},          {"NTLM", WINHTTP_AUTH_SCHEME_NTLM},
    {"Passport1.4", WINHTTP_AUTH_SCHEME_PASSPORT}, {"Digest", WINHTTP_AUTH_SCHEME_DIGEST},
    {"Negotiate", WINHTTP_AUTH_SCHEME_NEGOTIATE},
};

/// Takes the text up to the first comma that is not inside quotes.
std::string_view TakeListItem(std::string_view& list) {
    size_t end = 0;
    for (bool quoted = false; end < list.size() && (quoted || list[end] != ','); ++end) {
        if (list[end] == '"')
            quoted = !quoted;
        else if (quoted && list[end] == '\\')
            ++end;
    }
    const std::string_view item = list.substr(0, end);
    list.remove_prefix(std::min(end + 1, list.size()));
    return CvTrim(item);
}

}  // namespace

bool IsToken(std::string_view text) {
    return !text.empty() && std::ranges::all_of(text, [](char c) {
        return IsLetter(c) || IsDigit(c) || Contains("!#$%&'*+-.^_`|~", {&c, 1});
    });
}

const std::string* THead::Find(std::string_view name, size_t index) const {
    for (const THeader& header : Headers)
        if (CvSameText(header.Name, name) && index-- == 0)
            return &header.Value;
    return nullptr;
}

void THead::Remove(std::string_view name) {
    std::erase_if(Headers, [&](const THeader& header) { return CvSameText(header.Name, name); });
}

void THead::Add(std::string_view name, std::string_view value, std::uint32_t modifiers) {
    Require(IsToken(name) && value.find_first_of({"\r\n\0", 3}) == std::string_view::npos, ERROR_INVALID_PARAMETER);
    const auto existing = std::ranges::find_if(Headers, [&](auto& header) { return CvSameText(header.Name, name); });
    const bool exists = existing != Headers.end();
    if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
        Require(exists || value.empty() || (modifiers & HTTP_ADDREQ_FLAG_ADD), ERROR_HTTP_HEADER_NOT_FOUND);
        Remove(name);
        if (value.empty())
            return;
    } else if (exists &&
               (modifiers & (HTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA | HTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON))) {
        existing->Value.append(modifiers & HTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON ? "; " : ", ").append(value);
        return;
    } else {
        Require(!exists || !(modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW), ERROR_HTTP_HEADER_ALREADY_EXISTS);
    }
    Headers.push_back({std::string(name), std::string(value)});
}

void THead::AddLines(std::string_view lines, std::uint32_t modifiers) {
    while (!lines.empty()) {
        const TCut line = Cut(lines, "\r\n");
        lines = line.After;
        if (line.Before.empty())
            continue;
        const TCut header = Cut(line.Before, ":");
        Require(header.Found, ERROR_INVALID_PARAMETER);
        Add(CvTrim(header.Before), CvTrim(header.After), modifiers);
    }
}

void THead::Receive(std::string_view line) {
    // A stray CR must not look like the end of a line to whoever reads the headers as one text.
    const std::string text = ReplaceAll(CvTrim(line), "\r", " ");
    if ((line.starts_with(' ') || line.starts_with('\t')) && !Headers.empty())
        Headers.back().Value.append(" ").append(text);
    else if (const TCut header = Cut(text, ":"); header.Found)
        Headers.push_back({std::string(CvTrim(header.Before)), std::string(CvTrim(header.After))});
}

int THead::GetStatus() const {
    return TryStrToInt(CvTrim(Cut(FirstLine, " ").After).substr(0, 3)).value_or(0);
}

std::string THead::Query(std::uint32_t infoLevel, std::string_view name, size_t index) const {
    if (infoLevel == HTTP_QUERY_CUSTOM || infoLevel == HTTP_QUERY_CONTENT_LENGTH) {
        const std::string* value = Find(infoLevel == HTTP_QUERY_CUSTOM ? name : "Content-Length", index);
        Require(value, ERROR_HTTP_HEADER_NOT_FOUND);
        return *value;
    }
    Require(index == 0, ERROR_HTTP_HEADER_NOT_FOUND);
    const TCut version = Cut(FirstLine, " ");
    switch (infoLevel) {
        case HTTP_QUERY_VERSION: return std::string(version.Before);
        case HTTP_QUERY_STATUS_CODE: return std::to_string(GetStatus());
        case HTTP_QUERY_STATUS_TEXT: return std::string(CvTrim(Cut(CvTrim(version.After), " ").After));
        case HTTP_QUERY_RAW_HEADERS_CRLF: {
            std::string text = FirstLine + "\r\n";
            for (const THeader& header : Headers)
                text += Concat(header.Name, ": ", header.Value, "\r\n");
            return text + "\r\n";
        }
        default: throw TFailure{ERROR_NOT_SUPPORTED};
    }
}

std::vector<std::uint32_t> THead::OfferedSchemes(std::string_view name) const {
    std::vector<std::uint32_t> schemes;
    for (const THeader& header : Headers) {
        if (!CvSameText(header.Name, name))
            continue;
        for (std::string_view list = header.Value; !list.empty();) {
            const std::string_view word = Cut(TakeListItem(list), " ").Before;
            for (const auto& [schemeName, scheme] : cSchemeNames)
                if (CvSameText(word, schemeName))
                    schemes.push_back(scheme);
        }
    }
    return schemes;
}

}  // namespace corvane::httpclient
