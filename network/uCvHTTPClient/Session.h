#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "network/uCvHTTPClient/Connections.h"
#include "platform/rtl/Lease.h"

namespace corvane {

/// What TCvWinHTTPSession and TCvWinINetSession share. Clients on several threads may use one session; its settings are
/// changed while none does. Its destruction waits while one does, so the destructor of each derived class begins with
/// `EndLifetime()`, as with a client.
class TCvHTTPSessionBase : public TCvComponent, public ICvHTTPSession {
public:
    ~TCvHTTPSessionBase() override {
        EndLifetime();
        Close();
    }

    /// Does nothing when it is open.
    void Open();
    void Close();
    bool GetActive() const override { return GetSession() != HINTERNET::None; }
    void SetActive(bool active) override { active ? Open() : Close(); }
    /// The platform's handle; none while the session is closed.
    HINTERNET GetSession() const { return FState.Lock()->Session; }

    const std::string& GetUserAgent() const override { return FUserAgent; }
    void SetUserAgent(std::string_view userAgent) override { FUserAgent = userAgent; }
    TCvHTTPAccessType GetAccessType() const override { return FAccessType; }
    void SetAccessType(TCvHTTPAccessType accessType) override;
    const std::string& GetProxyServer() const override { return FProxyServer; }
    void SetProxyServer(std::string_view proxyServer) override;
    const std::string& GetProxyServerBypass() const override { return FProxyServerBypass; }
    void SetProxyServerBypass(std::string_view bypass) override { FProxyServerBypass = bypass; }

    TCvHTTPCookieList& GetCookies() override { return FCookies; }

    static void Describe(TCvTypeBuilder<TCvHTTPSessionBase, TCvComponent>& type);

protected:
    TCvHTTPSessionBase(TComponent* owner, std::string_view userAgent, TCvHTTPCloseHandle close);

    /// As TCvHTTPClientBase::EndLifetime.
    void EndLifetime() { FLifetime.End(typeid(*this)); }

    virtual HINTERNET OpenSession() = 0;
    virtual HINTERNET OpenConnection(HINTERNET session, const TCvURLData& server) = 0;

private:
    friend class TCvHTTPClientBase;
    friend class TCvHTTPRequestBase;

    struct TState {
        HINTERNET Session = HINTERNET::None;
        std::vector<std::weak_ptr<ICvHTTPRequestHandle>> Requests;
    };

    /// The client's cached connection if that serves the URL, or else a new one in its place.
    std::shared_ptr<TCvHTTPConnection> Connect(const void* clientId, const TCvURLData& url,
                                               const TCvHTTPTimeOuts& timeOuts);
    /// Takes over the handle, to close it with the session: at once, if that has just happened.
    std::shared_ptr<ICvHTTPRequestHandle> AddRequest(HINTERNET handle);

    const TCvHTTPCloseHandle FClose;
    /// Locked before the connections.
    TCvThreadSafeObject<TState> FState;
    TCvHTTPConnections FConnections;
    TCvHTTPCookieList FCookies;
    std::string FUserAgent;
    std::string FProxyServerBypass;
    std::string FProxyServer;
    TCvHTTPAccessType FAccessType = atDefault;
    /// Clients and requests on any thread use the session through leases of this, and its destruction waits for them.
    TLifetime<TCvHTTPSessionBase> FLifetime{this, "EndLifetime()"};
};

}  // namespace corvane
