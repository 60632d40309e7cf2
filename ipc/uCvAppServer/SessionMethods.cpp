// The session manager as a module: what clients call.

#include <limits>

#include "ipc/uCvAppServer/Server.h"
#include "ipc/uCvAppServer/SessionHeader.h"
#include "ipc/uCvAppServer/SessionManager.h"
#include "ipc/uCvAppServer/internal/Documentation.h"
#include "ipc/uCvAppServer/internal/Secrets.h"
#include "ipc/uCvAppServer/internal/ServerInternals.h"
#include "ipc/uCvAppServer/internal/ThreadSession.h"
#include "platform/common/Logging.h"

namespace corvane {
namespace {

constexpr const char* cInvalidCredentials = "Invalid username and or password!";
constexpr const char* cNoSuchSession = "The specified session does not (or no longer) exist(s)!";
constexpr std::string_view cDeletedCookie = "deleted; Path=/; Expires=Thu, 01 Jan 1970 00:00:01 GMT";

/// Whether the current server looks up the sessions of its requests in this manager.
bool IsLinked(const TCvAppServerSessionManager& manager) {
    const TCvAppServer* server = CurrentAppServer();
    return server && server->GetSessionManager() == &manager;
}

/// A refusal for want of a session, which says why when no request can have one.
std::string NoSessionText(std::string_view text) {
    const TCvAppServer* server = CurrentAppServer();
    if (server && server->GetSessionManager())
        return std::string(text);
    return Concat(text, " No session manager is linked to the application server, so no request has a session:"
                        " call SetSessionManager.");
}

TCvAppServerSession& RequireSession() {
    if (!Session())
        throw ECvHTTPNotFound(NoSessionText(cNoSuchSession), 404);
    return *Session();
}

void RequireAdministrator() {
    if (!Session() || !CvSameText(Session()->GetRoleName(), "administrator"))
        throw ECvHTTPForbidden("Forbidden", 403);
}

bool HasHttpLogin(const TCvHTTPServerRequest* request) {
    return request && (request->AuthenticationType == authBasic || request->AuthenticationType == authDigest);
}

/// The role of the user, if the credentials are good.
std::optional<std::string> CheckCredentials(const std::string& userName, const std::string& password) {
    const TCvHTTPServerRequest* request = HTTPRequest();
    const bool hadHttpLogin = HasHttpLogin(request);
    if (hadHttpLogin && request->LogonName == userName)
        return request->RoleName;
    std::string roleName;
    TCvAppServer* server = CurrentAppServer();
    if (!server || !server->Authenticate(userName, password, roleName) ||
        (request && request->AuthenticationType == authNone))
        return std::nullopt;
    if (hadHttpLogin)
        HTTPResponse()->WwwAuthenticate.clear();
    return roleName;
}

void DeleteSessionCookie() {
    if (const TCvAppServer* server = CurrentAppServer(); server && server->UseSessionCookies && HTTPResponse())
        HTTPResponse()->AddCookie(cSessionIdName, cDeletedCookie);
}

TCvAppServerSessionInfo InfoOf(const TCvAppServerSession& session) {
    return {session.GetSessionHash(), session.GetDomainName(), session.GetLogonName(),
            session.GetCreatedOn(),   session.GetLastCall(),   session.GetTempSession()};
}

void LogSearch(TCvLogger& logger, std::span<const std::shared_ptr<TCvAppServerSession>> sessions,
               const TCvAppServerSession* match) {
    for (size_t i = sessions.size(); i-- > 0;) {
        const TCvAppServerSession& session = *sessions[i];
        logger.Debug("{}: Session {}; Username: {}; Id: {}", &session == match ? "Match" : "No Match", i,
                     session.GetLogonName(), session.GetSessionHash());
        if (&session == match)
            return;
    }
    logger.Debug("The session does NOT (or no longer) exist!");
}

}  // namespace

std::string TCvAppServerSessionManager::Authenticate(const std::string& userName, const std::string& passWord) {
    const TCvLogScope scope(&FLogger, "Authenticate({})", userName);
    const std::optional<std::string> roleName = CheckCredentials(userName, passWord);
    if (!roleName) {
        FLogger.Log(llError, cInvalidCredentials);
        throw ECvHTTPForbidden(cInvalidCredentials, 404);
    }
    if (!IsLinked(*this))
        FLogger.Warning("The session manager {} is not linked to the application server, so no request will find the "
                        "session that it opens for {}: call SetSessionManager.",
                        GetModuleName(), userName);
    const TSessionPtr session = CreateSession(userName, *roleName, false);
    std::string sessionId = session->GetSessionId();
    if (HTTPResponse() && CurrentAppServer())
        TCvAppServerInternals(*CurrentAppServer()).AddSessionCookie(*HTTPRequest(), *HTTPResponse(), sessionId);
    FLogger.Debug("Authenticated; SessionId={}", session->GetSessionHash());
    return sessionId;
}

void TCvAppServerSessionManager::KeepSessionAlive() {
    RequireSession().ResetSessionTimer();
}

std::string TCvAppServerSessionManager::NewSession() {
    const TCvLogScope scope(&FLogger, "NewSession");
    const TCvHTTPServerRequest* request = HTTPRequest();
    if (!request || request->LogonName.empty())
        throw ECvHTTPNotFound(cInvalidCredentials, 404);
    const bool succeedsTemporary = Session() && Session()->GetTempSession() && HasHttpLogin(request);
    const std::string httpAuthSessionId = succeedsTemporary ? Session()->GetHttpAuthSessionId() : std::string();
    const TSessionPtr session = CreateSession(request->LogonName, request->RoleName, false);
    if (succeedsTemporary)
        session->SetHttpAuthSessionId(httpAuthSessionId);
    return session->GetSessionId();
}

void TCvAppServerSessionManager::CloseSession() {
    const TCvLogScope scope(&FLogger, "CloseSession");
    const TCvAppServerSession* session = Session();
    if (!session)
        return;
    FLogger.Debug("Closing session {} for user {}", session->GetSessionHash(), session->GetLogonName());
    CloseSessionByName(session->GetLogonName(), session->GetSessionId());
    DeleteSessionCookie();
}

void TCvAppServerSessionManager::Logoff() {
    if (!Session())
        return;
    const TCvLogScope scope(&FLogger, "Logoff");
    const std::string logonName = Session()->GetLogonName();
    const auto ofThisUser = [&](const auto& session) { return session.GetLogonName() == logonName; };
    for (const TSessionPtr& session : Select("SessionManager.DropSession", ofThisUser)) {
        FLogger.Debug("Closing session \"{}\" for user {}", session->GetSessionHash(), logonName);
        session->Close();
    }

    DeleteSessionCookie();
    const TCvHTTPServerRequest* request = HTTPRequest();
    if (request && !request->AuthTokenId.empty())
        HTTPResponse()->AddCookie(request->AuthTokenName, cDeletedCookie);
    if (HasHttpLogin(request))
        throw ECvHTTPLogoff(request->AuthenticationType, "401 Unauthorized.", 401);
}

bool TCvAppServerSessionManager::SessionExists(const std::string& userName, const std::string& sessionId,
                                               bool clearEventQueue) {
    const bool logged = FLogger.IsEnabled(llDebug);
    const TCvLogScope scope(&FLogger, "SessionExists({}, {})", userName, logged ? HashSessionId(sessionId) : "");
    if (sessionId.starts_with('!'))
        return false;
    const auto lock = Locked("SessionManager.SessionExists", INFINITE);
    TSessionPtr session = Lookup(userName, sessionId);
    if (session && session->GetLogonName() != userName)
        session = nullptr;
    if (logged)
        LogSearch(FLogger, FSessions, session.get());
    if (session && clearEventQueue)
        session->ClearWaitQueue();
    return session != nullptr;
}

void TCvAppServerSessionManager::Advise(const std::string& moduleName, const std::string& eventName, bool queue,
                                        const std::string& eventFormat, const std::string& eventCallBack) {
    RequireSession().Advise(moduleName, eventName, queue, GetDataSerializationFormat(eventFormat), eventCallBack);
}

void TCvAppServerSessionManager::Unadvise(const std::string& moduleName, const std::string& eventName) {
    RequireSession().Unadvise(moduleName, eventName);
}

TCvAppServerEventData TCvAppServerSessionManager::GetEvent(int) {
    throw Exception("Please use the JSON GetEvent entry!");
}

void TCvAppServerSessionManager::SetSessionTimeOut(int timeOut) {
    RequireSession().SetSessionTimeOut(std::max(timeOut, 1));
}

void TCvAppServerSessionManager::SetSessionUserName(const std::string& userName) {
    RequireSession().SetUserAlias(userName);
}

TCvAppServerSessionInfo TCvAppServerSessionManager::GetCurrentSession() {
    if (!Session())
        throw ECvHTTPForbidden(NoSessionText("There is no active session!"), 403);
    return InfoOf(*Session());
}

TCvAppServerSessionInfos TCvAppServerSessionManager::GetSessions() {
    RequireAdministrator();
    const auto isShown = [](const auto& session) {
        return session.GetSessionTimeOut() != std::numeric_limits<int>::max();
    };
    TCvAppServerSessionInfos infos;
    for (const TSessionPtr& session : Select("SessionManager.GetSessions", isShown))
        infos.push_back(InfoOf(*session));
    return infos;
}

void TCvAppServerSessionManager::DropSession(const std::string& sessionHash) {
    RequireAdministrator();
    const TSessions found = Select("SessionManager.DropSession",
                                   [&](const auto& session) { return session.GetSessionHash() == sessionHash; });
    if (found.empty())
        return;
    found.front()->SetSessionTimeOut(1);
    found.front()->Close();
}

void TCvAppServerSessionInfo::Describe(TCvTypeBuilder<TCvAppServerSessionInfo>& type) {
    using Self = TCvAppServerSessionInfo;
    type.Unit(cAppServerUnit);
    type.Field("SessionHash", &Self::SessionHash);
    type.Field("Domain", &Self::Domain);
    type.Field("UserName", &Self::UserName);
    type.Field("CreatedOn", &Self::CreatedOn);
    type.Field("LastCall", &Self::LastCall);
    type.Field("Temporary", &Self::Temporary);
}

void TCvAppServerEventData::Describe(TCvTypeBuilder<TCvAppServerEventData>& type) {
    using Self = TCvAppServerEventData;
    type.Unit(cAppServerUnit);
    type.Field("Success", &Self::Success);
    type.Field("TimeOut", &Self::TimeOut);
    type.Field("ModuleName", &Self::ModuleName);
    type.Field("EventName", &Self::EventName);
    type.Field("Value", &Self::Value);
}

void TCvAppServerSessionManager::Describe(TCvTypeBuilder<TCvAppServerSessionManager, TCvAppServerCustomModule>& type) {
    using Self = TCvAppServerSessionManager;
    using Doc = CvDocumentation;
    const CvInvokableMethod anonymous(invAnonymous, false);
    const CvInvokableMethod sessionOptional(false);
    // Where a method reads the caller's session, the WSDL offers the header that names it.
    const CvSOAPHeader readsSession(TypeOf<TCvAppServerSessionHeader>());
    const Doc userName("Argument:userName", "A valid username");
    const Doc moduleName("Argument:moduleName", "The name of a module");

    type.Unit(cAppServerUnit).With(Summary("Use the SessionManager for Authentication and Sessionmanagement."));
    type.Published("Authenticate", &Self::Authenticate, "userName", "passWord")
        .With(anonymous, Summary("Authenticate to get a SessionId."),
              Doc("Description",
                  "The application server offers support for both Transport Level Authentication (Basic & Digest) and "
                  "message based authentication.\r\n"
                  "The \"Authenticate()\" method can be used for message based authentication."),
              userName, Doc("Argument:passWord", "A valid password"), Doc("404", cInvalidCredentials),
              Doc("Result", "A SessionId which can be used in all the methods which require a valid session."));
    type.Published("KeepSessionAlive", &Self::KeepSessionAlive)
        .With(sessionOptional, readsSession, Summary("Reset the sessiontimer."),
              Doc("Description",
                  "A session will expire automatically after 5 minutes of inactivity.\r\n"
                  "To prevent this from happening it's possible to call the KeepSessionAlive within this 5 minutes to "
                  "reset the timer.\r\n"
                  "Please note that this is NOT necessary when the event mechanism (Advise/GetEvent/Unadvise) is "
                  "used!\r\n"
                  "The call to GetEvent will also reset the session timer."),
              Doc("Exception:404", cNoSuchSession));
    type.Published("NewSession", &Self::NewSession)
        .With(sessionOptional, readsSession, Summary("Create a new session."));
    type.Published("CloseSession", &Self::CloseSession)
        .With(sessionOptional, readsSession, Summary("Close the active session."));
    type.Published("Logoff", &Self::Logoff)
        .With(sessionOptional, readsSession, Summary("Close all active sessions and logoff."),
              Doc("Description",
                  "This method is only needed when using Basic and/or Digest (Transport Level) authentication.\r\n"
                  "This method will return a 401 to force a browser to clear the cached credentials."));
    type.Published("SessionExists", &Self::SessionExists, "userName", "sessionId", "clearEventQueue")
        .With(anonymous, Summary("Check if the given session is still active."), userName,
              Doc("Argument:sessionId", "The sessionId of the session to check"),
              Doc("Argument:clearEventQueue:False", "Terminate all outstanding calls to GetEvent for the session."),
              Doc("Result", "True when the session exists for the given user."));
    DocumentAdvise(
        type.Published("Advise", &Self::Advise, "moduleName", "eventName", "queue", "eventFormat", "eventCallBack")
            .With(sessionOptional, readsSession),
        moduleName);
    DocumentUnadvise(
        type.Published("Unadvise", &Self::Unadvise, "moduleName", "eventName").With(sessionOptional, readsSession),
        moduleName);
    type.Published("GetEvent", &Self::GetEvent, "timeOut")
        .With(CvInvokableMethod({invJSON, invREST}, false),
              Summary("Get an event from the eventqueue using Long-Polling"),
              Doc("Argument:timeOut", "The timeout in milliseconds"));
    type.Published("SetSessionTimeOut", &Self::SetSessionTimeOut, "timeOut")
        .With(sessionOptional, readsSession, Summary("Set the SessionTime value"),
              Doc("Argument:timeOut", "A timeout value in seconds."));
    type.Published("SetSessionUserName", &Self::SetSessionUserName, "userName")
        .With(sessionOptional, readsSession, Summary("Set the username for the session"),
              Doc("Argument:userName", "The username used for the session."));
    type.Published("GetCurrentSession", &Self::GetCurrentSession)
        .With(readsSession, Summary("Get the current session info"));
    type.Published("GetSessions", &Self::GetSessions)
        .With(readsSession, Summary("Get the list of sessions"),
              Doc("Description",
                  "Return a list of all active sessions. Note the instead of SessionId, a hashed SessionId is returned "
                  "(to prevent an admin from taking over a session)."));
    type.Published("DropSession", &Self::DropSession, "sessionHash").With(readsSession, Summary("Drop a sesion"));
}

}  // namespace corvane
