#include "network/uCvHTTPClient/internal/Request.h"

#include <algorithm>

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

TInternetOptionValue TimeOutOption(int milliSeconds) {
    return static_cast<std::uint32_t>(std::max(milliSeconds, 0));
}

}  // namespace

TCvHTTPRequestBase::TCvHTTPRequestBase(const TCvHTTPLibrary& library, TCvHTTPClientBase& client, TCvHTTPMethod method,
                                       std::string_view url, std::shared_ptr<TStream> body,
                                       std::string_view bodyContentType)
    : FMethod(method),
      FHTTPVersion(client.GetHTTPVersion()),
      FAuthentication(client.GetAuthentication()),
      FCookieHandling(client.GetCookieHandling()),
      FRedirectPolicy(client.GetRedirectPolicy()),
      FProxyCredentials(client.GetProxyCredentials()),
      FSecurityFlags(client.GetSecurityFlags()),
      FLibrary(library),
      FHTTPClient(client.FLifetime.GetReference()),
      FSession(client.GetSession().FLifetime.GetReference()),
      FURL(CvTrim(url)),
      FTimeOuts(client.GetTimeOuts()),
      FBody(std::move(body)),
      FCloseConnection(client.GetRequestHeaders().GetConnection() == ctClose) {
    // The credentials of a client with authOAuth2 are for the token endpoint alone.
    TakeURL(FAuthentication == authOAuth2 && !client.FRequestingOAuthToken ? TCvCredentials()
                                                                           : client.GetCredentials());
    TakeHeaders(client.GetRequestHeaders(), bodyContentType);
    const auto session = GetSession();
    CheckSingleLine(session->GetUserAgent(), "user agent");
    FConnection = session->Connect(&client, FURLData, FTimeOuts);
}

TCvHTTPRequestBase::~TCvHTTPRequestBase() {
    if (const TLease<TCvHTTPSessionBase> session = FSession.Lease(); session && FCloseConnection)
        session->FConnections.RemoveConnection(*FConnection);
}

void TCvHTTPRequestBase::CheckSingleLine(std::string_view text, std::string_view what) const {
    if (text.find_first_of({"\r\n\0", 3}) != std::string_view::npos)
        FLibrary.RaiseInvalidArgument(Concat("A ", what, " may not contain a line break or a null character!"));
}

void TCvHTTPRequestBase::CheckHeaderName(std::string_view name) const {
    CheckSingleLine(name, "header");
    if (CvTrim(name).empty() || Contains(name, ":"))
        FLibrary.RaiseInvalidArgument(Quoted(name) + " is not a valid header name!");
}

void TCvHTTPRequestBase::TakeURL(const TCvCredentials& credentials) {
    CheckSingleLine(FURL, "URL");
    FURLData = CvDecodeURL(FURL);
    if (!IsSecure() && !CvSameText(FURLData.Scheme, "http"))
        FLibrary.CheckError("PrepareRequest", ERROR_INTERNET_UNRECOGNIZED_SCHEME, {});
    if (FURLData.Username.empty())
        FURLData.Username = credentials.UserName;
    if (FURLData.Password.empty())
        FURLData.Password = credentials.Password;
}

void TCvHTTPRequestBase::TakeHeaders(const TCvHTTPRequestHeaders& headers, std::string_view bodyContentType) {
    FRequestHeaders.Assign(headers);
    if (!bodyContentType.empty()) {
        ExtractHeader("Content-Type");
        FRequestHeaders.Add("Content-Type", bodyContentType);
    }
    for (size_t i = 0; i < FRequestHeaders.Count(); ++i)
        CheckSingleLine(FRequestHeaders[i], "header");
    ExtractHeader("User-Agent");  // the session's is sent
    FReferrer = ExtractHeader("Referer");
    FAcceptTypes = ExtractHeader("Accept");
}

std::string TCvHTTPRequestBase::ExtractHeader(std::string_view name) {
    std::string value(CvTrim(FRequestHeaders.ValueOfName(name)));
    for (int index; (index = FRequestHeaders.IndexOfName(name)) >= 0;)
        FRequestHeaders.Delete(index);
    return value;
}

