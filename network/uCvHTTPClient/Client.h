#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "network/uCvHTTPClient/Interfaces.h"
#include "network/uCvHTTPClient/Session.h"
#include "platform/rtl/Lease.h"
#include "platform/rtl/Sync.h"

namespace corvane {

class TCvHTTPRequestBase;

/// Supplies the form for the OAuth 2 log-ons of every client. Set it at start-up: it has no lock.
extern TCvHTTPOnGetOAuthAuthorizeForm CvOnGetOAuthAuthorizeForm;

/// The settings, events and request logic of TCvWinHTTPClient and TCvWinINetClient.
///
/// Requests on other threads may use a client while it is being destroyed, and its destruction waits for them. So the
/// destructor of each derived class begins with `EndLifetime()`: a client that other threads have used as a class whose
/// destructor left that out aborts the program, at whatever depth that happens.
class TCvHTTPClientBase : public TComponent, public ICvHTTPClient {
public:
    explicit TCvHTTPClientBase(TComponent* owner = nullptr);
    ~TCvHTTPClientBase() override;

    TComponent& GetAsComponent() override { return *this; }

    TCvHTTPSessionBase& GetSession() override;
    void SetSession(ICvHTTPSession* session) override;
    TCvHTTPAccessType GetAccessType() override { return GetSession().GetAccessType(); }
    void SetAccessType(TCvHTTPAccessType value) override { GetSession().SetAccessType(value); }

    TCvHTTPCookieHandling GetCookieHandling() const override { return FCookieHandling; }
    void SetCookieHandling(TCvHTTPCookieHandling value) override { FCookieHandling = value; }
    TCvHTTPAuthentication GetAuthentication() const override { return FAuthentication; }
    void SetAuthentication(TCvHTTPAuthentication value) override { FAuthentication = value; }
    TCvHTTPSecurityFlags GetSecurityFlags() const override { return FSecurityFlags; }
    void SetSecurityFlags(TCvHTTPSecurityFlags value) override { FSecurityFlags = value; }
    TCvHTTPVersion GetHTTPVersion() const override { return FHTTPVersion; }
    void SetHTTPVersion(TCvHTTPVersion value) override { FHTTPVersion = value; }
    TCvHTTRedirectPolicy GetRedirectPolicy() const override { return FRedirectPolicy; }
    void SetRedirectPolicy(TCvHTTRedirectPolicy value) override { FRedirectPolicy = value; }

    TCvCredentials& GetCredentials() override { return FCredentials; }
    void SetCredentials(const TCvCredentials& value) override { FCredentials = value; }
    TCvCredentials& GetProxyCredentials() override { return FProxyCredentials; }
    void SetProxyCredentials(const TCvCredentials& value) override { FProxyCredentials = value; }
    TCvOAuth& GetOAuth() override { return FOAuth; }
    void SetOAuth(const TCvOAuth& value) override { FOAuth = value; }
    TCvHTTPRequestHeaders& GetRequestHeaders() override { return FRequestHeaders; }
    void SetRequestHeaders(const TCvHTTPRequestHeaders& value) override { FRequestHeaders = value; }
    TCvHTTPTimeOuts& GetTimeOuts() override { return FTimeOuts; }
    void SetTimeOuts(const TCvHTTPTimeOuts& value) override { FTimeOuts = value; }

    const TCvHTTPProgress& GetOnProgress() const override { return OnProgress; }
    void SetOnProgress(TCvHTTPProgress handler) override { OnProgress = std::move(handler); }
    const TCvHTTPOnRequest& GetOnRequest() const override { return OnRequest; }
    void SetOnRequest(TCvHTTPOnRequest handler) override { OnRequest = std::move(handler); }
    const TCvHTTPOnRequestError& GetOnRequestError() const override { return OnRequestError; }
    void SetOnRequestError(TCvHTTPOnRequestError handler) override { OnRequestError = std::move(handler); }
    const TCvHTTPOnResponse& GetOnResponse() const override { return OnResponse; }
    void SetOnResponse(TCvHTTPOnResponse handler) override { OnResponse = std::move(handler); }
    const TCvHTTPOnGetClientCertificate& GetOnGetClientCertificate() const override { return OnGetClientCertificate; }
    void SetOnGetClientCertificate(TCvHTTPOnGetClientCertificate handler) override {
        OnGetClientCertificate = std::move(handler);
    }
    /// These two stand for CvOnGetOAuthAuthorizeForm.
    static const TCvHTTPOnGetOAuthAuthorizeForm& GetOnGetOAuthAuthorizeForm() { return CvOnGetOAuthAuthorizeForm; }
    static void SetOnGetOAuthAuthorizeForm(TCvHTTPOnGetOAuthAuthorizeForm handler);

