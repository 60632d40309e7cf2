#pragma once

#include "ipc/uCvAppServer/QueryParams.h"
#include "ipc/uCvAppServer/Server.h"
#include "ipc/uCvAppServer/internal/Route.h"

namespace corvane {

/// Takes one request to its endpoint: names the thread, logs the request and its reply, adds the headers of every
/// reply, answers the CORS pre-flight, finds the session, and makes a reply of what the endpoint raises.
class TDispatcher {
public:
    TDispatcher(TCvAppServer& server, TCvHTTPServerRequest& request, TCvHTTPServerResponse& response)
        : FServer(server),
          FRequest(request),
          FResponse(response),
          FRoute(request.UrlData.FilePath, server.GetServiceRootPath()) {}

    void HTTPServerResponse();

private:
    void NameThread() const;
    void AddCommonHeaders();
    void AnswerPreflight();
    void Dispatch();

    TCvAppServer& FServer;
    TCvHTTPServerRequest& FRequest;
    TCvHTTPServerResponse& FResponse;
    const TRoute FRoute;
    TCvAppServerQueryParams FQueryParams;
};

}  // namespace corvane