TLease<TCvHTTPClientBase> TCvHTTPRequestBase::GetClient() const {
    TLease<TCvHTTPClientBase> client = FHTTPClient.Lease();
    if (!client)
        throw EAbort("The client has already been destroyed!");
    return client;
}

TLease<TCvHTTPSessionBase> TCvHTTPRequestBase::GetSession() const {
    TLease<TCvHTTPSessionBase> session = FSession.Lease();
    if (!session)
        throw EAbort("The session has already been destroyed!");
    return session;
}

HINTERNET TCvHTTPRequestBase::GetHandle() const {
    const auto handle = FRequestHandle.Lock();
    if (!*handle)
        FLibrary.RaiseException("The request has not been sent yet!");
    return (*handle)->GetHandle(true);
}

bool TCvHTTPRequestBase::IsOpen() const {
    return *FRequestHandle.Lock() != nullptr;
}

bool TCvHTTPRequestBase::IsSecure() const {
    return CvSameText(FURLData.Scheme, "https");
}

std::string TCvHTTPRequestBase::GetHeadersText() const {
    return FLibrary.QueryHeaders(GetHandle(), HTTP_QUERY_RAW_HEADERS_CRLF | HTTP_QUERY_FLAG_REQUEST_HEADERS, {});
}

void TCvHTTPRequestBase::AddHeader(std::string_view name, std::string_view value) {
    CheckHeaderName(name);
    CheckSingleLine(value, "header");
    if (IsOpen())
        FLibrary.AddHeaders(GetHandle(), Concat(name, ": ", value), {mfAdd, mfReplace});
    else
        FCustomHeaders.push_back({std::string(name), std::string(value)});
}

void TCvHTTPRequestBase::AddCookie(std::string_view name, std::string_view value) {
    if (FCookieHandling != chManual)
        FLibrary.RaiseException("Adding Cookies is only allowed when the CookieHandling is sset the chManual!");
    const std::string line = Concat("Cookie: ", name, "=", value);
    CheckSingleLine(line, "cookie");
    if (IsOpen())
        FLibrary.AddHeaders(GetHandle(), line, {mfAdd, mfCoalesceWithSemiColon});
    else
        FCustomCookies.push_back({std::string(name), std::string(value)});
}

void TCvHTTPRequestBase::CancelRequest() {
    if (const auto handle = FRequestHandle.Lock(); *handle)
        (*handle)->CloseHandle();
}

std::shared_ptr<ICvHTTPResponse> TCvHTTPRequestBase::SendRequest() {
    TScopeGuard distrustConnection([this] { FCloseConnection = true; });
    Open();
    Exchange();
    RefuseBearerTokenOn401();
    auto handle = *FRequestHandle.Lock();
    const auto response = std::make_shared<TCvHTTPResponse>(shared_from_this(), std::move(handle), ReadStatus());
    KeepCookies(response->GetResponseHeaders());
    GetClient()->DoOnResponse(*response);
    distrustConnection.Dismiss();
    return response;
}

void TCvHTTPRequestBase::Open() {
    auto handle = GetSession()->AddRequest(OpenRequest(FConnection->GetHandle(), FReferrer, FAcceptTypes));
    *FRequestHandle.Lock() = std::move(handle);
    // On the request, not on the session, which clients with other time-outs may be using.
    SetOption(FLibrary.ConnectTimeOutOption, TimeOutOption(FTimeOuts.ConnectTimeOut));
    SetOption(INTERNET_OPTION_SEND_TIMEOUT, TimeOutOption(FTimeOuts.SendTimeOut));
    SetOption(INTERNET_OPTION_RECEIVE_TIMEOUT, TimeOutOption(FTimeOuts.ReceiveTimeOut));
}

void TCvHTTPRequestBase::SetOption(std::uint32_t option, const TInternetOptionValue& value) const {
    FLibrary.SetOption(GetHandle(), option, value);
}

