// JSON and JSONP: calls of module methods, and subscriptions to their events.

#include "ipc/uCvAppServer/Session.h"
#include "ipc/uCvAppServer/internal/Endpoint.h"
#include "ipc/uCvAppServer/internal/ServerInternals.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr std::string_view cSessionManagerName = "SessionManager";

std::string JSONPCallback(const TEndpointCall& call) {
    std::string callback;
    for (const std::string_view parameter : {"success", "callback", "error"}) {
        const std::string name = call.QueryParams.ValueOfField(parameter);
        if (!name.empty() && !IsCallbackName(name))
            throw ECvHTTPException(Concat("The \"", parameter, "\" parameter is not the name of a function!"), 400);
        if (callback.empty() && parameter != "error")
            callback = name;
    }
    if (callback.empty())
        throw ECvHTTPInvalidArgument(
            R"(A "success" parameter with the name of the callback method is required for JSONP calls!)");
    return callback;
}

void Advise(const TEndpointCall& call, std::string_view moduleName) {
    TCvAppServerInternals(call.Server)
        .DoCheckPermission(reqJSON, Session() ? permOK : permUnauthorized, call.Request, &call.Response);
    TCvAppServerSession* session = Session();
    if (!session)
        throw ECvHTTPException(Concat("The RegisterEvents requires a valid session (module ", moduleName, ")!!"), 401);

    const TCvJSONValue* events = call.QueryParams.FindMember("events");
    if (!events)
        return session->ClearEvents();
    if (events->GetKind() != jkArray)
        throw ECvHTTPException(R"(The "events" parameter must be a JSON array!)", 400);
    const std::string callBack = call.QueryParams.ValueOfField("eventCallBack");
    for (const TCvJSONValue& event : *events) {
        const TCvJSONValue* all = event.FindMember("all");
        session->Advise(moduleName, event.ValueOf("event"), !all || all->AsBoolean(),
                        GetDataSerializationFormat(event.ValueOf("format")), callBack);
    }
}

void CallMethod(const TEndpointCall& call, TCvAppServerCustomModule& module, std::string_view callback) {
    std::string mimeType = call.Response.ContentType;
    std::shared_ptr<TStream> result = module.ExecuteJSONMethod(call.Server, call.Request, call.Route.Method,
                                                               call.QueryParams, call.Route.Arguments, mimeType);
    if (!callback.empty()) {
        const auto* text = dynamic_cast<const TCvStringStream*>(result.get());
        const std::string value = text ? text->GetDataString() : result ? result->ReadAll() : std::string();
        call.SetText(Padded(callback, Concat(R"({"success": true, "value": )", value.empty() ? "{}" : value, "}")));
        return;
    }
    call.Response.ContentType = std::move(mimeType);
    if (!result || (result->GetSize() == 0 && ContainsText(call.Response.ContentType, "json")))
        call.SetText("{}");
    else
        call.SetStream(std::move(result));
}

}  // namespace

void RespondJSON(const TEndpointCall& call) {
    const TRoute& route = call.Route;
    const std::string callback = call.Response.ContentType == cJSONPContentType ? JSONPCallback(call) : std::string();
    const bool hasSessions = call.Server.GetSessionManager() != nullptr;
    const bool isPoll = route.Method == "GetEvent";
    if (isPoll && hasSessions)
        return RespondEventPoll(call, callback);

    const bool anyModule = route.Module == "*";
    const TCvModuleLease<> module =
        isPoll || anyModule || !route.HasModule ? call.BuiltInModule() : call.RequireModule(route.Module);
    if (route.Method == "Advise" && hasSessions && module->GetModuleName() != cSessionManagerName) {
        Advise(call, anyModule ? route.Module : module->GetModuleName());
        call.SetText(Padded(callback, R"({"success": true, "timeOut": false})"));
    } else {
        CallMethod(call, *module, callback);
    }
}

}  // namespace corvane
