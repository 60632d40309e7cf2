#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>

#include "network/uCvHTTPServer/ApiBinding.h"
#include "network/uCvHTTPServer/Request.h"
#include "network/uCvHTTPServer/Response.h"
#include "network/uCvHTTPServer/ResponseThread.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Strings.h"

namespace corvane {

class TCvAuthMonitor;
class TCvHTTPServerListenThread;
class TCvLogger;
class TNonceStore;

void Describe(TCvTypeBuilder<TCvHTTPServerVersion>& type);

/// HTTPS on port 443, and on any other port.
enum TCvHTTPServerSSLMode : std::uint8_t { ssmDefaultSSL, ssmCustomSSL };
using TCvHTTPServerSSLModes = TCvSet<TCvHTTPServerSSLMode>;

/// What the application knows of a user.
struct TCvStoredPassword {
    /// What CalculatePasswordHash gives for the user's password, in either case.
    std::string PasswordHash;
    std::string RoleName;
    /// Handed to CalculatePasswordHash.
    std::string Salt;
    /// Handed on to the handler as `PasswordExp`; the server does not check it.
    TDateTime ExpiresOn;
};

using TCvHTTPServerOnResponse =
    std::function<void(TCvCustomHTTPServer& sender, TCvHTTPServerRequest& request, TCvHTTPServerResponse& response)>;
using TCvHTTPServerOnResponseRaw =
    std::function<void(TCvCustomHTTPServer& sender, TCvHTTPServerResponseThread& responseThread)>;
/// Returns nothing for a user who does not exist.
using TCvHTTServerOnGetStoredPassword = std::function<std::optional<TCvStoredPassword>(
    TCvCustomHTTPServer& sender, TCvHTTPAuthentication authType, std::string_view userName)>;
using TCvHTTServerOnAuthenticate =
    std::function<void(TCvCustomHTTPServer& sender, std::string_view userName, bool authenticated)>;

/// Serves HTTP and HTTPS: a listen thread hands each request to one of up to 128 workers, and answers 503 when all are
/// busy.
///
/// Handlers and virtual functions run on the workers, many at once. Assign handlers and settings while the server is
/// inactive, and activate a server only once it is whole. The destructor of each derived class that has overrides or
/// state must begin with `SetActive(false)`; a server that is destroyed active beyond the class that it was activated
/// as aborts the program, at whatever depth that happens.
class TCvCustomHTTPServer : public TComponent {
public:
    explicit TCvCustomHTTPServer(TComponent* owner = nullptr);
    ~TCvCustomHTTPServer() override;

    void SetName(std::string_view name) override;

    bool GetActive() const { return FActive; }
    /// An activation that raises leaves the server inactive. Deactivation ends the waits of running handlers and waits
    /// for them, so a handler cannot ask for it; their replies are not sent.
    virtual void SetActive(bool active);
    /// Until the next activation, new requests get no reply. Thread-safe.
    void StopAcceptingRequests() { FAcceptRequests = false; }

    /// One setting for all servers of the process, which cannot change while any is active.
    TCvHTTPServerVersion GetServerVersion() const { return GetHttpServerVersion(); }
    void SetServerVersion(TCvHTTPServerVersion version) { SetHttpServerVersion(version); }

    /// The URL prefixes to serve from the next activation on; "+" as the host stands for every address.
    const TStringList& GetBindings() const { return FBindings; }
    TStringList& GetBindings() { return FBindings; }
    void SetBindings(const TStringList& bindings) { FBindings = bindings; }

    const std::string& GetAuthenticationRealm() const { return FAuthenticationRealm; }
    void SetAuthenticationRealm(std::string_view realm) { FAuthenticationRealm = realm; }

    /// A handler fills in the reply or raises an ECvHTTPException; a raw one sends the reply itself. Assigning either
    /// clears the other.
    const TCvHTTPServerOnResponse& GetOnResponse() const { return FOnResponse; }
    void SetOnResponse(TCvHTTPServerOnResponse handler);
    const TCvHTTPServerOnResponseRaw& GetOnResponseRaw() const { return FOnResponseRaw; }
    void SetOnResponseRaw(TCvHTTPServerOnResponseRaw handler);

    /// The hexadecimal MD5 of "user:realm:password", which serves Basic and Digest alike. It ignores the salt.
    virtual std::string CalculatePasswordHash(std::string_view userName, std::string_view password,
                                              std::string_view salt = {}) const;

