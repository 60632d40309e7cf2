#include "network/uCvWinINet.h"

#include "network/uCvHTTPClient/internal/Binding.h"
#include "network/uCvHTTPClient/internal/Request.h"
#include "platform/common/Codings.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

void CheckForURL(std::string_view sender, TErrorCode errorCode, std::string_view url) {
    if (errorCode)
        HttpCheckError(sender, errorCode, Concat("URL: ", url));
}

size_t QueryDataAvailable(HINTERNET request, std::string_view url) {
    size_t available = 0;
    CheckForURL("InternetQueryDataAvailable", wininet::InternetQueryDataAvailable(request, available), url);
    return available;
}

size_t ReadData(HINTERNET request, std::span<std::byte> buffer, std::string_view url) {
    size_t read = 0;
    CheckForURL("InternetReadFile", wininet::InternetReadFile(request, buffer, read), url);
    return read;
}

constexpr TCvHTTPLibrary cWinINet = {
    .CheckError = HttpCheckError,
    .RaiseException = Raise<ECvWinINetException>,
    .RaiseInvalidArgument = Raise<ECvWinINetInvalidArgument>,
    .SetOption = InternetSetOption,
    .QueryOption = InternetQueryOption,
    .AddHeaders = HttpAddRequestHeaders,
    .QueryHeaders = HttpQueryInfo,
    .QueryDataAvailable = QueryDataAvailable,
    .ReadData = ReadData,
    .ConnectTimeOutOption = INTERNET_OPTION_CONNECT_TIMEOUT,
    .ClientCertificateOption = INTERNET_OPTION_CLIENT_CERT_CONTEXT,
};

constexpr std::uint32_t cRedirectFlags[] = {
    INTERNET_FLAG_NO_AUTO_REDIRECT, INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS,
    INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS | INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP};

/// Whether the error is about a password, a certificate, a redirect, mixed content or a proxy script.
bool IsForTheUser(TErrorCode error) {
    return error == 12014 || (error >= 12037 && error <= 12043) || error == 12045 || error == 12052 || error == 12055 ||
           error == 12057 || (error >= 12166 && error <= 12168) || error == 12170;
}

std::optional<TCvHTTPSecurityFlag> WaiverOf(TErrorCode error) {
    switch (error) {
        case ERROR_INTERNET_SEC_CERT_DATE_INVALID: return sfIgnoreInvalidCertDate;
        case ERROR_INTERNET_SEC_CERT_CN_INVALID: return sfIgnoreInvalidCommonName;
        case ERROR_INTERNET_INVALID_CA: return sfIgnoreUnknownCA;
        case ERROR_INTERNET_SEC_CERT_ERRORS:
        case ERROR_INTERNET_SEC_CERT_REV_FAILED:
        case ERROR_INTERNET_SEC_CERT_REVOKED: return sfIgnoreRevocation;
        default: return std::nullopt;
    }
}

class TWinINetRequest final : public TCvHTTPRequestBase {
public:
    TWinINetRequest(TCvWinINetClient& client, TCvHTTPMethod method, std::string_view url, std::shared_ptr<TStream> body,
                    std::string_view bodyContentType)
        : TCvHTTPRequestBase(cWinINet, client, method, url, std::move(body), bodyContentType),
          FDisableCache(client.DisableCache),
          FErrorDlgParent(client.ErrorDlgParent) {}

private:
    struct TDialog {
        HWND Parent;
        bool AllowContinue = true;
    };

    HINTERNET OpenRequest(HINTERNET connection, std::string_view referrer, std::string_view acceptTypes) override;
    void Exchange() override;

    void ApplyAuthorization();
    TErrorCode Send();
    TDialog FireOnError(TErrorCode error);
    /// These return whether to send again.
    bool ShowDialog(const TDialog& dialog, TErrorCode error);
    bool RecoverFrom(TErrorCode error);
    bool AnswerChallenge();

    const bool FDisableCache;
    const HWND FErrorDlgParent;
    /// The last error that came in spite of its waiver.
    TErrorCode FWaivedError = NO_ERROR;
};

HINTERNET TWinINetRequest::OpenRequest(HINTERNET connection, std::string_view referrer, std::string_view acceptTypes) {
    const std::uint32_t flags = INTERNET_FLAG_KEEP_CONNECTION | cRedirectFlags[FRedirectPolicy] |
                                (IsSecure() ? INTERNET_FLAG_SECURE : 0) |
                                (FCookieHandling == chManual ? INTERNET_FLAG_NO_COOKIES : 0) |
                                (FDisableCache ? INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE : 0);
    return HttpOpenRequest(connection, CvHTTPMethod[FMethod], GetURLData().Resource, flags, CvHTTPVersion[FHTTPVersion],
                           referrer, acceptTypes);
}

