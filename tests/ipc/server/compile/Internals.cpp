// What only the library's own parts may call of a server is out of its users' reach.

#include "ipc/uCvAppServer.h"

using namespace corvane;

void Use(TCvAppServer& server, TCvHTTPServerRequest& request, const TCvAppServerSession& session) {
#if defined(CheckPermission)
    server.DoCheckPermission(reqJSON, permOK, request, nullptr);
#elif defined(ReportLogon)
    server.ReportSessionLogon(session);
#elif defined(LeaseManager)
    (void)server.LeaseSessionManager();
#else
    // What a user may call compiles.
    (void)server.GetLogger();
    (void)server.GetSessionManager();
    (void)request;
    (void)session;
#endif
}
