#include "platform/httpclient/internal/Url.h"

#include <curl/curl.h>
#include <fmt/core.h>

#include <memory>

#include "platform/httpclient/WinHttp.h"
#include "platform/httpclient/internal/Settings.h"
#include "platform/rtl/Text.h"

namespace corvane::httpclient {
namespace {

class TUrlParser {
public:
    explicit TUrlParser(TErrorCode failure) : FFailure(failure) { Require(FUrl != nullptr, ERROR_NOT_ENOUGH_MEMORY); }

    void Set(CURLUPart part, const std::string& text) {
        Require(text.find('\0') == std::string::npos && curl_url_set(FUrl.get(), part, text.c_str(), 0) == CURLUE_OK,
                FFailure);
    }

    TUrl GetUrl() const {
        const std::string scheme = Get(CURLUPART_SCHEME);
        Require(scheme == "http" || scheme == "https", FFailure);
        const std::string host = LowerCase(Get(CURLUPART_HOST));
        const std::string port = Get(CURLUPART_PORT, CURLU_NO_DEFAULT_PORT);
        const std::string query = Get(CURLUPART_QUERY);
        return {.Secure = scheme == "https",
                .Host = host,
                .Origin = Concat(scheme, "://", host, port.empty() ? "" : ":", port),
                .Resource = Concat(Get(CURLUPART_PATH), query.empty() ? "" : "?", query)};
    }

private:
    std::string Get(CURLUPart part, unsigned flags = 0) const {
        char* text = nullptr;
        curl_url_get(FUrl.get(), part, &text, flags);
        const std::unique_ptr<char, decltype(&curl_free)> owner(text, curl_free);
        return text ? text : "";
    }

    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> FUrl{curl_url(), curl_url_cleanup};
    TErrorCode FFailure;
};

/// Percent-encodes what cannot stand in a request line.
std::string Escape(std::string_view text, bool escapePercent) {
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte >= 0x7F || c == '"' || c == '<' || c == '>' || (c == '%' && escapePercent))
            escaped += fmt::format("%{:02X}", byte);
        else
            escaped += c;
    }
    return escaped;
}

std::string EscapeResource(std::string_view objectName, std::uint32_t flags) {
    const auto escape = [&](std::string_view text, std::uint32_t disable) {
        return flags & disable ? std::string(text) : Escape(text, flags & WINHTTP_FLAG_ESCAPE_PERCENT);
    };
    const auto [path, query, hasQuery] = Cut(objectName, "?");
    return Concat(path.starts_with('/') ? "" : "/", escape(path, WINHTTP_FLAG_ESCAPE_DISABLE), hasQuery ? "?" : "",
                  escape(query, WINHTTP_FLAG_ESCAPE_DISABLE_QUERY));
}

}  // namespace

TUrl TUrl::Make(const std::string& host, std::uint16_t port, std::string_view objectName, std::uint32_t flags) {
    Require(!host.empty() && host.find_first_of("/\\?#@") == std::string::npos, ERROR_INTERNET_INVALID_URL);
    TUrlParser parser(ERROR_INTERNET_INVALID_URL);
    parser.Set(CURLUPART_URL, Concat(flags & INTERNET_FLAG_SECURE ? "https://" : "http://", host,
                                     port ? ":" + std::to_string(port) : "", EscapeResource(objectName, flags)));
    return parser.GetUrl();
}

TUrl TUrl::Follow(std::string_view location) const {
    TUrlParser parser(ERROR_HTTP_REDIRECT_FAILED);
    parser.Set(CURLUPART_URL, GetText());
    parser.Set(CURLUPART_URL, Escape(location, false));
    return parser.GetUrl();
}

}  // namespace corvane::httpclient
