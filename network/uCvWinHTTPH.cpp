#include "network/uCvWinHTTPH.h"

#include <bit>

#include "network/uCvHTTPClient/internal/Binding.h"
#include "platform/rtl/Immortal.h"
#include "platform/rtl/Library.h"
#include "platform/rtl/Sync.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr int cMaxResends = 10;

constexpr std::uint32_t cOpenRequestBits[] = {INTERNET_FLAG_SECURE,
                                              WINHTTP_FLAG_ESCAPE_PERCENT,
                                              WINHTTP_FLAG_NULL_CODEPAGE,
                                              INTERNET_FLAG_PRAGMA_NOCACHE,
                                              INTERNET_FLAG_PRAGMA_NOCACHE,
                                              WINHTTP_FLAG_ESCAPE_DISABLE,
                                              WINHTTP_FLAG_ESCAPE_DISABLE_QUERY};

// The ordinal of a scheme is the number of its bit.
static_assert(WINHTTP_AUTH_SCHEME_BASIC == 1 << asBASIC && WINHTTP_AUTH_SCHEME_NEGOTIATE == 1 << asNEGOTIATE);
constexpr std::uint32_t cKnownSchemes = (WINHTTP_AUTH_SCHEME_NEGOTIATE << 1) - 1;

TCvThreadSafeObject<TLibrary>& Library() {
    static TImmortal<TCvThreadSafeObject<TLibrary>> library;
    return *library;
}

template <class Function>
Function* BindWinHttpFunction(std::string_view name) {
    const auto library = Library().Lock();
    CvLoadWinHTTP();
    if (!*library)
        throw Exception("Failed to load the WinHTTP Library!");
    Function* const function = library->GetProcAddress<Function>(name);
    if (!function)
        throw EAssertionFailed(Concat("There is no function ", name, " in the Winhttp library."));
    return function;
}

template <class Function, class... Args>
TErrorCode Call(std::string_view name, bool raise, Args&&... args) {
    const TErrorCode result = BindWinHttpFunction<Function>(name)(std::forward<Args>(args)...);
    if (raise)
        WinHttpCheckError(name, result);
    return result;
}

}  // namespace

ECvWinHTTPHException::ECvWinHTTPHException(std::string_view sender, TErrorCode errorCode, std::string_view serverError)
    : ECvHTTPClientApiException(sender, errorCode, WinHttpErrorMsg(errorCode), serverError) {}

void WinHttpCheckError(std::string_view sender, TErrorCode errorCode, std::string_view serverError) {
    CheckResult<ECvWinHTTPTimeOut, ECvWinHTTPConnect, ECvWinHTTPHException>(sender, errorCode, WinHttpErrorMsg,
                                                                            serverError);
}

void CvLoadWinHTTP() {
    if (const auto library = Library().Lock(); !*library)
        *library = TLibrary(winhttp::cLibraryName);
}

void CvUnloadWinHTTP() {
    *Library().Lock() = {};
}

HINTERNET WinHttpOpen(std::string_view userAgent, TCvHTTPAccessType accessType, std::string_view proxyServer,
                      std::string_view proxyBypass, bool asynchronous) {
    if (!proxyServer.empty() && accessType != atProxy)
        throw ECvWinHTTPInvalidArgument(
            "You must set the AccessType to atNAMED_PROXY is you wish to specify a Proxy Server!");
    if (proxyServer.empty() && accessType == atProxy)
        throw ECvWinHTTPInvalidArgument("You must specify a ProxyServer when the accesstype is set to atNAMED_PROXY!");
    HINTERNET session{};
    Call<winhttp::WinHttpOpen>("WinHttpOpen", true, userAgent, OpenTypeOf(accessType), proxyServer, proxyBypass,
                               asynchronous ? INTERNET_FLAG_ASYNC : 0, session);
    return session;
}

void WinHttpCloseHandle(HINTERNET handle, bool raise) {
    Call<winhttp::WinHttpCloseHandle>("WinHttpCloseHandle", raise, handle);
}

HINTERNET WinHttpConnect(HINTERNET session, std::string_view serverName, std::uint16_t port) {
    HINTERNET connection{};
    Call<winhttp::WinHttpConnect>("WinHttpConnect", true, session, serverName, port, connection);
    return connection;
}

HINTERNET WinHttpOpenRequest(HINTERNET connection, std::string_view verb, std::string_view objectName,
                             TWINHTTP_OPENREQUEST_FLAGS flags, std::string_view version, std::string_view referrer,
                             std::string_view acceptTypes) {
    HINTERNET request{};
    Call<winhttp::WinHttpOpenRequest>("WinHttpOpenRequest", true, connection, verb, objectName, version, referrer,
                                      SplitAcceptTypes(acceptTypes), BitsOf(flags, cOpenRequestBits), request);
    return request;
}

