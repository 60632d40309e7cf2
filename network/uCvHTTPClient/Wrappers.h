#pragma once

// A client and a session whose kind is picked at run time: WinHTTP for a service, which has no user to ask, and WinINet
// otherwise.

#include <memory>

#include "network/uCvHTTPClient/Client.h"

namespace corvane {

class TCvHTTPClient : public ICvHTTPClient {
public:
    explicit TCvHTTPClient(bool ntService);

    TComponent& GetAsComponent() override { return *FObj; }

    ICvHTTPSession& GetSession() override { return FObj->GetSession(); }
    void SetSession(ICvHTTPSession* session) override { FObj->SetSession(session); }
    TCvHTTPAccessType GetAccessType() override { return FObj->GetAccessType(); }
    void SetAccessType(TCvHTTPAccessType value) override { FObj->SetAccessType(value); }

    TCvHTTPCookieHandling GetCookieHandling() const override { return FObj->GetCookieHandling(); }
    void SetCookieHandling(TCvHTTPCookieHandling value) override { FObj->SetCookieHandling(value); }
    TCvHTTPAuthentication GetAuthentication() const override { return FObj->GetAuthentication(); }
    void SetAuthentication(TCvHTTPAuthentication value) override { FObj->SetAuthentication(value); }
    TCvHTTPSecurityFlags GetSecurityFlags() const override { return FObj->GetSecurityFlags(); }
    void SetSecurityFlags(TCvHTTPSecurityFlags value) override { FObj->SetSecurityFlags(value); }
    TCvHTTPVersion GetHTTPVersion() const override { return FObj->GetHTTPVersion(); }
    void SetHTTPVersion(TCvHTTPVersion value) override { FObj->SetHTTPVersion(value); }
    TCvHTTRedirectPolicy GetRedirectPolicy() const override { return FObj->GetRedirectPolicy(); }
    void SetRedirectPolicy(TCvHTTRedirectPolicy value) override { FObj->SetRedirectPolicy(value); }

    TCvCredentials& GetCredentials() override { return FObj->GetCredentials(); }
    void SetCredentials(const TCvCredentials& value) override { FObj->SetCredentials(value); }
    TCvCredentials& GetProxyCredentials() override { return FObj->GetProxyCredentials(); }
    void SetProxyCredentials(const TCvCredentials& value) override { FObj->SetProxyCredentials(value); }
    TCvOAuth& GetOAuth() override { return FObj->GetOAuth(); }
    void SetOAuth(const TCvOAuth& value) override { FObj->SetOAuth(value); }
    TCvHTTPRequestHeaders& GetRequestHeaders() override { return FObj->GetRequestHeaders(); }
    void SetRequestHeaders(const TCvHTTPRequestHeaders& value) override { FObj->SetRequestHeaders(value); }
    TCvHTTPTimeOuts& GetTimeOuts() override { return FObj->GetTimeOuts(); }
    void SetTimeOuts(const TCvHTTPTimeOuts& value) override { FObj->SetTimeOuts(value); }

    const TCvHTTPProgress& GetOnProgress() const override { return FObj->OnProgress; }
    void SetOnProgress(TCvHTTPProgress handler) override { FObj->OnProgress = std::move(handler); }
    const TCvHTTPOnRequest& GetOnRequest() const override { return FObj->OnRequest; }
    void SetOnRequest(TCvHTTPOnRequest handler) override { FObj->OnRequest = std::move(handler); }
    const TCvHTTPOnRequestError& GetOnRequestError() const override { return FObj->OnRequestError; }
    void SetOnRequestError(TCvHTTPOnRequestError handler) override { FObj->OnRequestError = std::move(handler); }
    const TCvHTTPOnResponse& GetOnResponse() const override { return FObj->OnResponse; }
    void SetOnResponse(TCvHTTPOnResponse handler) override { FObj->OnResponse = std::move(handler); }
    const TCvHTTPOnGetClientCertificate& GetOnGetClientCertificate() const override {
        return FObj->OnGetClientCertificate;
    }
    void SetOnGetClientCertificate(TCvHTTPOnGetClientCertificate handler) override {
        FObj->OnGetClientCertificate = std::move(handler);
    }

    std::shared_ptr<ICvHTTPRequestEx> PrepareRequest(TCvHTTPMethod method, std::string_view url, TStream* body,
                                                     std::string_view bodyContentType) override {
        return FObj->PrepareRequest(method, url, body, bodyContentType);
    }
    std::shared_ptr<ICvHTTPRequestEx> PrepareRequest(TCvHTTPMethod method, std::string_view url, std::string_view body,
                                                     std::string_view bodyContentType) override {
        return FObj->PrepareRequest(method, url, body, bodyContentType);
    }

private:
    std::unique_ptr<TCvHTTPClientBase> FObj;
};

class TCvHTTPSession : public ICvHTTPSession {
public:
    explicit TCvHTTPSession(bool ntService);

    TObject& Implementor() override { return *FObj; }

    bool GetActive() const override { return FObj->GetActive(); }
    void SetActive(bool value) override { FObj->SetActive(value); }
    const std::string& GetUserAgent() const override { return FObj->GetUserAgent(); }
    void SetUserAgent(std::string_view value) override { FObj->SetUserAgent(value); }
    TCvHTTPAccessType GetAccessType() const override { return FObj->GetAccessType(); }
    void SetAccessType(TCvHTTPAccessType value) override { FObj->SetAccessType(value); }
    const std::string& GetProxyServer() const override { return FObj->GetProxyServer(); }
    void SetProxyServer(std::string_view value) override { FObj->SetProxyServer(value); }
    const std::string& GetProxyServerBypass() const override { return FObj->GetProxyServerBypass(); }
    void SetProxyServerBypass(std::string_view value) override { FObj->SetProxyServerBypass(value); }
    TCvHTTPCookieList& GetCookies() override { return FObj->GetCookies(); }

private:
    std::unique_ptr<TCvHTTPSessionBase> FObj;
};

}  // namespace corvane
