#include "network/uCvHTTPBase.h"

#include <algorithm>

#include <fmt/format.h>

#include "platform/common/Codings.h"
#include "platform/common/Encoding.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"

namespace corvane {

namespace {

struct TStatusText {
    std::uint32_t Code;
    std::string_view Text;
};

constexpr TStatusText cStatusTexts[] = {
    {100, "Continue"},
    {101, "Switching Protocols"},
    {102, "Processing (WebDAV; RFC 2518) }"},
    {200, "OK"},
    {201, "Created"},
    {202, "Accepted"},
    {203, "Non-Authoritative Information (since HTTP/1.1)"},
    {204, "No Content"},
    {205, "Reset Content"},
    {206, "Partial Content"},
    {207, "Multi-Status (WebDAV; RFC 4918)"},
    {208, "Already Reported (WebDAV; RFC 5842)"},
    {226, "IM Used (RFC 3229)"},
    {300, "Multiple Choices"},
    {301, "Moved Permanently"},
    {302, "Found"},
    {303, "See Other (since HTTP/1.1)"},
    {304, "Not Modified"},
    {305, "Use Proxy (since HTTP/1.1)"},
    {306, "Switch Proxy"},
    {307, "Temporary Redirect (since HTTP/1.1)"},
    {308, "Permanent Redirect (Experimental RFC; RFC 7238)"},
    {400, "Bad Request"},
    {401, "Unauthorized"},
    {402, "Payment Required"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {406, "Not Acceptable"},
    {407, "Proxy Authentication Required"},
    {408, "Request Timeout"},
    {409, "Conflict"},
    {410, "Gone"},
    {411, "Length Required"},
    {412, "Precondition Failed"},
    {413, "Request Entity Too Large"},
    {414, "Request-URI Too Long"},
    {415, "Unsupported Media Type"},
    {416, "Requested Range Not Satisfiable"},
    {417, "Expectation Failed"},
    {418, "I'm a teapot (RFC 2324)"},
    {419, "Authentication Timeout (not in RFC 2616)"},
    {420, "Enhance Your Calm (Twitter)"},
    {422, "Unprocessable Entity (WebDAV; RFC 4918)"},
    {423, "Locked (WebDAV; RFC 4918)"},
    {424, "Failed Dependency (WebDAV; RFC 4918)"},
    {426, "Upgrade Required"},
    {428, "Precondition Required (RFC 6585)"},
    {429, "Too Many Requests (RFC 6585)"},
    {431, "Request Header Fields Too Large (RFC 6585)"},
    {440, "Login Timeout (Microsoft)"},
    {444, "No Response (Nginx)"},
    {449, "Retry With (Microsoft)"},
    {450, "Blocked by Windows Parental Controls (Microsoft)"},
    {451, "Redirect (Microsoft)"},
    {494, "Request Header Too Large (Nginx)"},
    {495, "Cert Error (Nginx)"},
    {496, "No Cert (Nginx)"},
    {497, "HTTP to HTTPS (Nginx)"},
    {498, "Token expired/invalid (Esri)"},
    {499, "Token required (Esri)"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {502, "Bad Gateway"},
    {503, "Service Unavailable"},
    {504, "Gateway Timeout"},
    {505, "HTTP Version Not Supported"},
    {506, "Variant Also Negotiates (RFC 2295)"},
    {507, "Insufficient Storage (WebDAV; RFC 4918)"},
    {508, "Loop Detected (WebDAV; RFC 5842)"},
    {509, "Bandwidth Limit Exceeded (Apache bw/limited extension)[25]"},
    {510, "Not Extended (RFC 2774)"},
    {511, "Network Authentication Required (RFC 6585)"},
    {520, "Origin Error (Cloudflare)"},
    {521, "Web server is down (Cloudflare)"},
    {522, "Connection timed out (Cloudflare)"},
    {523, "Proxy Declined Request (Cloudflare)"},
    {524, "A timeout occurred (Cloudflare)"},
    {598, "Network read timeout error (Unknown)"},
    {599, "Network connect timeout error (Unknown)"},
};

constexpr std::pair<std::string_view, std::uint16_t> cDefaultPorts[] = {
    {"http", 80}, {"https", 443}, {"ftp", 21}, {"sftp", 115}};

std::uint16_t DefaultPort(std::string_view scheme) {
    for (const auto& [name, port] : cDefaultPorts)
        if (name == scheme)
            return port;
    return 0;
}

[[noreturn]] void RaiseInvalidURL() {
    throw EInvalidArgument("The provided URL is not a valid URL!");
}

/// Where the user, host and port begin: after "://", or at the start of a URL without a scheme.
size_t AuthorityStart(std::string_view url) {
    const size_t slash = url.find('/');
    return slash != std::string_view::npos && url.substr(slash).starts_with("//") ? slash + 2 : 0;
}

struct THostAndPort {
    std::string_view Host;
    std::uint16_t Port = 0;
};

THostAndPort SplitHost(std::string_view text) {
    const size_t bracket = text.starts_with('[') ? text.find(']') : 0;
    if (bracket == std::string_view::npos)
        RaiseInvalidURL();
    const size_t colon = text.find(':', bracket);
    if (colon == std::string_view::npos)
        return {text};
    const std::optional<int> port = TryStrToInt(text.substr(colon + 1));
    if (!port || *port < 0 || *port > UINT16_MAX)
        RaiseInvalidURL();
    return {text.substr(0, colon), static_cast<std::uint16_t>(*port)};
}

void DecodeOrigin(TCvURLData& data, std::string_view origin) {
    const size_t start = AuthorityStart(origin);
    data.Scheme = start == 0 ? "http" : origin.substr(0, start - std::min<size_t>(start, 3));

    const std::string_view authority = origin.substr(start);
    const TCut login = Cut(authority, "@");
    const TCut user = Cut(login.Found ? login.Before : "", ":");
    data.Username = user.Before;
    data.Password = user.After;

    const auto [host, port] = SplitHost(login.Found ? login.After : authority);
    const std::uint16_t defaultPort = DefaultPort(data.Scheme);
    data.Hostname = host;
    data.Port = port != 0 ? port : defaultPort;
    data.Origin.assign(data.Scheme).append("://").append(host);
    if (data.Port != defaultPort) {
        const fmt::format_int digits(data.Port);
        data.Origin.append(1, ':').append(digits.data(), digits.size());
    }
}

}  // namespace

TCvURLData::TCvURLData(std::string_view url) {
    if (url.empty())
        return;
    const TCut fragment = Cut(url, "#");
    const TCut query = Cut(fragment.Before, "?");
    const std::string_view origin = query.Before.substr(0, query.Before.find('/', AuthorityStart(query.Before)));
    Decode(url, origin, query.Before.substr(origin.size()), query.After, fragment.After);
}

void TCvURLData::Decode(std::string_view url, std::string_view origin, std::string_view path, std::string_view query,
                        std::string_view fragment) {
    DecodeOrigin(*this, origin);
    URL = url;
    FilePath = path;
    QueryString = query;
    Fragment = fragment;

    const size_t documentStart = path.rfind('/') + 1;
    SubPath = documentStart > 1 ? path.substr(1, documentStart - 2) : "";
    Document = path.substr(documentStart);
    DocumentUri.assign(Origin).append(path);
    Resource = path;
    if (!query.empty())
        Resource.append(1, '?').append(query);
    if (!fragment.empty())
        Resource.append(1, '#').append(fragment);
}

TCvURLData CvDecodeURL(std::string_view url) {
    CvAssert(!url.empty(), "The URL must not be empty!");
    return TCvURLData(url);
}

TCvURLData CvDecodeURL(std::string_view bytes, std::uint16_t codePage) {
    return CvDecodeURL(TCvEncoding::ConvertW(bytes, codePage));
}

std::string CvURLEncode(std::string_view text) {
    return TURLEncoding::Encode(text, "!#$&'()*+,/:;=?@[]");
}

std::string CvURLDecode(std::string_view text) {
    return TURLEncoding::Decode(text);
}

void CvURLDecode(TStream& source, TStream& destination) {
    destination.WriteString(CvURLDecode(source.ReadAll()));
}

std::string_view HttpStatusMsg(std::uint32_t statusCode) {
    const auto found = std::ranges::find(cStatusTexts, statusCode, &TStatusText::Code);
    return found != std::end(cStatusTexts) ? found->Text : "";
}

void TCvCredentials::Describe(TCvTypeBuilder<TCvCredentials, TPersistent>& type) {
    type.Property("UserName", &TCvCredentials::UserName);
    type.Property("Password", &TCvCredentials::Password).NotStored();
}

void TCvCredentials::AssignTo(TPersistent& destination) const {
    AssignToSameClass(*this, destination);
}

TCvHTTPStatus ECvHTTPException::GetHTTPStatus() const {
    return {static_cast<std::uint16_t>(GetErrorCode() > 0 ? GetErrorCode() : 500), GetMessage()};
}

}  // namespace corvane
