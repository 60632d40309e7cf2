// The long poll, with which a client waits for the next event of its session.

#include <fmt/core.h>

#include "ipc/uCvAppServer/Session.h"
#include "ipc/uCvAppServer/internal/Endpoint.h"
#include "platform/common/Logging.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/xml/Values.h"

namespace corvane {
namespace {

constexpr int cDefaultPollTimeOut = 30'000;

std::string PollReply(bool success, bool timedOut, const TCvAppServerSessionEvent& event) {
    std::string reply = fmt::format(R"({{"success": {}, "timeOut": {}, "moduleName": "{}", "eventName": "{}")", success,
                                    timedOut, CvStrToJSON(event.ModuleName), CvStrToJSON(event.EventName));
    if (!event.EventData.empty()) {
        reply += R"(, "value": )";
        reply += event.EventFormat == sfXML ? Concat("\"", CvStrToJSON(event.EventData), "\"") : event.EventData;
    }
    return reply += '}';
}

TMilliSeconds PollTimeOut(const TEndpointCall& call) {
    int timeOut = TryStrToInt(call.QueryParams.ValueOfField("timeOut")).value_or(cDefaultPollTimeOut);
    if (const auto body = call.Request.GetBody()) {
        const std::string text = body->AsString();
        const bool isJSON = text.starts_with('{') || text.starts_with('[');
        const TCvJSONDocument document = isJSON ? TCvJSONValue::Parse(text) : TCvJSONValue::ParseForm(text);
        if (const TCvJSONValue* member = document.FindMember("timeOut"))
            timeOut = member->AsInteger();
    }
    return timeOut;
}

}  // namespace

void RespondEventPoll(const TEndpointCall& call, std::string_view callback) {
    const TMilliSeconds timeOut = PollTimeOut(call);
    TCvAppServerSession* session = Session();
    if (!session || session->GetTempSession()) {
        call.Server.GetLogger().Warning(R"(A "GetEvent" was triggered, however there is no active session!)");
        return call.SetText(Padded(callback, PollReply(false, false, {})));
    }

    const TCvLogScope scope(&session->GetEventLogger(), "GetEvent");
    session->StopSessionTimer();
    const TScopeGuard restartTimer([session] { session->StartSessionTimer(); });
    const auto waitFor = [&call](TMilliSeconds limit, std::span<TEvent* const> events) {
        return call.Request.WaitForEvents(limit, events);
    };
    bool timedOut = false;
    const TCvAppServerSessionEvent event = session->WaitForEvent(timeOut, waitFor, timedOut);
    call.SetText(Padded(callback, PollReply(!timedOut, timedOut, event)));
}

}  // namespace corvane
