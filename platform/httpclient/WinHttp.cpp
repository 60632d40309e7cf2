#include "platform/httpclient/WinHttp.h"

#include <bit>

#include "platform/httpclient/internal/Calls.h"
#include "platform/rtl/Library.h"

namespace corvane::httpclient {
namespace {

TErrorCode Open(std::string_view userAgent, std::uint32_t accessType, std::string_view proxy,
                std::string_view proxyBypass, std::uint32_t flags, HINTERNET& session) {
    return OpenSession({}, userAgent, accessType, proxy, proxyBypass, flags, session);
}

TErrorCode Connect(HINTERNET session, std::string_view serverName, std::uint16_t port, HINTERNET& connection) {
    return With<TSession>(session, [&](const auto& object) {
        connection = MakeHandle(std::make_shared<TConnection>(object, serverName, port));
    });
}

TErrorCode OpenRequest(HINTERNET connection, std::string_view verb, std::string_view objectName,
                       std::string_view version, std::string_view referrer, std::span<const std::string> acceptTypes,
                       std::uint32_t flags, HINTERNET& request) {
    return With<TConnection>(connection, [&](const auto& object) {
        request =
            MakeHandle(std::make_shared<TRequest>(object, verb, objectName, version, referrer, acceptTypes, flags));
    });
}

TErrorCode SetCredentials(HINTERNET request, std::uint32_t target, std::uint32_t scheme, std::string_view userName,
                          std::string_view password) {
    return With<TRequest>(request, [&](const auto& object) {
        Require(std::has_single_bit(scheme) && scheme <= WINHTTP_AUTH_SCHEME_NEGOTIATE, ERROR_INVALID_PARAMETER);
        Require(scheme != WINHTTP_AUTH_SCHEME_PASSPORT, ERROR_NOT_SUPPORTED);
        TLogon logon{std::string(userName), std::string(password), scheme};
        if (target == WINHTTP_AUTH_TARGET_SERVER)
            object->SetServerLogon(std::move(logon));
        else
            object->Settings.Lock()->Proxy = std::move(logon);
    });
}

TErrorCode QueryAuthSchemes(HINTERNET request, std::uint32_t& supportedSchemes, std::uint32_t& firstScheme,
                            std::uint32_t& target) {
    return With<TRequest>(request, [&](const auto& object) {
        const THead& response = object->GetResponse();
        const bool isProxy = response.GetStatus() == 407;
        // Another origin's challenge is not the caller's to answer, since its credentials would not go there.
        Require(isProxy || object->IsAtLogonOrigin(), ERROR_INTERNET_INCORRECT_HANDLE_STATE);
        const auto schemes = response.OfferedSchemes(isProxy ? "Proxy-Authenticate" : "WWW-Authenticate");
        Require(!schemes.empty(), ERROR_HTTP_HEADER_NOT_FOUND);
        supportedSchemes = 0;
        for (const std::uint32_t scheme : schemes)
            supportedSchemes |= scheme;
        firstScheme = schemes.front();
        target = isProxy ? WINHTTP_AUTH_TARGET_PROXY : WINHTTP_AUTH_TARGET_SERVER;
    });
}

TErrorCode SendRequest(HINTERNET request, std::string_view headers, std::string_view body) {
    return With<TRequest>(request, [&](const auto& object) {
        object->GetHead().AddLines(headers, HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE);
        object->Send(body);
    });
}

TErrorCode ReceiveResponse(HINTERNET request) {
    return With<TRequest>(request, [](const auto& object) { object->ReceiveResponse(); });
}

TErrorCode QueryOption(HINTERNET handle, std::uint32_t option, TInternetOptionValue& value) {
    return Guarded([&] { value = QueryCommonOption(*FindObject(handle), option, WINHTTP_OPTION_CONNECT_TIMEOUT); });
}

void ApplyOption(TSettings& settings, std::uint32_t option, const TInternetOptionValue& value) {
    const auto number = [&] { return As<std::uint32_t>(value); };
    switch (option) {
        case WINHTTP_OPTION_CLIENT_CERT_CONTEXT: SetClientCertificate(settings, value); break;
        case WINHTTP_OPTION_SECURE_PROTOCOLS: settings.Tls.Protocols = number(); break;
        case WINHTTP_OPTION_AUTOLOGON_POLICY:
            settings.AutoLogon = number() != WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
            break;
        case WINHTTP_OPTION_DISABLE_FEATURE:
            Require(number() == WINHTTP_DISABLE_COOKIES, ERROR_NOT_SUPPORTED);
            settings.Cookies = false;
            break;
        case WINHTTP_OPTION_ENABLE_FEATURE:
            Require(number() == WINHTTP_ENABLE_SSL_REVOCATION, ERROR_NOT_SUPPORTED);
            settings.Tls.CheckRevocation = true;
            break;
        case WINHTTP_OPTION_REDIRECT_POLICY:
            settings.Redirect = number() != WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
            settings.DowngradeError =
                number() == WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS ? NO_ERROR : ERROR_HTTP_REDIRECT_FAILED;
            break;
        default: SetCommonOption(settings, option, WINHTTP_OPTION_CONNECT_TIMEOUT, value);
    }
}

TErrorCode SetOption(HINTERNET handle, std::uint32_t option, const TInternetOptionValue& value) {
    return With<TInternetObject>(handle,
                                 [&](const auto& object) { ApplyOption(*object->Settings.Lock(), option, value); });
}

/// Lets the compiler check a function against the type that callers look it up with.
template <class Function>
TEntryPoint Export(std::string_view name, std::type_identity_t<Function>* function) {
    return {name, function};
}

using namespace winhttp;

const TLibraryRegistration registration(
    cLibraryName, {
                      Export<WinHttpOpen>("WinHttpOpen", Open),
                      Export<WinHttpCloseHandle>("WinHttpCloseHandle", CloseHandle),
                      Export<WinHttpConnect>("WinHttpConnect", Connect),
                      Export<WinHttpOpenRequest>("WinHttpOpenRequest", OpenRequest),
                      Export<WinHttpAddRequestHeaders>("WinHttpAddRequestHeaders", AddRequestHeaders),
                      Export<WinHttpSetCredentials>("WinHttpSetCredentials", SetCredentials),
                      Export<WinHttpQueryAuthSchemes>("WinHttpQueryAuthSchemes", QueryAuthSchemes),
                      Export<WinHttpSendRequest>("WinHttpSendRequest", SendRequest),
                      Export<WinHttpReceiveResponse>("WinHttpReceiveResponse", ReceiveResponse),
                      Export<WinHttpQueryHeaders>("WinHttpQueryHeaders", QueryHeaders),
                      Export<WinHttpQueryDataAvailable>("WinHttpQueryDataAvailable", QueryDataAvailable),
                      Export<WinHttpReadData>("WinHttpReadData", ReadData),
                      Export<WinHttpQueryOption>("WinHttpQueryOption", QueryOption),
                      Export<WinHttpSetOption>("WinHttpSetOption", SetOption),
                  });

}  // namespace
}  // namespace corvane::httpclient
