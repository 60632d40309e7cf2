// The endpoints that speak JSON: calls, JSONP, REST, subscriptions and the event poll.

#include <fmt/core.h>

#include "ipc/uCvAppServer/Session.h"
#include "ipc/uCvAppServer/internal/Dispatcher.h"
#include "platform/common/Logging.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/xml/Values.h"

namespace corvane {
namespace {

constexpr int cDefaultPollTimeOut = 30'000;
constexpr std::string_view cSessionManagerName = "SessionManager";

/// The JSON itself when there is no callback.
std::string Padded(std::string_view callback, std::string json) {
    return callback.empty() ? std::move(json) : Concat(callback, "(", json, ");");
}

std::string PollReply(bool success, bool timedOut, const TCvAppServerSessionEvent& event) {
    std::string reply = fmt::format(R"({{"success": {}, "timeOut": {}, "moduleName": "{}", "eventName": "{}")", success,
                                    timedOut, CvStrToJSON(event.ModuleName), CvStrToJSON(event.EventName));
    if (!event.EventData.empty()) {
        reply += R"(, "value": )";
        reply += event.EventFormat == sfXML ? Concat("\"", CvStrToJSON(event.EventData), "\"") : event.EventData;
    }
    return reply += '}';
}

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

void TDispatcher::HTTPServerJSONResponse() {
    const std::string callback = FResponse.ContentType == cJSONPContentType ? JSONPCallback() : std::string();
    const bool hasSessions = FServer.GetSessionManager() != nullptr;
    const bool isPoll = FRoute.Method == "GetEvent";
    if (isPoll && hasSessions)
        return HTTPServerJSONResponse_Event(callback);

    const bool anyModule = FRoute.Module == "*";
    const TCvModuleLease<> module = isPoll || anyModule || !FRoute.HasModule
                                        ? TCvModuleReference(FServer.FAppServerModule).Lease()
                                        : RequireModule(FRoute.Module);
    if (FRoute.Method == "Advise" && hasSessions && module->GetModuleName() != cSessionManagerName) {
        Advise(anyModule ? FRoute.Module : module->GetModuleName());
        SetText(Padded(callback, R"({"success": true, "timeOut": false})"));
    } else {
        CallJSONMethod(*module, callback);
    }
}

std::string TDispatcher::JSONPCallback() const {
    std::string callback;
    for (const std::string_view parameter : {"success", "callback", "error"}) {
        const std::string name = FQueryParams.ValueOfField(parameter);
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

void TDispatcher::CallJSONMethod(TCvAppServerCustomModule& module, std::string_view callback) {
    std::string mimeType = FResponse.ContentType;
    std::shared_ptr<TStream> result =
        module.ExecuteJSONMethod(FServer, FRequest, FRoute.Method, FQueryParams, FRoute.Arguments, mimeType);
    if (!callback.empty()) {
        const auto* text = dynamic_cast<const TCvStringStream*>(result.get());
        const std::string value = text ? text->GetDataString() : result ? result->ReadAll() : std::string();
        SetText(Padded(callback, Concat(R"({"success": true, "value": )", value.empty() ? "{}" : value, "}")));
        return;
    }
    FResponse.ContentType = std::move(mimeType);
    if (!result || (result->GetSize() == 0 && ContainsText(FResponse.ContentType, "json")))
        SetText("{}");
    else
        SetStream(std::move(result));
}

void TDispatcher::Advise(std::string_view moduleName) {
    FServer.DoCheckPermission(reqJSON, Session() ? permOK : permUnauthorized, FRequest, &FResponse);
    TCvAppServerSession* session = Session();
    if (!session)
        throw ECvHTTPException(Concat("The RegisterEvents requires a valid session (module ", moduleName, ")!!"), 401);

    const TCvJSONValue* events = FQueryParams.FindMember("events");
    if (!events)
        return session->ClearEvents();
    if (events->GetKind() != jkArray)
        throw ECvHTTPException(R"(The "events" parameter must be a JSON array!)", 400);
    const std::string callBack = FQueryParams.ValueOfField("eventCallBack");
    for (const TCvJSONValue& event : *events) {
        const TCvJSONValue* all = event.FindMember("all");
        session->Advise(moduleName, event.ValueOf("event"), !all || all->AsBoolean(),
                        GetDataSerializationFormat(event.ValueOf("format")), callBack);
    }
}

TMilliSeconds TDispatcher::PollTimeOut() const {
    int timeOut = TryStrToInt(FQueryParams.ValueOfField("timeOut")).value_or(cDefaultPollTimeOut);
    if (const auto body = FRequest.GetBody()) {
        const std::string text = body->AsString();
        const bool isJSON = text.starts_with('{') || text.starts_with('[');
        const TCvJSONDocument document = isJSON ? TCvJSONValue::Parse(text) : TCvJSONValue::ParseForm(text);
        if (const TCvJSONValue* member = document.FindMember("timeOut"))
            timeOut = member->AsInteger();
    }
    return timeOut;
}

void TDispatcher::HTTPServerJSONResponse_Event(std::string_view callback) {
    const TMilliSeconds timeOut = PollTimeOut();
    TCvAppServerSession* session = Session();
    if (!session || session->GetTempSession()) {
        FServer.FLogger->Warning(R"(A "GetEvent" was triggered, however there is no active session!)");
        return SetText(Padded(callback, PollReply(false, false, {})));
    }

    const TCvLogScope scope(&session->FEventLogger, "GetEvent");
    session->StopSessionTimer();
    const TScopeGuard restartTimer([session] { session->StartSessionTimer(); });
    const auto waitFor = [this](TMilliSeconds limit, std::span<TEvent* const> events) {
        return FRequest.WaitForEvents(limit, events);
    };
    bool timedOut = false;
    const TCvAppServerSessionEvent event = session->WaitForEvent(timeOut, waitFor, timedOut);
    SetText(Padded(callback, PollReply(!timedOut, timedOut, event)));
}

void TDispatcher::HTTPServerRESTResponse() {
    if (FRoute.Tail.empty())
        throw ECvHTTPException("The module and/or methodname are missing!", 400);
    const THTTP_VERB verb = RESTVerbOf(FRequest);
    if (verb == HttpVerbGET && FRoute.Module == cSessionManagerName && FRoute.Method == "Event")
        return HTTPServerJSONResponse_Event({});

    const TCvModuleLease<> module =
        FRoute.HasModule ? RequireModule(FRoute.Module) : TCvModuleReference(FServer.FAppServerModule).Lease();
    std::string mimeType = FResponse.ContentType;
    std::shared_ptr<TStream> result =
        module->ExecuteRESTMethod(FServer, FRequest, verb, FRoute.Method, FQueryParams, FRoute.Arguments, mimeType);
    FResponse.ContentType = std::move(mimeType);
    if (result)
        SetStream(std::move(result));
    else
        SetText({});
}

}  // namespace corvane