void WinHttpAddRequestHeaders(HINTERNET request, std::string_view headers, TWINHTTP_ADDREQ_FLAGS modifiers,
                              bool raise) {
    Call<winhttp::WinHttpAddRequestHeaders>("WinHttpAddRequestHeaders", raise, request, headers, BitsOf(modifiers));
}

void WinHttpSetCredentials(HINTERNET request, TWINHTTP_AUTH_TARGET target, TWINHTTP_AUTH_SCHEME scheme,
                           std::string_view userName, std::string_view password) {
    const TErrorCode result = Call<winhttp::WinHttpSetCredentials>("WinHttpSetCredentials", false, request, target,
                                                                   1U << scheme, userName, password);
    WinHttpCheckError(
        Concat("WinHttpSetCredentials(Target:", std::to_string(target), "; Scheme:", std::to_string(scheme), ")"),
        result);
}

TWinHttpChallenge WinHttpQueryAuthSchemes(HINTERNET request) {
    std::uint32_t supported = 0;
    std::uint32_t first = 0;
    std::uint32_t target = 0;
    Call<winhttp::WinHttpQueryAuthSchemes>("WinHttpQueryAuthSchemes", true, request, supported, first, target);
    return {TWINHTTP_AUTH_SCHEMES::FromMask(supported & cKnownSchemes),
            first & cKnownSchemes ? static_cast<TWINHTTP_AUTH_SCHEME>(std::countr_zero(first)) : asBASIC,
            target == WINHTTP_AUTH_TARGET_SERVER ? authTargetServer : authTargetProxy};
}

TErrorCode WinHttpSendRequest(HINTERNET request, std::string_view body, std::string_view headers, bool raise) {
    TErrorCode result = ERROR_INTERNET_FORCE_RETRY;
    for (int resends = 0; result == ERROR_INTERNET_FORCE_RETRY && resends <= cMaxResends; ++resends)
        result = Call<winhttp::WinHttpSendRequest>("WinHttpSendRequest", false, request, headers, body);
    if (raise)
        WinHttpCheckError("WinHttpSendRequest", result);
    return result;
}

TErrorCode WinHttpReceiveResponse(HINTERNET request, bool raise) {
    return Call<winhttp::WinHttpReceiveResponse>("WinHttpReceiveResponse", raise, request);
}

std::optional<std::string> WinHttpQueryHeaders(HINTERNET request, std::uint32_t infoLevel) {
    if (infoLevel == HTTP_QUERY_CUSTOM)
        throw ECvWinHTTPInvalidArgument("You must the overloaded WinHttpQueryHeaders to request headers by name!");
    std::string value;
    if (Call<winhttp::WinHttpQueryHeaders>("WinHttpQueryHeaders", false, request, infoLevel, "", 0, value) != NO_ERROR)
        return std::nullopt;
    return value;
}

std::string WinHttpQueryHeaders(HINTERNET request, std::uint32_t infoLevel, std::string_view name) {
    if (!name.empty() && infoLevel != HTTP_QUERY_CUSTOM)
        throw ECvWinHTTPInvalidArgument(
            "You must set the AInfoLevel to WINHTTP_QUERY_CUSTOM if you want to retrieve a header by name!");
    if (name.empty() && infoLevel == HTTP_QUERY_CUSTOM)
        throw ECvWinHTTPInvalidArgument("You must specify a Header name!");
    std::string values;
    for (size_t index = 0;; ++index) {
        std::string value;
        const TErrorCode result =
            Call<winhttp::WinHttpQueryHeaders>("WinHttpQueryHeaders", false, request, infoLevel, name, index, value);
        if (result == ERROR_HTTP_HEADER_NOT_FOUND)
            return values;
        WinHttpCheckError("WinHttpQueryHeaders", result);
        // The count, not the text so far, tells whether this is the first value: that one may be empty.
        values.append(index == 0 ? "" : "\r\n").append(value);
    }
}

size_t WinHttpQueryDataAvailable(HINTERNET request) {
    size_t available = 0;
    Call<winhttp::WinHttpQueryDataAvailable>("WinHttpQueryDataAvailable", true, request, available);
    return available;
}

size_t WinHttpReadData(HINTERNET request, std::span<std::byte> buffer) {
    size_t read = 0;
    Call<winhttp::WinHttpReadData>("WinHttpReadData", true, request, buffer, read);
    return read;
}

TInternetOptionValue WinHttpQueryOption(HINTERNET handle, std::uint32_t option) {
    TInternetOptionValue value;
    Call<winhttp::WinHttpQueryOption>("WinHttpQueryOption", true, handle, option, value);
    return value;
}

void WinHttpSetOption(HINTERNET handle, std::uint32_t option, const TInternetOptionValue& value) {
    Call<winhttp::WinHttpSetOption>("WinHttpSetOption", true, handle, option, value);
}

}  // namespace corvane
