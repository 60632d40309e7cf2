#include "network/uCvWinHTTP.h"

#include "network/uCvHTTPClient/internal/Binding.h"
#include "network/uCvHTTPClient/internal/Request.h"

namespace corvane {
namespace {

constexpr TCvHTTPLibrary cWinHTTP = {
    .CheckError = WinHttpCheckError,
    .RaiseException = Raise<ECvWinHTTPException>,
    .RaiseInvalidArgument = Raise<ECvWinHTTPInvalidArgument>,
    .SetOption = WinHttpSetOption,
    .QueryOption = WinHttpQueryOption,
    .AddHeaders = [](auto request, auto headers,
                     auto modifiers) { WinHttpAddRequestHeaders(request, headers, modifiers, true); },
    .QueryHeaders = WinHttpQueryHeaders,
    .QueryDataAvailable = [](auto request, auto) { return WinHttpQueryDataAvailable(request); },
    .ReadData = [](auto request, auto buffer, auto) { return WinHttpReadData(request, buffer); },
    .ConnectTimeOutOption = WINHTTP_OPTION_CONNECT_TIMEOUT,
    .ClientCertificateOption = WINHTTP_OPTION_CLIENT_CERT_CONTEXT,
};

constexpr std::uint32_t cSecureProtocolBits[] = {WINHTTP_FLAG_SECURE_PROTOCOL_SSL2, WINHTTP_FLAG_SECURE_PROTOCOL_SSL3,
                                                 WINHTTP_FLAG_SECURE_PROTOCOL_TLS1, WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_1,
                                                 WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2};

constexpr std::uint32_t cRedirectPolicies[] = {WINHTTP_OPTION_REDIRECT_POLICY_NEVER,
                                               WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP,
                                               WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS};

/// The scheme that credentials are set with before any challenge.
std::optional<TWINHTTP_AUTH_SCHEME> InitialScheme(TCvHTTPAuthentication authentication) {
    switch (authentication) {
        case authBasic: return asBASIC;
        case authDigest: return asDIGEST;
        case authNTLM: return asNTLM;
        case authNone:
        case authNEGIOTIATE: return asNEGOTIATE;
        default: return std::nullopt;
    }
}

class TWinHTTPRequest final : public TCvHTTPRequestBase, public ICvHTTPRequestEx1 {
public:
    TWinHTTPRequest(TCvWinHTTPClient& client, TCvHTTPMethod method, std::string_view url, std::shared_ptr<TStream> body,
                    std::string_view bodyContentType)
        : TCvHTTPRequestBase(cWinHTTP, client, method, url, std::move(body), bodyContentType),
          FSecureProtocols(client.GetSession().SecureProtocols) {}

    TWINHTTP_AUTH_SCHEME GetFirstAuthScheme() const override { return FFirstAuthScheme; }
    TWINHTTP_AUTH_SCHEME GetFirstProxyAuthScheme() const override { return FFirstProxyAuthScheme; }
    void RaiseLoginFailure(const ICvHTTPResponse& response) const override;

private:
    HINTERNET OpenRequest(HINTERNET connection, std::string_view referrer, std::string_view acceptTypes) override;
    void Exchange() override;

    void ApplyOptions();
    void ApplyCredentials();
    bool HasServerCredentials() const { return !GetURLData().Username.empty() || !GetURLData().Password.empty(); }
    bool HasProxyCredentials() const {
        return !FProxyCredentials.UserName.empty() || !FProxyCredentials.Password.empty();
    }
    void SetServerCredentials(TWINHTTP_AUTH_SCHEME scheme);
    void SetProxyCredentials(TWINHTTP_AUTH_SCHEME scheme);

    void SendAndReceive();
    void Resend();
    /// Nothing when the response offers no scheme that the platform knows. `refusal` tells a challenge that the
    /// platform keeps from the request, since it came from an origin that its credentials do not go to.
    std::optional<TWINHTTP_AUTH_SCHEME> QueryFirstScheme(TErrorCode* refusal = nullptr) const;
    void AnswerProxyChallenge();
    void AnswerServerChallenge();

