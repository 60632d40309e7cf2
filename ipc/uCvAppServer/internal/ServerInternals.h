#pragma once

#include "ipc/uCvAppServer/Server.h"

namespace corvane {

/// What the library's own parts reach of a server, and its users do not: the session manager's lease, session cookies
/// and log-ons, the permission check, the request loggers, the built-in module and the static content. The server's
/// header says what each does.
class TCvAppServerInternals {
public:
    explicit TCvAppServerInternals(TCvAppServer& server) : FServer(server) {}

    TCvModuleLease<TCvAppServerSessionManager> LeaseSessionManager() const { return FServer.LeaseSessionManager(); }
    static TCvModuleLease<TCvAppServerSessionManager> LeaseCurrentSessionManager() {
        return TCvAppServer::LeaseCurrentSessionManager();
    }
    void AddSessionCookie(const TCvHTTPServerRequest& request, TCvHTTPServerResponse& response,
                          std::string_view sessionId) const {
        FServer.AddSessionCookie(request, response, sessionId);
    }
    void ReportSessionLogon(const TCvAppServerSession& session) const { FServer.ReportSessionLogon(session); }
    void DoCheckPermission(TCvAppServerRequestEntry requestEntry, TCvAppServerPermission permission,
                           TCvHTTPServerRequest& request, TCvHTTPServerResponse* response) const {
        FServer.DoCheckPermission(requestEntry, permission, request, response);
    }

    TCvLogger& GetRequestLogger() const { return *FServer.FReqLogger; }
    TCvLogger& GetResponseLogger() const { return *FServer.FResLogger; }
    /// Publishes the server's own methods, and stands for all modules where a request names none.
    TCvAppServerCustomModule& GetAppServerModule() const { return FServer.FAppServerModule; }
    /// Serves the files below `WebServerRootDir` and from the resource archives.
    TCvAppServerStaticContent& GetStaticContent() const { return FServer.FStaticContent; }

private:
    TCvAppServer& FServer;
};

}  // namespace corvane
