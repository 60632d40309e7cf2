#include "network/uCvWinINetH.h"

#include "network/uCvHTTPClient/internal/Binding.h"

namespace corvane {

ECvWinINetHException::ECvWinINetHException(std::string_view sender, TErrorCode errorCode, std::string_view serverError)
    : ECvHTTPClientApiException(sender, errorCode, WinINetErrorMsg(errorCode), serverError) {}

void HttpCheckError(std::string_view sender, TErrorCode errorCode, std::string_view serverError) {
    CheckResult<ECvWinINetInternetTimeOut, ECvWinINetInternetConnect, ECvWinINetHException>(
        sender, errorCode, WinINetErrorMsg, serverError);
}

HINTERNET InternetOpen(std::string_view userAgent, TCvHTTPAccessType accessType, bool asynchronous,
                       std::string_view proxy, std::string_view proxyBypass) {
    HINTERNET session{};
    HttpCheckError("InternetOpen", wininet::InternetOpenW(userAgent, OpenTypeOf(accessType), proxy, proxyBypass,
                                                          asynchronous ? INTERNET_FLAG_ASYNC : 0, session));
    return session;
}

HINTERNET InternetConnect(HINTERNET session, std::string_view serverName, std::uint16_t serverPort,
                          std::string_view userName, std::string_view password, TINTERNET_SERVICE_TYPE serviceType,
                          bool passive) {
    static constexpr std::uint32_t cServices[] = {INTERNET_SERVICE_FTP, INTERNET_SERVICE_GOPHER, INTERNET_SERVICE_HTTP};
    if (passive && serviceType != stFTP)
        throw ECvWinINetInvalidArgument("Invalid Parameter (PassiveFTP is only allowed for the FTP ServiceType)!");
    HINTERNET connection{};
    HttpCheckError("InternetConnect",
                   wininet::InternetConnectW(session, serverName, serverPort, userName, password,
                                             cServices[serviceType], passive ? INTERNET_FLAG_PASSIVE : 0, connection));
    return connection;
}

void InternetSetOption(HINTERNET handle, std::uint32_t option, const TInternetOptionValue& value) {
    HttpCheckError("InternetSetOption", wininet::InternetSetOptionW(handle, option, value));
}

TInternetOptionValue InternetQueryOption(HINTERNET handle, std::uint32_t option) {
    TInternetOptionValue value;
    HttpCheckError("InternetQueryOption", wininet::InternetQueryOptionW(handle, option, value));
    return value;
}

HINTERNET HttpOpenRequest(HINTERNET connection, std::string_view verb, std::string_view objectName, std::uint32_t flags,
                          std::string_view version, std::string_view referrer, std::string_view acceptTypes) {
    HINTERNET request{};
    HttpCheckError("HttpOpenRequest", wininet::HttpOpenRequestW(connection, verb, objectName, version, referrer,
                                                                SplitAcceptTypes(acceptTypes), flags, request));
    return request;
}

std::string HttpQueryInfo(HINTERNET request, std::uint32_t infoLevel, std::string_view name) {
    if (!name.empty() && infoLevel != HTTP_QUERY_CUSTOM)
        throw ECvWinINetInvalidArgument(
            "You must set the AInfoLevel to HTTP_QUERY_CUSTOM if you want to retrieve a header by name!");
    if (name.empty() && infoLevel == HTTP_QUERY_CUSTOM)
        throw ECvWinINetInvalidArgument("You must specify a Header name!");
    std::string value;
    if (const TErrorCode result = wininet::HttpQueryInfoW(request, infoLevel, name, 0, value);
        result != ERROR_HTTP_HEADER_NOT_FOUND)
        HttpCheckError("HttpQueryInfo", result);
    return value;
}

void HttpAddRequestHeaders(HINTERNET request, std::string_view headers, THTTP_ADDREQ_FLAGS modifiers) {
    HttpCheckError("HttpAddRequestHeaders", wininet::HttpAddRequestHeadersW(request, headers, BitsOf(modifiers)));
}

void InternetCloseHandle(HINTERNET handle, bool raise) {
    const TErrorCode result = wininet::InternetCloseHandle(handle);
    if (raise)
        HttpCheckError("InternetCloseHandle", result);
}

}  // namespace corvane
