#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "ipc/uCvAppServer/QueryParams.h"
#include "ipc/uCvAppServer/Server.h"
#include "ipc/uCvAppServer/internal/Route.h"

namespace corvane {

inline constexpr std::string_view cJSONPContentType = "application/javascript";
inline constexpr std::string_view cXMLContentType = "text/xml";
inline constexpr std::string_view cSOAPEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

/// Whether the text is JavaScript identifiers joined by dots, and so safe to call in a script.
bool IsCallbackName(std::string_view name);

/// Takes one request to its endpoint, and makes a reply of what that raises.
class TDispatcher {
public:
    TDispatcher(TCvAppServer& server, TCvHTTPServerRequest& request, TCvHTTPServerResponse& response)
        : FServer(server),
          FRequest(request),
          FResponse(response),
          FRoute(request.UrlData.FilePath, server.GetServiceRootPath()) {}

    void HTTPServerResponse();

private:
    // Dispatcher.cpp
    void NameThread() const;
    void AddCommonHeaders();
    void AllowMethods(std::string_view methods);
    void AnswerPreflight();
    void Dispatch();
    void EstablishSession();
    std::shared_ptr<TCvAppServerSession> FindSession() const;
    void CallEndpoint();
    void HTTPServerHTMLResponse();
    void AnswerPolicyFile();
    void SetText(std::string text);
    void SetStream(std::shared_ptr<TStream> stream);
    static std::string MissingModuleText(std::string_view moduleName);
    /// Raises ECvHTTPNotFound.
    static TCvModuleLease<> RequireModule(std::string_view moduleName);

    // ErrorReply.cpp
    void AnswerError(const std::exception& error);
    void LogError(const std::exception& error, bool isHTTPError) const;
    std::string ErrorBody(const std::exception& error) const;
    std::string ErrorCallback() const;

    // JSONEndpoints.cpp
    void HTTPServerJSONResponse();
    void HTTPServerRESTResponse();
    /// An empty `callback` means plain JSON.
    void HTTPServerJSONResponse_Event(std::string_view callback);
    void Advise(std::string_view moduleName);
    void CallJSONMethod(TCvAppServerCustomModule& module, std::string_view callback);
    std::string JSONPCallback() const;
    TMilliSeconds PollTimeOut() const;

    // SOAPEndpoint.cpp
    void HTTPServerSOAPResponse();
    void AnswerWSDL(std::string_view moduleName);
    void CallSOAPMethod(std::string_view moduleName);
    std::string ExecuteSOAPMethod(TCvAppServerCustomModule& module, std::string_view methodName);

    TCvAppServer& FServer;
    TCvHTTPServerRequest& FRequest;
    TCvHTTPServerResponse& FResponse;
    const TRoute FRoute;
    TCvAppServerQueryParams FQueryParams;
};

}  // namespace corvane
