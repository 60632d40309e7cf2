#pragma once

// The HTTP client for programs with a user, whom it can ask about certificates, redirects and credentials.

#include <functional>

#include "network/uCvHTTPClient.h"
#include "network/uCvWinINetH.h"

namespace corvane {

class TCvWinINetSession : public TCvHTTPSessionBase {
public:
    explicit TCvWinINetSession(TComponent* owner = nullptr);
    /// Waits until no client or request on another thread uses the session.
    ~TCvWinINetSession() override { EndLifetime(); }

    static void Describe(TCvTypeBuilder<TCvWinINetSession, TCvHTTPSessionBase>& type);

protected:
    HINTERNET OpenSession() override;
    HINTERNET OpenConnection(HINTERNET session, const TCvURLData& server) override;
};

/// The sender is the request. The handler may name another window to ask, or none, and forbid going on.
using TCvWinINetClientOnError =
    std::function<void(TObject& sender, TErrorCode errorCode, HWND& errorDialogParent, bool& allowContinue)>;

class TCvWinINetClient : public TCvHTTPClientBase {
public:
    explicit TCvWinINetClient(TComponent* owner = nullptr) : TCvHTTPClientBase(owner) {}
    /// Waits until no request on another thread uses the client.
    ~TCvWinINetClient() override { EndLifetime(); }

    TCvWinINetSession& GetSession() override {
        return static_cast<TCvWinINetSession&>(TCvHTTPClientBase::GetSession());
    }
    /// Leaves out sfIgnoreWrongUsage.
    void SetSecurityFlags(TCvHTTPSecurityFlags value) override;
    /// Stores authNEGIOTIATE, authPassport and authOther as authNone.
    void SetAuthentication(TCvHTTPAuthentication value) override;

    void EnableErrorDialog(HWND parentHandle) { ErrorDlgParent = parentHandle; }
    void DisableErorDialog() { ErrorDlgParent = HWND::None; }

    /// Asks the caches on the way for a fresh response. The client itself keeps none.
    bool DisableCache = false;
    /// The window that is sent a TInternetErrorPrompt; without one the user is never asked.
    HWND ErrorDlgParent = HWND::None;
    /// Before the user would be asked. A 401 or 407 response has the code 12015.
    TCvWinINetClientOnError OnError;

    static void Describe(TCvTypeBuilder<TCvWinINetClient, TCvHTTPClientBase>& type);

protected:
    TCvHTTPSessionBase& CreateSession() override { return CreateComponent<TCvWinINetSession>(); }
    bool IsSessionOfSameKind(const TObject& session) const override {
        return dynamic_cast<const TCvWinINetSession*>(&session);
    }
    std::shared_ptr<TCvHTTPRequestBase> CreateRequest(TCvHTTPMethod method, std::string_view url,
                                                      std::shared_ptr<TStream> body,
                                                      std::string_view bodyContentType) override;
};

}  // namespace corvane
