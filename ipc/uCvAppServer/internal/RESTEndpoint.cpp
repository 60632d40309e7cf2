// Calls by HTTP verb on a resource: "GET rest/Orders/Order/12" calls GetOrder.

#include "ipc/uCvAppServer/internal/Endpoint.h"

namespace corvane {
namespace {

THTTP_VERB RESTVerbOf(const TCvHTTPServerRequest& request) {
    std::string_view name;
    for (const std::string_view header : {"X-HTTP-Method", "X-HTTP-Method-Override", "X-METHOD-OVERRIDE"})
        if (name.empty())
            name = request.GetUnknownHeaderValue(header);
    if (name == "PUT")
        return HttpVerbPUT;
    if (name == "PATCH")
        return HttpVerbPROPPATCH;
    return name == "DELETE" ? HttpVerbDELETE : request.HttpVerb;
}

}  // namespace

void RespondREST(const TEndpointCall& call) {
    const TRoute& route = call.Route;
    if (route.Tail.empty())
        throw ECvHTTPException("The module and/or methodname are missing!", 400);
    const THTTP_VERB verb = RESTVerbOf(call.Request);
    if (verb == HttpVerbGET && route.Module == "SessionManager" && route.Method == "Event")
        return RespondEventPoll(call, {});

    const TCvModuleLease<> module = route.HasModule ? call.RequireModule(route.Module) : call.BuiltInModule();
    std::string mimeType = call.Response.ContentType;
    std::shared_ptr<TStream> result = module->ExecuteRESTMethod(call.Server, call.Request, verb, route.Method,
                                                                call.QueryParams, route.Arguments, mimeType);
    call.Response.ContentType = std::move(mimeType);
    if (result)
        call.SetStream(std::move(result));
    else
        call.SetText({});
}

}  // namespace corvane