    /// Asked before the handler runs, for a request with Basic or Digest credentials. The handler runs whatever the
    /// outcome, and raises ECvHTTPAuthenticationFailure when it needs a user and the request has none.
    TCvHTTServerOnGetStoredPassword OnGetStoredPassword;
    /// Told the outcome of each check.
    TCvHTTServerOnAuthenticate OnAuthenticate;
    /// Each line is sent as a Content-Security-Policy header with every reply. May change at any time.
    TCvThreadSafeObject<TStringList> CSPDirectives;

    static void Describe(TCvTypeBuilder<TCvCustomHTTPServer, TComponent>& type);

protected:
    /// A server that is no longer the class that it was activated as is being destroyed active: the destructor of a
    /// derived class did not begin with `SetActive(false)`, while workers may have run that class's overrides on what
    /// was left of it. That is a fault of the program, which this reports and then aborts. Deactivation calls it first;
    /// an override of `SetActive` calls it before it does anything else.
    void CheckStillActiveClass() const noexcept;

    /// Called during activation, when the bindings are registered and no request has been received yet. What it raises
    /// undoes the activation.
    virtual void BeforeListening() {}

    /// Called once for each request. A request that has no reply afterwards has its connection closed.
    virtual void DoOnResponseRaw(TCvHTTPServerResponseThread& responseThread);
    /// Checks the credentials, calls the handler, turns what it raises into an error page, and sends the reply.
    virtual void DoOnResponse(TCvHTTPServerResponseThread& responseThread, const TCvHTTPServerOnResponse& handler);

    /// Asks OnGetStoredPassword, after filling in the `AuthAttempt` of the calling thread's request.
    virtual std::optional<TCvStoredPassword> GetStoredPassword(TCvHTTPAuthentication authType,
                                                               std::string_view userName);
    /// Counts a failure for the user and the address of the calling thread's request, and raises ECvHTTPException with
    /// 429 from the seventh on, and for a success too while that count is remembered. Otherwise calls OnAuthenticate.
    virtual void DoOnAuthenticate(std::string_view userName, bool authenticated);

    /// Opens a page, or with the page's folder an include, for reading. An override that raises EFileNotFoundException
    /// for an include has a note put in its place; any other exception fails the page. This one treats an include that
    /// would leave the page's folder as a missing file.
    virtual std::unique_ptr<TStream> CreateFileStream(std::string_view rootDir, std::string_view fileName);

    const std::uint16_t FWindowsVersion;
    /// The logger of the component's name; the root logger while it has none.
    TCvLogger* FLogger;
    TStringList FBindings{"http://localhost:8080/localserver/"};
    /// Of the bindings that were last registered.
    TCvHTTPServerSSLModes FSSLModes;
    /// Held for reading while a file reply is built and sent.
    TMultiReadExclusiveWriteSynchronizer FFileSystemLock;
    std::string FAuthenticationRealm = "Corvane";
    /// How long the nonce of a Digest challenge is good for.
    TMilliSeconds FNonceLifetime = 300'000;
    TCvHTTPServerResponseClass FResponseClass = CvResponseClass<TCvHTTPServerResponse>;

private:
    friend class TCvHTTPServerResponseThread;

    void Activate();
    void Deactivate();

    bool PrepareResponse(TCvHTTPServerRequest& request, TCvHTTPServerResponse& response);
    void CallHandler(const TCvHTTPServerOnResponse& handler, TCvHTTPServerRequest& request,
                     TCvHTTPServerResponse& response);

    void DoAuthenticate(std::string_view authorization, TCvHTTPServerRequest& request);
    void AuthenticateBasic(std::string_view credentials, TCvHTTPServerRequest& request);
    void AuthenticateDigest(std::string_view parameters, TCvHTTPServerRequest& request);
    std::string CreateChallenge(TCvHTTPAuthentication type, const TCvHTTPServerRequest& request);

    void ParseSSI(TCvHTTPServerResponse& response);

    TCvHTTPServerOnResponse FOnResponse;
    TCvHTTPServerOnResponseRaw FOnResponseRaw;
    std::atomic<bool> FActive = false;
    /// The class of the object as it was when it was last activated.
    const std::type_info* FActiveClass = nullptr;
    std::atomic<bool> FAcceptRequests = true;
    std::unique_ptr<TCvAuthMonitor> FAuthMonitor;
    std::unique_ptr<TNonceStore> FNonces;
    std::unique_ptr<TCvHTTPServerListenThread> FListenThread;
};

/// The server for use as it is, with its bindings and version as stored properties.
class TCvHTTPServer : public TCvCustomHTTPServer {
public:
    using TCvCustomHTTPServer::TCvCustomHTTPServer;
    ~TCvHTTPServer() override;

    static void Describe(TCvTypeBuilder<TCvHTTPServer, TCvCustomHTTPServer>& type);
};

}  // namespace corvane