void TCvHTTPRequestBase::ApplyHeaders(THTTP_ADDREQ_FLAGS modifiers) {
    if (FRequestHeaders.Count() > 0)
        FLibrary.AddHeaders(GetHandle(), FRequestHeaders.GetText(), modifiers);
    for (const auto& [name, value] : FCustomHeaders)
        AddHeader(name, value);
    if (FCookieHandling == chManual)
        ApplyCookies();
}

void TCvHTTPRequestBase::ApplyCookies() {
    FLibrary.AddHeaders(GetHandle(), "Cookie:", {mfReplace});
    GetSession()->GetCookies().GetCookies(FURLData, [this](auto name, auto value) { AddCookie(name, value); });
    for (const auto& [name, value] : FCustomCookies)
        AddCookie(name, value);
}

void TCvHTTPRequestBase::KeepCookies(const TCvHTTPHeaderList& responseHeaders) const {
    if (responseHeaders.IndexOfName("Set-Cookie") < 0)
        return;
    const TCvURLData source = GetCurrentURL();
    const auto session = GetSession();
    for (size_t i = 0; i < responseHeaders.Count(); ++i)
        if (CvSameText(responseHeaders.GetName(i), "Set-Cookie"))
            session->GetCookies().Add(source, responseHeaders.GetValue(i));
}

void TCvHTTPRequestBase::ApplyBearerToken() {
    const auto client = GetClient();
    if (const TCvOAuthAccessToken& token = client->GetOAuth().GetAccessToken(); !token.GetExpired()) {
        AddHeader("Authorization", "Bearer " + token.GetToken());
        FBearerToken = token.GetToken();
    }
}

void TCvHTTPRequestBase::RefuseBearerTokenOn401() {
    // A redirect to another origin took the token off, so only a 401 of its own origin speaks about it.
    if (!FBearerToken.empty() && ReadStatus().StatusCode == 401 && GetCurrentURL().Origin == FURLData.Origin)
        GetClient()->GetOAuth().RefuseAccessToken(FBearerToken);
}

bool TCvHTTPRequestBase::AskForClientCertificate() {
    const auto client = GetClient();
    const TCvHTTPOnGetClientCertificate& handler = client->OnGetClientCertificate;
    if (!handler)
        return false;
    handler([this](std::string_view certContext) {
        SetOption(FLibrary.ClientCertificateOption, std::string(certContext));
    });
    return true;
}

void TCvHTTPRequestBase::FireOnRequest() {
    GetClient()->DoOnRequest(*this);
}

void TCvHTTPRequestBase::FireOnRequestError(TErrorCode errorCode) {
    GetClient()->DoOnRequestError(*this, errorCode);
}

void TCvHTTPRequestBase::ReportProgress(TStream& data, std::int64_t bytesRead, std::int64_t totalBytes) const {
    if (const TLease<TCvHTTPClientBase> client = FHTTPClient.Lease())
        client->DoProgress(data, bytesRead, totalBytes);
}

std::string_view TCvHTTPRequestBase::GetBodyBytes() {
    if (!FBodyBuf)
        FBodyBuf = FBody ? FBody->ReadToEnd() : "";
    return *FBodyBuf;
}

TCvHTTPStatus TCvHTTPRequestBase::ReadStatus() const {
    return {static_cast<std::uint16_t>(StrToInt(FLibrary.QueryHeaders(GetHandle(), HTTP_QUERY_STATUS_CODE, {}))),
            FLibrary.QueryHeaders(GetHandle(), HTTP_QUERY_STATUS_TEXT, {})};
}

TCvURLData TCvHTTPRequestBase::GetCurrentURL() const {
    return CvDecodeURL(std::get<std::string>(FLibrary.QueryOption(GetHandle(), INTERNET_OPTION_URL)));
}

std::string TCvHTTPRequestBase::GetURLForMessages() const {
    const std::string secret = Concat(":", FURLData.Password, "@");
    return FURLData.Password.empty() ? FURL : ReplaceAll(FURL, secret, "@");
}

void TCvHTTPRequestBase::RaiseLoginFailure(const ICvHTTPResponse&) const {
    FLibrary.CheckError(GetURLForMessages(), ERROR_INTERNET_LOGIN_FAILURE, {});
}

}  // namespace corvane