    std::shared_ptr<ICvHTTPRequestEx> PrepareRequest(TCvHTTPMethod method, std::string_view url, TStream* body,
                                                     std::string_view bodyContentType) override;
    std::shared_ptr<ICvHTTPRequestEx> PrepareRequest(TCvHTTPMethod method, std::string_view url, std::string_view body,
                                                     std::string_view bodyContentType) override;

    /// Gets a new token, by the grant that the OAuth settings name, unless the one that they hold is still good.
    /// With authOAuth2 every request does this by itself. A failure leaves the old token in place.
    void GetOAuthAccessToken();

    /// After each piece of a body that has been read.
    TCvHTTPProgress OnProgress;
    /// Just before a request goes out; it can still add headers.
    TCvHTTPOnRequest OnRequest;
    /// When sending fails, before the exception.
    TCvHTTPOnRequestError OnRequestError;
    TCvHTTPOnResponse OnResponse;
    /// Without this handler, a server that asks for a certificate fails the request with 12044.
    TCvHTTPOnGetClientCertificate OnGetClientCertificate;

    static void Describe(TCvTypeBuilder<TCvHTTPClientBase, TComponent>& type);

protected:
    /// Makes a session of the client's kind that the client owns.
    virtual TCvHTTPSessionBase& CreateSession() = 0;
    virtual bool IsSessionOfSameKind(const TObject& session) const = 0;
    virtual std::shared_ptr<TCvHTTPRequestBase> CreateRequest(TCvHTTPMethod method, std::string_view url,
                                                              std::shared_ptr<TStream> body,
                                                              std::string_view bodyContentType) = 0;

    /// The destructor of each class that derives from this one calls it first, so that no request of the client uses a
    /// part that is already gone. It waits until no other thread uses the client, and aborts the program when a more
    /// derived class left it out while another thread used the client, or when the calling thread is using it.
    void EndLifetime() { FLifetime.End(typeid(*this)); }

    /// Each calls its handler.
    virtual void DoProgress(TStream& data, std::int64_t bytesRead, std::int64_t totalBytes);
    virtual void DoOnRequest(ICvHTTPRequest& request);
    virtual void DoOnRequestError(ICvHTTPRequest& request, TErrorCode errorCode);
    virtual void DoOnResponse(ICvHTTPResponse& response);

private:
    friend class TCvHTTPRequestBase;

    std::shared_ptr<ICvHTTPRequestEx> Prepare(TCvHTTPMethod method, std::string_view url, std::shared_ptr<TStream> body,
                                              std::string_view bodyContentType);
    void CheckSession();
    void DropConnection();

    TCvHTTPVersion FHTTPVersion = HTTP1_1;
    TCvHTTPCookieHandling FCookieHandling = chAutomatic;
    TCvHTTPRequestHeaders FRequestHeaders;
    TCvHTTPSecurityFlags FSecurityFlags;
    TCvCredentials FCredentials;
    TCvCredentials FProxyCredentials;
    TCvHTTPAuthentication FAuthentication = authNone;
    TCvHTTPTimeOuts FTimeOuts;
    TCvHTTRedirectPolicy FRedirectPolicy = rdpDisallowHttpsToHttp;
    TCvOAuth FOAuth;
    bool FRequestingOAuthToken = false;
    /// Ended, until a session is set or made.
    TCvThreadSafeObject<TLeaseReference<TCvHTTPSessionBase>> FSession;
    /// Its requests use the client through leases of this, and its destruction waits for them.
    TLifetime<TCvHTTPClientBase> FLifetime{this, "EndLifetime()"};
};

}  // namespace corvane
