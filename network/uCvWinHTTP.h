#pragma once

// The HTTP client for services: it never asks a user.

#include "network/uCvHTTPClient.h"
#include "network/uCvWinHTTPH.h"

namespace corvane {

enum TWinHTTPSecureProtocol : std::uint8_t { sprotSSL2, sprotSSL3, sprotTLS1, sprotTLS1_1, sprotTLS1_2 };
using TWinHTTPSecureProtocols = TCvSet<TWinHTTPSecureProtocol>;
void Describe(TCvTypeBuilder<TWinHTTPSecureProtocol>& type);

/// What the requests of TCvWinHTTPClient also offer.
class ICvHTTPRequestEx1 : public virtual ICvHTTPRequestEx {
public:
    /// The first scheme of the last 401 and of the last 407 response; asBASIC while there was none.
    virtual TWINHTTP_AUTH_SCHEME GetFirstAuthScheme() const = 0;
    virtual TWINHTTP_AUTH_SCHEME GetFirstProxyAuthScheme() const = 0;
};

class TCvWinHTTPSession : public TCvHTTPSessionBase {
public:
    explicit TCvWinHTTPSession(TComponent* owner = nullptr);
    /// Waits until no client or request on another thread uses the session.
    ~TCvWinHTTPSession() override { EndLifetime(); }

    /// Narrows the protocols that the system allows. Empty allows them all, and is the only way to TLS 1.3.
    TWinHTTPSecureProtocols SecureProtocols;

    static void Describe(TCvTypeBuilder<TCvWinHTTPSession, TCvHTTPSessionBase>& type);

protected:
    HINTERNET OpenSession() override;
    HINTERNET OpenConnection(HINTERNET session, const TCvURLData& server) override;
};

/// It answers one challenge of the proxy and one of the server with its credentials. After a Basic or Digest challenge
/// its `Authentication` is of that kind, unless it is authOAuth2.
class TCvWinHTTPClient : public TCvHTTPClientBase {
public:
    explicit TCvWinHTTPClient(TComponent* owner = nullptr) : TCvHTTPClientBase(owner) {}
    /// Waits until no request on another thread uses the client.
    ~TCvWinHTTPClient() override { EndLifetime(); }

    TCvWinHTTPSession& GetSession() override {
        return static_cast<TCvWinHTTPSession&>(TCvHTTPClientBase::GetSession());
    }

    static void Describe(TCvTypeBuilder<TCvWinHTTPClient, TCvHTTPClientBase>& type);

protected:
    TCvHTTPSessionBase& CreateSession() override { return CreateComponent<TCvWinHTTPSession>(); }
    bool IsSessionOfSameKind(const TObject& session) const override {
        return dynamic_cast<const TCvWinHTTPSession*>(&session);
    }
    std::shared_ptr<TCvHTTPRequestBase> CreateRequest(TCvHTTPMethod method, std::string_view url,
                                                      std::shared_ptr<TStream> body,
                                                      std::string_view bodyContentType) override;
};

}  // namespace corvane
