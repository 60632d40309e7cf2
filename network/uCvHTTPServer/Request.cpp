#include "network/uCvHTTPServer/Request.h"

#include <fmt/format.h>

#include "network/uCvHTTPServer/ResponseThread.h"
#include "platform/rtl/Text.h"

namespace corvane {

namespace {

TCodePage CodePageOf(std::string_view contentType) {
    const std::string_view charset = Cut(Cut(contentType, "charset=").After, ";").Before;
    if (!charset.empty()) {
        try {
            return CvCodePage(charset);
        } catch (const EConvertError&) {
            return CP_ISO_8859_1;
        }
    }
    if (Contains(contentType, "xml") || Contains(contentType, "json"))
        return CP_UTF8;
    return contentType.starts_with("text/") ? CP_ISO_8859_1 : CP_ACP;
}

}  // namespace

TCvBodyContent::TCvBodyContent(std::string bytes, std::string_view contentType)
    : TCvObjectAdapter(TCvStringStream(std::move(bytes), CodePageOf(contentType))), FContentType(contentType) {}

void TCvBodyContent::SetContentType(std::string_view contentType) {
    FContentType = contentType;
    GetObject().CodePage = CodePageOf(contentType);
    GetObject().SetPosition(0);
}

TCvStringStream& TCvBodyContent::AsStream(bool resetPos) {
    if (resetPos)
        GetObject().SetPosition(0);
    return GetObject();
}

void TCvHTTPServerRequest::Reset() {
    HTTP_REQUEST = &FWorker.GetRequest();
    HttpVerb = HTTP_REQUEST->Verb;
    Secure = HTTP_REQUEST->Secure;
    RemoteIp = HTTP_REQUEST->Address.RemoteAddress;

    const THTTP_COOKED_URL& url = HTTP_REQUEST->CookedUrl;
    const std::string_view origin =
        url.FullUrl.substr(0, url.FullUrl.size() - url.AbsPath.size() - url.QueryString.size());
    UrlData.Decode(url.FullUrl, origin, url.AbsPath, Cut(url.QueryString, "?").After, {});

    AuthenticationType = authNone;
    LogonName.clear();
    RoleName = "Anonymous";
    PasswordExp = {};
    AuthTokenName = "X-Auth-Token";
    if (UrlData.Port != 80 && UrlData.Port != 443) {
        const fmt::format_int digits(UrlData.Port);
        AuthTokenName.append(1, '-').append(digits.data(), digits.size());
    }
    AuthTokenId.clear();
    AuthTokenExp = {};
    AuthAttempt = {};
    FStaleNonce = false;
}

std::shared_ptr<ICvBodyContent> TCvHTTPServerRequest::GetBody() const {
    return FWorker.GetBody();
}

std::string_view TCvHTTPServerRequest::GetKnownHeaderValue(THTTP_HEADER_ID header) const {
    return FWorker.GetHeaderValue(header);
}

std::string_view TCvHTTPServerRequest::GetUnknownHeaderValue(std::string_view header) const {
    return FWorker.GetHeaderValue(header);
}

THTTP_HEADER TCvHTTPServerRequest::GetUnknownHeaderValueEx(size_t index) const {
    return FWorker.GetUnknownHeaderValue(index);
}

std::uint32_t TCvHTTPServerRequest::WaitForEvents(TMilliSeconds timeOut, std::span<TEvent* const> events) const {
    return FWorker.WaitForEvents(timeOut, events);
}

}  // namespace corvane
