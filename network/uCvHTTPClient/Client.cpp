#include "network/uCvHTTPClient/Client.h"

#include "network/uCvHTTPClient/internal/Request.h"
#include "platform/common/Encoding.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

std::shared_ptr<ICvHTTPResponse> Send(const std::shared_ptr<ICvHTTPRequestEx>& request, bool raiseError) {
    auto response = request->SendRequest();
    if (raiseError)
        response->CheckError();
    return response;
}

}  // namespace

std::shared_ptr<ICvHTTPResponse> ICvHTTPClient::Request(TCvHTTPMethod method, std::string_view url, bool raiseError) {
    return Request(method, url, nullptr, {}, raiseError);
}

std::shared_ptr<ICvHTTPResponse> ICvHTTPClient::Request(TCvHTTPMethod method, std::string_view url, TStream* body,
                                                        std::string_view bodyContentType, bool raiseError) {
    return Send(PrepareRequest(method, url, body, bodyContentType), raiseError);
}

std::shared_ptr<ICvHTTPResponse> ICvHTTPClient::Request(TCvHTTPMethod method, std::string_view url,
                                                        std::string_view body, std::string_view bodyContentType,
                                                        bool raiseError) {
    return Send(PrepareRequest(method, url, body, bodyContentType), raiseError);
}

TCvHTTPMethods ICvHTTPClient::Options(std::string_view url, TStream* output) {
    const auto response = Request(httpOPTIONS, url, false);
    if (output)
        response->GetResponseData(*output);
    std::string allowed;
    if (const int status = response->GetStatus().StatusCode; status < 400 || status == 404) {
        allowed = response->GetHeaderValue("Allow");
        if (allowed.empty())
            allowed = response->GetHeaderValue("Access-Control-Allow-Methods");
    }
    TCvHTTPMethods methods;
    for (size_t method = 0; method < CvHTTPMethod.size(); ++method)
        if (allowed.empty() || ContainsText(allowed, CvHTTPMethod[method]))
            methods.Include(static_cast<TCvHTTPMethod>(method));
    return methods;
}

TCvHTTPOnGetOAuthAuthorizeForm CvOnGetOAuthAuthorizeForm;

TCvHTTPClientBase::TCvHTTPClientBase(TComponent* owner) : TComponent(owner) {}

TCvHTTPClientBase::~TCvHTTPClientBase() {
    EndLifetime();
    DropConnection();
}

void TCvHTTPClientBase::SetOnGetOAuthAuthorizeForm(TCvHTTPOnGetOAuthAuthorizeForm handler) {
    CvOnGetOAuthAuthorizeForm = std::move(handler);
}

TCvHTTPSessionBase& TCvHTTPClientBase::GetSession() {
    const auto session = FSession.Lock();
    if (session->HasEnded())
        *session = CreateSession().FLifetime.GetReference();
    const TLease<TCvHTTPSessionBase> lease = session->Lease();
    if (!lease)
        throw EAbort("The session has already been destroyed!");
    return *lease;
}

void TCvHTTPClientBase::SetSession(ICvHTTPSession* session) {
    if (session && !IsSessionOfSameKind(session->Implementor()))
        throw EInvalidCast(Concat("A ", session->Implementor().ClassName(), " cannot serve a ", ClassName(), "!"));
    DropConnection();
    *FSession.Lock() = session ? static_cast<TCvHTTPSessionBase&>(session->Implementor()).FLifetime.GetReference()
                               : TLeaseReference<TCvHTTPSessionBase>();
}

void TCvHTTPClientBase::DropConnection() {
    if (const auto session = FSession.Lock()->Lease())
        session->FConnections.RemoveClient(this);
}

void TCvHTTPClientBase::CheckSession() {
    if (FSession.Lock()->HasEnded() && !FRequestHeaders.GetUserAgent().empty())
        GetSession().SetUserAgent(FRequestHeaders.GetUserAgent());
    GetSession().Open();
}

std::shared_ptr<ICvHTTPRequestEx> TCvHTTPClientBase::PrepareRequest(TCvHTTPMethod method, std::string_view url,
                                                                    TStream* body, std::string_view bodyContentType) {
    return Prepare(method, url, std::shared_ptr<TStream>(body, [](TStream*) {}), bodyContentType);
}

std::shared_ptr<ICvHTTPRequestEx> TCvHTTPClientBase::PrepareRequest(TCvHTTPMethod method, std::string_view url,
                                                                    std::string_view body,
                                                                    std::string_view bodyContentType) {
    return Prepare(method, url, std::make_shared<TCvStringStream>(std::string(body)), bodyContentType);
}

std::shared_ptr<ICvHTTPRequestEx> TCvHTTPClientBase::Prepare(TCvHTTPMethod method, std::string_view url,
                                                             std::shared_ptr<TStream> body,
                                                             std::string_view bodyContentType) {
    CheckSession();
    if (FAuthentication == authOAuth2)
        GetOAuthAccessToken();
    return CreateRequest(method, url, std::move(body), bodyContentType);
}

void TCvHTTPClientBase::DoProgress(TStream& data, std::int64_t bytesRead, std::int64_t totalBytes) {
    if (OnProgress)
        OnProgress(*this, data, bytesRead, totalBytes);
}

void TCvHTTPClientBase::DoOnRequest(ICvHTTPRequest& request) {
    if (OnRequest)
        OnRequest(*this, request);
}

void TCvHTTPClientBase::DoOnRequestError(ICvHTTPRequest& request, TErrorCode errorCode) {
    if (OnRequestError)
        OnRequestError(*this, request, errorCode);
}

void TCvHTTPClientBase::DoOnResponse(ICvHTTPResponse& response) {
    if (OnResponse)
        OnResponse(*this, response);
}

}  // namespace corvane