    const TWinHTTPSecureProtocols FSecureProtocols;
    TWINHTTP_AUTH_SCHEME FFirstAuthScheme = asBASIC;
    TWINHTTP_AUTH_SCHEME FFirstProxyAuthScheme = asBASIC;
};

HINTERNET TWinHTTPRequest::OpenRequest(HINTERNET connection, std::string_view referrer, std::string_view acceptTypes) {
    return WinHttpOpenRequest(connection, CvHTTPMethod[FMethod], GetURLData().Resource,
                              IsSecure() ? TWINHTTP_OPENREQUEST_FLAGS{orSecure} : TWINHTTP_OPENREQUEST_FLAGS{},
                              CvHTTPVersion[FHTTPVersion], referrer, acceptTypes);
}

void TWinHTTPRequest::Exchange() {
    ApplyHeaders({mfAdd});
    ApplyOptions();
    ApplyCredentials();
    AskForClientCertificate();
    FireOnRequest();
    SendAndReceive();
    if (ReadStatus().StatusCode == 407)
        AnswerProxyChallenge();
    if (ReadStatus().StatusCode == 401)
        AnswerServerChallenge();
}

void TWinHTTPRequest::ApplyOptions() {
    if (FCookieHandling == chManual)
        SetOption(WINHTTP_OPTION_DISABLE_FEATURE, WINHTTP_DISABLE_COOKIES);
    SetOption(INTERNET_OPTION_SECURITY_FLAGS, BitsOf(FSecurityFlags));
    if (!FSecurityFlags.Contains(sfIgnoreRevocation))
        SetOption(WINHTTP_OPTION_ENABLE_FEATURE, WINHTTP_ENABLE_SSL_REVOCATION);
    SetOption(WINHTTP_OPTION_SECURE_PROTOCOLS, BitsOf(FSecureProtocols, cSecureProtocolBits));
    SetOption(WINHTTP_OPTION_REDIRECT_POLICY, cRedirectPolicies[FRedirectPolicy]);
    if (!GetURLData().Username.empty() && !GetURLData().Password.empty())
        SetOption(WINHTTP_OPTION_AUTOLOGON_POLICY, WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH);
}

void TWinHTTPRequest::ApplyCredentials() {
    if (FAuthentication == authOAuth2)
        ApplyBearerToken();
    else if (const auto scheme = InitialScheme(FAuthentication); scheme && HasServerCredentials())
        SetServerCredentials(*scheme);
    if (HasProxyCredentials())
        SetProxyCredentials(asBASIC);
}

void TWinHTTPRequest::SetServerCredentials(TWINHTTP_AUTH_SCHEME scheme) {
    WinHttpSetCredentials(GetHandle(), authTargetServer, scheme, GetURLData().Username, GetURLData().Password);
}

void TWinHTTPRequest::SetProxyCredentials(TWINHTTP_AUTH_SCHEME scheme) {
    WinHttpSetCredentials(GetHandle(), authTargetProxy, scheme, FProxyCredentials.UserName, FProxyCredentials.Password);
}

void TWinHTTPRequest::SendAndReceive() {
    if (const TErrorCode error = WinHttpSendRequest(GetHandle(), GetBodyBytes(), {}, false)) {
        FireOnRequestError(error);
        if (error == ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED && AskForClientCertificate())
            return Resend();
        WinHttpCheckError("WinHttpSendRequest", error);
    }
    WinHttpReceiveResponse(GetHandle(), true);
}

void TWinHTTPRequest::Resend() {
    WinHttpSendRequest(GetHandle(), GetBodyBytes(), {}, true);
    WinHttpReceiveResponse(GetHandle(), true);
}

std::optional<TWINHTTP_AUTH_SCHEME> TWinHTTPRequest::QueryFirstScheme(TErrorCode* refusal) const {
    try {
        return WinHttpQueryAuthSchemes(GetHandle()).FirstScheme;
    } catch (const ECvWinHTTPHException& error) {
        if (refusal)
            *refusal = static_cast<TErrorCode>(error.GetErrorCode());
        return std::nullopt;
    }
}

void TWinHTTPRequest::AnswerProxyChallenge() {
    FFirstProxyAuthScheme = QueryFirstScheme().value_or(asBASIC);
    if (!HasProxyCredentials())
        return;
    SetProxyCredentials(FFirstProxyAuthScheme);
    Resend();
}

void TWinHTTPRequest::AnswerServerChallenge() {
    TErrorCode refusal = NO_ERROR;
    FFirstAuthScheme = QueryFirstScheme(&refusal).value_or(asBASIC);
    if (refusal == ERROR_INTERNET_INCORRECT_HANDLE_STATE)
        return;
    if (HasServerCredentials()) {
        SetServerCredentials(FFirstAuthScheme);
        Resend();
    }
    if (FAuthentication != authOAuth2 && (FFirstAuthScheme == asBASIC || FFirstAuthScheme == asDIGEST))
        GetClient()->SetAuthentication(FFirstAuthScheme == asBASIC ? authBasic : authDigest);
}

void TWinHTTPRequest::RaiseLoginFailure(const ICvHTTPResponse& response) const {
    const TWINHTTP_AUTH_SCHEME scheme =
        response.GetStatus().StatusCode == 407 ? FFirstProxyAuthScheme : FFirstAuthScheme;
    if ((scheme == asNTLM || scheme == asNEGOTIATE) &&
        WinHttpQueryHeaders(GetHandle(), HTTP_QUERY_VERSION) == "HTTP/1.0")
        throw ECvWinHTTPException(
            "The server requested a NTLM or NEGOTIATE authentication, however, it also responded with a HTTP/1.0!\r\n"
            "As both the NTLM and NEGOTIATE authentication need the Keep-Alive to work properly and as HTTP/1.0 does "
            "not support Keep-Alive, the authentication failed.\r\n"
            "The most common cause for this problem is the server you are trying to reach is located behind a "
            "proxy/firewall which doesn't support HTTP/1.0\r\n"
            "A pfSense firewall with Squid configured as reverse proxy is an example of such a firewall.");
    TCvHTTPRequestBase::RaiseLoginFailure(response);
}

}  // namespace

TCvWinHTTPSession::TCvWinHTTPSession(TComponent* owner)
    : TCvHTTPSessionBase(owner, "Corvane WinHTTP Client", [](HINTERNET handle) { WinHttpCloseHandle(handle, false); }) {
}

HINTERNET TCvWinHTTPSession::OpenSession() {
    return WinHttpOpen(GetUserAgent(), GetAccessType(), GetProxyServer(), GetProxyServerBypass());
}

HINTERNET TCvWinHTTPSession::OpenConnection(HINTERNET session, const TCvURLData& server) {
    return WinHttpConnect(session, server.Hostname, server.Port);
}

std::shared_ptr<TCvHTTPRequestBase> TCvWinHTTPClient::CreateRequest(TCvHTTPMethod method, std::string_view url,
                                                                    std::shared_ptr<TStream> body,
                                                                    std::string_view bodyContentType) {
    return std::make_shared<TWinHTTPRequest>(*this, method, url, std::move(body), bodyContentType);
}

}  // namespace corvane
