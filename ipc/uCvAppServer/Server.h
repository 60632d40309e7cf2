#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ipc/uCvAppServer/Module.h"
#include "ipc/uCvAppServer/StaticContent.h"
#include "ipc/uCvAppServer/Types.h"
#include "network/uCvHTTPServer.h"
#include "platform/common/System.h"

namespace corvane {

class ICvLogConfigurator;
class TCvAppServerRtti;
class TCvAppServerSession;
class TCvAppServerSessionManager;

using TCvAppServerOnException = std::function<void(const std::exception& error, TCvHTTPServerResponse& response)>;
using TCvAppServerOnCheckPermission =
    std::function<void(TCvAppServer& sender, TCvAppServerRequestEntry requestEntry, TCvHTTPServerRequest& request,
                       TCvAppServerPermission& permission)>;
/// Returns nothing to leave the request without credentials.
using TCvAppServerOnGetDefaultCredentials = std::function<std::optional<TCvCredentials>(
    TCvCustomHTTPServer& sender, TCvAppServerRequestEntry requestEntry, TCvHTTPServerRequest& request)>;

struct TCvAppServerLoadedModules {
    std::vector<std::string> Modules;

    static void Describe(TCvTypeBuilder<TCvAppServerLoadedModules>& type);
};

/// Serves the registered modules below the path of its first binding. A process is meant to have one.
///
/// Assign handlers and settings while it is inactive. The destructor of a derived class must begin with
/// `SetActive(false)`.
class TCvAppServer : public TCvCustomHTTPServer {
public:
    explicit TCvAppServer(TComponent* owner = nullptr);
    ~TCvAppServer() override;

    void SetName(std::string_view name) override;
    /// Deactivation closes all sessions.
    void SetActive(bool active) override;

    /// Of SOAP messages and descriptions.
    const std::string& GetTargetNameSpace() const { return FTargetNameSpace; }
    void SetTargetNameSpace(std::string_view nameSpace) { FTargetNameSpace = nameSpace; }
    /// Of the built-in module.
    const TComponentName& GetModuleName() const { return FAppServerModule.GetModuleName(); }
    void SetModuleName(std::string_view name) { FAppServerModule.SetModuleName(name); }
    /// The first binding and its path, both with a final slash; empty before the first activation.
    const std::string& GetServiceBinding() const { return FServiceBinding; }
    const std::string& GetServiceRootPath() const { return FServiceRootPath; }

    /// Without one there are no sessions. It is not owned, and may end before the server does.
    TCvAppServerSessionManager* GetSessionManager() const { return FSessionManager; }
    void SetSessionManager(TCvAppServerSessionManager* sessionManager);

    /// Its own; its children "Request" and "Response" log each request and its reply. Nothing is written anywhere
    /// until the log has an appender: `TCvLogger::Root().AddAppender(std::make_shared<TCvConsoleAppender>())`.
    TCvLogger& GetLogger() const { return *FLogger; }

    /// These are described at TCvAppServerStaticContent.
    const std::string& GetWebServerRootDir() const { return FStaticContent.GetWebServerRootDir(); }
    void SetWebServerRootDir(std::string_view folder) { FStaticContent.SetWebServerRootDir(folder); }
    const std::string& GetResourceDir() const { return FStaticContent.GetResourceDir(); }
    void SetResourceDir(std::string_view folder) { FStaticContent.SetResourceDir(folder); }
    bool GetCacheGeneratedFiles() const { return FStaticContent.GetCacheGeneratedFiles(); }
    void SetCacheGeneratedFiles(bool cache) { FStaticContent.SetCacheGeneratedFiles(cache); }
    static std::string GetFileMimeType(std::string_view fileName) {
        return TCvAppServerStaticContent::GetFileMimeType(fileName);
    }

    TCvFileVersionInfo GetVersion() const { return CvFileVersionInfo(); }
    TCvAppServerLoadedModules GetLoadedModules() const;
    /// The description of one module, or of all for an empty name. Using it needs ipc/uCvAppServerRtti.h.
    std::unique_ptr<TCvAppServerRtti> GetRtti(std::string_view moduleName = {});

    /// Configures the loggers of the server and of all registered modules.
    void SetLoggerConfig(const std::shared_ptr<const ICvLogConfigurator>& config);