void TWinINetRequest::Exchange() {
    // On the request, since the cached connection outlives a change of credentials.
    SetOption(INTERNET_OPTION_USERNAME, GetURLData().Username);
    SetOption(INTERNET_OPTION_PASSWORD, GetURLData().Password);
    SetOption(INTERNET_OPTION_PROXY_USERNAME, FProxyCredentials.UserName);
    SetOption(INTERNET_OPTION_PROXY_PASSWORD, FProxyCredentials.Password);
    for (bool again = true; again;) {
        ApplyHeaders({mfAdd, mfReplace});
        SetOption(INTERNET_OPTION_SECURITY_FLAGS, BitsOf(FSecurityFlags));
        ApplyAuthorization();
        FireOnRequest();
        const TErrorCode error = Send();
        again = error ? RecoverFrom(error) : AnswerChallenge();
        if (!again)
            CheckForURL("HttpSendRequest", error, GetURLForMessages());
    }
}

void TWinINetRequest::ApplyAuthorization() {
    const auto client = GetClient();
    const TCvCredentials& credentials = client->GetCredentials();
    if (client->GetAuthentication() == authOAuth2)
        ApplyBearerToken();
    else if (client->GetAuthentication() == authBasic && !credentials.UserName.empty() && !credentials.Password.empty())
        AddHeader("Authorization", "Basic " + CvBase64Encode(Concat(credentials.UserName, ":", credentials.Password)));
}

TErrorCode TWinINetRequest::Send() {
    const TErrorCode error = wininet::HttpSendRequestW(GetHandle(), GetBodyBytes());
    if (error)
        FireOnRequestError(error);
    if (error != ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED || !AskForClientCertificate())
        return error;
    CheckForURL("HttpSendRequest", wininet::HttpSendRequestW(GetHandle(), GetBodyBytes()), GetURLForMessages());
    return NO_ERROR;
}

TWinINetRequest::TDialog TWinINetRequest::FireOnError(TErrorCode error) {
    TDialog dialog{FErrorDlgParent};
    const auto client = GetClient();
    if (const auto& handler = static_cast<TCvWinINetClient&>(*client).OnError)
        handler(*this, error, dialog.Parent, dialog.AllowContinue);
    return dialog;
}

bool TWinINetRequest::RecoverFrom(TErrorCode error) {
    if (!IsForTheUser(error))
        return false;
    const TDialog dialog = FireOnError(error);
    if (dialog.Parent == HWND::None)
        return false;
    if (const auto waiver = WaiverOf(error); waiver && FSecurityFlags.Contains(*waiver))
        return std::exchange(FWaivedError, error) != error;
    return ShowDialog(dialog, error);
}

bool TWinINetRequest::AnswerChallenge() {
    if (const int status = ReadStatus().StatusCode; status != 401 && status != 407)
        return false;
    const TDialog dialog = FireOnError(ERROR_INTERNET_LOGIN_FAILURE);
    return dialog.Parent != HWND::None && ShowDialog(dialog, NO_ERROR);
}

bool TWinINetRequest::ShowDialog(const TDialog& dialog, TErrorCode error) {
    const std::uint32_t flags =
        FLAGS_ERROR_UI_FILTER_FOR_ERRORS | (dialog.AllowContinue ? FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS : 0);
    switch (const TErrorCode answer = wininet::InternetErrorDlg(dialog.Parent, GetHandle(), error, flags)) {
        case ERROR_INTERNET_FORCE_RETRY: return true;
        case ERROR_INVALID_HANDLE: throw ECvWinINetInvalidArgument("The provided WindowHandle is invalid!");
        case ERROR_INTERNET_DIALOG_CANCELLED: throw EAbort("Cancelled");
        default: CheckForURL("InternetErrorDlg", answer, GetURLForMessages());
    }
    const auto waiver = WaiverOf(error);
    if (!waiver || !dialog.AllowContinue)
        return false;
    FSecurityFlags.Include(*waiver);
    return true;
}

}  // namespace

TCvWinINetSession::TCvWinINetSession(TComponent* owner)
    : TCvHTTPSessionBase(owner, "Corvane WinINet Client",
                         [](HINTERNET handle) { InternetCloseHandle(handle, false); }) {}

HINTERNET TCvWinINetSession::OpenSession() {
    return InternetOpen(GetUserAgent(), GetAccessType(), false, GetProxyServer(), GetProxyServerBypass());
}

HINTERNET TCvWinINetSession::OpenConnection(HINTERNET session, const TCvURLData& server) {
    return InternetConnect(session, server.Hostname, server.Port, {}, {}, stHTTP);
}

void TCvWinINetClient::SetSecurityFlags(TCvHTTPSecurityFlags value) {
    value.Exclude(sfIgnoreWrongUsage);
    TCvHTTPClientBase::SetSecurityFlags(value);
}

void TCvWinINetClient::SetAuthentication(TCvHTTPAuthentication value) {
    constexpr TCvSet<TCvHTTPAuthentication> cSupported{authBasic, authDigest, authNTLM, authOAuth2};
    TCvHTTPClientBase::SetAuthentication(cSupported.Contains(value) ? value : authNone);
}

std::shared_ptr<TCvHTTPRequestBase> TCvWinINetClient::CreateRequest(TCvHTTPMethod method, std::string_view url,
                                                                    std::shared_ptr<TStream> body,
                                                                    std::string_view bodyContentType) {
    return std::make_shared<TWinINetRequest>(*this, method, url, std::move(body), bodyContentType);
}

}  // namespace corvane
