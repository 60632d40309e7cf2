#pragma once

// What the endpoints share: the request on its route, the reply that they fill in, and a few helpers. Each endpoint
// has a source of its own; the dispatcher picks one by the first segment of the route.

#include <memory>
#include <string>
#include <string_view>

#include "ipc/uCvAppServer/QueryParams.h"
#include "ipc/uCvAppServer/Registry.h"
#include "ipc/uCvAppServer/Server.h"
#include "ipc/uCvAppServer/internal/Route.h"

namespace corvane {

inline constexpr std::string_view cJSONPContentType = "application/javascript";
inline constexpr std::string_view cXMLContentType = "text/xml";
inline constexpr std::string_view cSOAPEnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";

/// One request, as every endpoint sees it. It lives on the worker's stack for the request.
struct TEndpointCall {
    TCvAppServer& Server;
    TCvHTTPServerRequest& Request;
    TCvHTTPServerResponse& Response;
    const TRoute& Route;
    const TCvAppServerQueryParams& QueryParams;

    void SetText(std::string text) const;
    void SetStream(std::shared_ptr<TStream> stream) const;
    /// The registered module of that name; raises ECvHTTPNotFound when there is none.
    static TCvModuleLease<> RequireModule(std::string_view moduleName);
    static std::string MissingModuleText(std::string_view moduleName);
    /// The server's built-in module.
    TCvModuleLease<> BuiltInModule() const;
};

/// Whether the text is JavaScript identifiers joined by dots, and so safe to call in a script.
bool IsCallbackName(std::string_view name);
/// The JSON as a JSONP call of the callback; the JSON itself when there is no callback.
std::string Padded(std::string_view callback, std::string json);

// The endpoints. Each fills in the reply, or raises what the dispatcher turns into an error reply.

/// JSON and JSONP calls, subscriptions, and the event poll that is asked for as "GetEvent".
void RespondJSON(const TEndpointCall& call);
/// The long poll; an empty callback means plain JSON.
void RespondEventPoll(const TEndpointCall& call, std::string_view callback);
/// Calls by HTTP verb on a resource.
void RespondREST(const TEndpointCall& call);
/// SOAP calls, WSDL documents and the schemas that modules carry.
void RespondSOAP(const TEndpointCall& call);
/// Files below the web root and from resource archives.
void RespondFile(const TEndpointCall& call);
/// The two cross-domain policy files; raises for any other document.
void RespondPolicyFile(const TEndpointCall& call);

}  // namespace corvane
