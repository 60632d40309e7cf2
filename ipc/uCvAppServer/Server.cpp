#include "ipc/uCvAppServer/Server.h"

#include <algorithm>

#include "ipc/uCvAppServer/Registry.h"
#include "ipc/uCvAppServer/Session.h"
#include "ipc/uCvAppServer/SessionManager.h"
#include "ipc/uCvAppServer/internal/Dispatcher.h"
#include "ipc/uCvAppServer/internal/Documentation.h"
#include "ipc/uCvAppServer/internal/ThreadSession.h"
#include "network/uCvHTTPServer/Configuration.h"
#include "platform/common/Codings.h"
#include "platform/common/Logging.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Immortal.h"
#include "platform/rtl/ScopeGuard.h"

namespace corvane {
namespace {

/// Oldest first.
TCvThreadSafeObject<std::vector<TCvAppServer*>>& LiveServers() {
    static TImmortal<TCvThreadSafeObject<std::vector<TCvAppServer*>>> servers;
    return *servers;
}

/// The last of those, for reading without a lock.
std::atomic<TCvAppServer*> currentServer = nullptr;

/// A server listens whatever the configuration says, and a client learns only from a failed handshake that an HTTPS
/// binding has no certificate; so the log says so as the server starts.
void ReportMissingCertificates(const TStringList& bindings, TCvLogger& logger) {
    std::vector<TCvURLData> secure;
    for (const std::string& binding : bindings)
        if (TCvURLData url(LowerCase(binding)); url.Scheme == "https")
            secure.push_back(std::move(url));
    if (secure.empty())
        return;
    if (const std::string folder = SettingsPath(""); !DirectoryExists(folder))
        logger.Warning("The configuration folder {} does not exist, so the HTTP service runs on its defaults and no "
                       "HTTPS binding has a certificate: create it, or set CORVANE_CONFIG_DIR to the folder.",
                       folder);
    try {
        TCvHTTPServerConfiguration configuration;
        const TCvHTTPServerSSLList& certificates = configuration.GetSSLList();
        for (const TCvURLData& url : secure)
            if (std::ranges::none_of(certificates, [&](auto& each) { return each.Port == url.Port; }))
                logger.Error("The binding {} has no certificate for port {}, so every client's TLS handshake fails: "
                             "bind one with TCvHTTPServerSSLList::Add.",
                             url.URL, url.Port);
    } catch (const std::exception& error) {
        logger.LogException(error, "The certificate bindings cannot be read");
    }
}

}  // namespace

TCvAppServer* CurrentAppServer() {
    return currentServer;
}

void uCvAppServer::InitThreadVars() {
    ExchangeSession(nullptr);
    TCvAppServerStaticContent::InitThreadVars();
    corvane::InitThreadVars();
}

TCvAppServer::TCvAppServer(TComponent* owner)
    : TCvCustomHTTPServer(owner),
      FReqLogger(&FLogger->GetChild("Request")),
      FResLogger(&FLogger->GetChild("Response")),
      FAppServerModule(this, "AppServer") {
    FResponseClass = CvResponseClass<TCvAppServerResponse>;
    const auto servers = LiveServers().Lock();
    servers->push_back(this);
    currentServer = this;
}

TCvAppServer::~TCvAppServer() {
    TCvAppServer::SetActive(false);
    const auto servers = LiveServers().Lock();
    std::erase(*servers, this);
    currentServer = servers->empty() ? nullptr : servers->back();
}

void TCvAppServer::SetName(std::string_view name) {
    TCvCustomHTTPServer::SetName(name);
    FReqLogger = &FLogger->GetChild("Request");
    FResLogger = &FLogger->GetChild("Response");
}

void TCvAppServer::SetActive(bool active) {
    if (active) {
        TCvCustomHTTPServer::SetActive(true);
        return;
    }
    CheckStillActiveClass();
    StopAcceptingRequests();
    CloseAllSessions();
    TCvCustomHTTPServer::SetActive(false);
    CloseAllSessions();  // those of the log-ons that were still running
    FStaticContent.ClearResources();
}

void TCvAppServer::BeforeListening() {
    FServiceBinding = FBindings[0];
    if (!FServiceBinding.ends_with('/'))
        FServiceBinding += '/';
    const std::string_view hostAndPath = Cut(FServiceBinding, "://").After;
    FServiceRootPath = Concat("/", TURLEncoding::Decode(Cut(hostAndPath, "/").After, false));
    FStaticContent.LoadResources(GetName(), *FLogger);
    ReportMissingCertificates(FBindings, *FLogger);
}

void TCvAppServer::DoOnResponseRaw(TCvHTTPServerResponseThread& responseThread) {
    ClearSession();
    const TScopeGuard clear(ClearSession);
    DoOnResponse(responseThread, [this](auto&, TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        TDispatcher(*this, request, response).HTTPServerResponse();
    });
}

std::unique_ptr<TStream> TCvAppServer::CreateFileStream(std::string_view rootDir, std::string_view fileName) {
    return FStaticContent.CreateFileStream(rootDir, fileName);
}

void TCvAppServer::SetSessionManager(TCvAppServerSessionManager* sessionManager) {
    if (sessionManager)
        FreeNotification(*sessionManager);
    const auto servers = LiveServers().Lock();
    FSessionManager = sessionManager;
    FSessionManagerReference = sessionManager ? TCvModuleReference(*sessionManager) : TCvModuleReference();
}

void TCvAppServer::Notification(TComponent& component, TOperation operation) {
    TCvCustomHTTPServer::Notification(component, operation);
    // The reference has lapsed by itself, and workers may be reading it.
    if (operation == opRemove && &component == FSessionManager)
        FSessionManager = nullptr;
}

TCvModuleLease<TCvAppServerSessionManager> TCvAppServer::LeaseSessionManager() const {
    return FSessionManagerReference.Lease<TCvAppServerSessionManager>();
}

TCvModuleLease<TCvAppServerSessionManager> TCvAppServer::LeaseCurrentSessionManager() {
    const auto servers = LiveServers().Lock();
    return servers->empty() ? nullptr : servers->back()->LeaseSessionManager();
}

void TCvAppServer::CloseAllSessions() {
    try {
        if (const auto manager = LeaseSessionManager())
            manager->CloseSessionByName(CloseAllSessionsMarker, CloseAllSessionsMarker);
    } catch (const std::exception& error) {
        FLogger->LogException(error, "Failed to close the sessions");
    }
}

void TCvAppServer::ReportSessionLogon(const TCvAppServerSession& session) {
    if (OnAuthenticate)
        DoOnAuthenticate(session.GetLogonName(), true);
}

void TCvAppServer::AddSessionCookie(const TCvHTTPServerRequest& request, TCvHTTPServerResponse& response,
                                    std::string_view sessionId) const {
    if (!UseSessionCookies)
        return;
    const bool secure = request.Secure || FSSLModes.Contains(ssmDefaultSSL);
    response.AddCookie(cSessionIdName, Concat(sessionId, secure ? "; Secure; Path=/" : "; Path=/"));
}

TCvAppServerLoadedModules TCvAppServer::GetLoadedModules() const {
    TCvAppServerLoadedModules loaded;
    for (const auto& module : RegisteredModules().LeaseModules())
        loaded.Modules.push_back(module->GetModuleName());
    return loaded;
}

void TCvAppServer::SetLoggerConfig(const std::shared_ptr<const ICvLogConfigurator>& config) {
    FLogger->SetConfig(config);  // reaches its children, too
    for (const auto& module : RegisteredModules().LeaseModules())
        module->SetLoggerConfig(config);
}

void TCvAppServerResponse::AddCookie(std::string_view name, std::string_view value) {
    TCvHTTPServerResponse::AddCookie(name, value);
    if (static_cast<const TCvAppServer&>(FServer).UseSessionCookies && name.starts_with("X-Auth-Token"))
        TCvHTTPServerResponse::AddCookie(cSessionIdName, Concat(value.starts_with("deleted") ? "" : "!", value));
}

void TCvAppServerLoadedModules::Describe(TCvTypeBuilder<TCvAppServerLoadedModules>& type) {
    type.Unit(cAppServerUnit);
    type.Field("Modules", &TCvAppServerLoadedModules::Modules);
}

void TCvAppServer::Describe(TCvTypeBuilder<TCvAppServer, TCvCustomHTTPServer>& type) {
    using Self = TCvAppServer;
    type.Unit(cAppServerUnit).With(Summary("Acess methods of the Application Server."));

    const CvInvokableMethod forUsers({invSOAP, invJSON, invREST}, invAuthenticated, false);
    type.Public("GetTargetNameSpace", &Self::GetTargetNameSpace)
        .With(forUsers, Summary("Target namespace used in SOAP calls."));
    type.Public("GetModuleName", &Self::GetModuleName).With(forUsers, Summary("Modulename of the appservice."));
    type.Public("GetVersion", &Self::GetVersion).With(forUsers, Summary("Version."));
    type.Public("GetLoadedModules", &Self::GetLoadedModules)
        .With(CvInvokableMethod(false), Summary("Get the loaded modules."));

    const auto setting = [&](std::string_view name, auto... accessors) {
        return type.Property(name, accessors...).With(NotInvokable());
    };
    setting("ServerVersion", &Self::GetServerVersion, &Self::SetServerVersion);
    setting("Bindings", &Self::FBindings);
    setting("TargetNameSpace", &Self::FTargetNameSpace);
    setting("ModuleName", &Self::GetModuleName, &Self::SetModuleName);
    setting("ResourceDir", &Self::GetResourceDir, &Self::SetResourceDir);
    setting("WebServerRootDir", &Self::GetWebServerRootDir, &Self::SetWebServerRootDir);
    setting("CacheGeneratedFiles", &Self::GetCacheGeneratedFiles, &Self::SetCacheGeneratedFiles).Default(false);
    setting("Extension", &Self::Extension);
    setting("AppTitle", &Self::AppTitle);
    setting("AppDescription", &Self::AppDescription);
    setting("TermsOfServiceUrl", &Self::TermsOfServiceUrl);
    setting("Contact", &Self::Contact);
    setting("License", &Self::License);
    setting("LicenseUrl", &Self::LicenseUrl);
    setting("SessionManager", &Self::GetSessionManager, &Self::SetSessionManager);
    setting("AuthenticationRealm", &Self::FAuthenticationRealm);
    setting("UseSessionCookies", &Self::UseSessionCookies).Default(false);
}

}  // namespace corvane