    /// Checks a password against what `OnGetStoredPassword` gives: the server's own hash, or the password's SHA-1 in
    /// upper-case hexadecimal digits. Success makes the user that of the calling thread's request. Raises
    /// ECvHTTPException with 429 after too many failures.
    virtual bool Authenticate(std::string_view userName, std::string_view password, std::string& roleName);

    /// Ends the address of each module in the WSDL of all modules.
    std::string Extension = ".asmx";
    /// Whether session ids are also sent as the cookie "X-Session-Id".
    bool UseSessionCookies = false;

    /// For the Swagger documents.
    std::string AppTitle;
    std::string AppDescription;
    std::string TermsOfServiceUrl;
    std::string Contact;
    std::string License;
    std::string LicenseUrl;

    /// Sees every request first. Any status but 200 makes the reply final.
    TCvHTTPServerOnResponse OnPrepareResponse;
    /// May change the reply that has been made of an exception.
    TCvAppServerOnException OnException;
    /// Has the last word on every permission.
    TCvAppServerOnCheckPermission OnCheckPermission;
    /// Asked for a request that needs credentials and has no Authorization header.
    TCvAppServerOnGetDefaultCredentials OnGetDefaultCredentials;

    static void Describe(TCvTypeBuilder<TCvAppServer, TCvCustomHTTPServer>& type);

protected:
    void Notification(TComponent& component, TOperation operation) override;
    void BeforeListening() override;
    void DoOnResponseRaw(TCvHTTPServerResponseThread& responseThread) override;
    std::unique_ptr<TStream> CreateFileStream(std::string_view rootDir, std::string_view fileName) override;

private:
    // The library's own parts reach these through TCvAppServerInternals.
    friend class TCvAppServerInternals;

    /// The session manager, kept from ending while the lease lives; null when there is none. Thread-safe.
    TCvModuleLease<TCvAppServerSessionManager> LeaseSessionManager() const;
    /// That of `CurrentAppServer()`, even while that server is ending.
    static TCvModuleLease<TCvAppServerSessionManager> LeaseCurrentSessionManager();
    /// With `UseSessionCookies`, sends the session id to the client as the cookie "X-Session-Id", secure where the
    /// request or the server's bindings are.
    void AddSessionCookie(const TCvHTTPServerRequest& request, TCvHTTPServerResponse& response,
                          std::string_view sessionId) const;
    /// Tells `OnAuthenticate`, if it is assigned, that the calling thread's request acts for the session's user.
    void ReportSessionLogon(const TCvAppServerSession& session);
    /// Raises unless the request may proceed. With a response, its status and the kind of request decide instead of
    /// `permission`; then `OnGetDefaultCredentials` and `OnCheckPermission` have their say.
    void DoCheckPermission(TCvAppServerRequestEntry requestEntry, TCvAppServerPermission permission,
                           TCvHTTPServerRequest& request, TCvHTTPServerResponse* response);

    void CloseAllSessions();
    bool TryDefaultCredentials(TCvAppServerRequestEntry requestEntry, TCvHTTPServerRequest& request);

    TCvLogger* FReqLogger;
    TCvLogger* FResLogger;
    std::string FTargetNameSpace = "http://tempuri.org/";
    std::string FServiceBinding;
    std::string FServiceRootPath;
    std::atomic<TCvAppServerSessionManager*> FSessionManager = nullptr;
    TCvModuleReference FSessionManagerReference;
    TCvAppServerStaticContent FStaticContent{FFileSystemLock};
    TCvAppServerCustomModule FAppServerModule;
};

/// With `UseSessionCookies`, repeats each "X-Auth-Token" cookie as an "X-Session-Id" cookie.
class TCvAppServerResponse : public TCvHTTPServerResponse {
public:
    /// The server is a TCvAppServer.
    using TCvHTTPServerResponse::TCvHTTPServerResponse;

    void AddCookie(std::string_view name, std::string_view value) override;
};

/// The newest server that is alive; null when there is none.
TCvAppServer* CurrentAppServer();

namespace uCvAppServer {

/// Makes the calling thread forget its session, request and reply, and the archive that it last served from.
void InitThreadVars();

}  // namespace uCvAppServer
}  // namespace corvane
