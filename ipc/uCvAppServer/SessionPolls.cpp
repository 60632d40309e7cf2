// A session's side of events: subscribing, queueing, calling back and polling.

#include "ipc/uCvAppServer/Session.h"
#include "ipc/uCvAppServer/internal/Secrets.h"
#include "ipc/uCvAppServer/internal/SessionEvents.h"
#include "platform/common/Logging.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"
#include "platform/xml/Serializer.h"

namespace corvane {
namespace {

/// What a poll's wait returns, besides WAIT_TIMEOUT and WAIT_FAILED.
enum TPollOutcome : std::uint32_t { poTriggered, poCancelled, poTerminated, poDisconnected };

/// Logs why a poll has ended without an event, and raises when the request cannot be answered.
void ReportEmptyPoll(TCvLogger& logger, std::int64_t pollId, std::uint32_t outcome) {
    switch (outcome) {
        case poTriggered: return logger.Info("  Event: {}; Triggered; No Queued Event --> Return Timeout.", pollId);
        case poCancelled: return logger.Warning("  Event: {}; Cancelled.", pollId);
        case poDisconnected: return logger.Error("  Event: {}; Disconnected.", pollId);
        case WAIT_TIMEOUT: return logger.Warning("  Event: {}; TimeOut.", pollId);
        case poTerminated:
        case WAIT_FAILED: {
            const char* reason = outcome == poTerminated ? "Terminated" : "Wait Failed";
            logger.Error("  Event: {}; {}.", pollId, reason);
            throw ECvHTTPConnection(reason, -1);
        }
        default: return logger.Error("  Event: {}; Unknown Result.", pollId);
    }
}

/// The message of a failed delivery may quote the address, with the password in it.
std::string MaskFailure(std::string_view message, std::string_view address) {
    TSecrets secrets;
    const std::string_view authority = Cut(Cut(address, "://").After, "/").Before;
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
        secrets.Mask("password", Cut(authority.substr(0, at), ":").After);
    return secrets.MaskDocument(secrets.Hide(message));
}

}  // namespace

void TCvAppServerSession::Advise(std::string_view moduleName, std::string_view eventName, bool queue,
                                 TCvSerializeFormat eventFormat, std::string_view eventCallBack) {
    if (!FActive)
        return;
    if (FTempSession)
        throw ECvAppServerException("Advise is not supported by temporary sessions!");
    FEvents->Subscribe(moduleName, eventName, {queue, eventFormat, std::string(eventCallBack)});
    if (!eventCallBack.empty() && !FEvents->FindCallBack(eventCallBack))
        FEvents->AddCallBack(eventCallBack, TCallBack::Create(eventCallBack, eventFormat));
}

void TCvAppServerSession::Unadvise(std::string_view moduleName, std::string_view eventName) {
    if (FEvents)
        FEvents->Unsubscribe(moduleName, eventName);
}

bool TCvAppServerSession::IsListeningFor(std::string_view moduleName, std::string_view eventName) const {
    return FEvents && FEvents->Match(moduleName, eventName, false);
}

void TCvAppServerSession::ClearEvents() {
    if (FEvents)
        FEvents->Clear();
}

void TCvAppServerSession::ClearWaitQueue() {
    if (FEvents)
        FEvents->CancelPolls();
}

std::optional<TCvAppServerSessionEvent> TCvAppServerSession::GetQueudEvent() {
    return FEvents ? FEvents->Take() : std::nullopt;
}

void TCvAppServerSession::TriggerEvent(TCvAppServerCustomModule& sender, std::string_view eventName,
                                       const TCvTypeInfo& type, std::span<const TValue> args) {
    const std::string& moduleName = sender.GetModuleName();
    const auto subscription = FEvents ? FEvents->Match(moduleName, eventName, true) : std::nullopt;
    if (!subscription)
        return;
    const TCvSerializeFormat format = subscription->EventFormat;
    const std::string data = args.empty() ? std::string() : CvSerializeEvent(format, type, args, eventName);
    FEvents->Push({moduleName, std::string(eventName), format, data}, !subscription->Queue);

    const auto callBack = subscription->Callback.empty() ? nullptr : FEvents->FindCallBack(subscription->Callback);
    try {
        if (callBack)
            callBack->Deliver(data, format);
    } catch (const std::exception& error) {
        FEventLogger.Error("The callback for event {}.{} raised an exception!\r\n{}", moduleName, eventName,
                           MaskFailure(error.what(), subscription->Callback));
        Unadvise(moduleName, eventName);
    }
}

TCvAppServerSessionEvent TCvAppServerSession::WaitForEvent(TMilliSeconds timeOut,
                                                           const TCvAppServerModuleWaitForEvent& waitFor,
                                                           bool& timedOut) {
    timedOut = false;
    if (!FActive || !FEvents)
        return {};
    const std::int64_t id = FEvents->NextPollId();
    FEventLogger.Debug("GetEvent received; Event: {}; ThreadId {}; SessionID: {}.", id, GetCurrentThreadId(),
                       GetSessionHash());

    TCvAppServerWaitEvents poll;
    if (auto event = FEvents->TakeOrBeginWait(poll)) {
        FEventLogger.Debug("  Event: {}; EventData found ({}.{}) --> Return immediately.", id, event->ModuleName,
                           event->EventName);
        return std::move(*event);
    }
    TScopeGuard abandon([&] { FEvents->EndWait(poll, false); });
    FEventLogger.Debug("  Event: {}; Wait for event to be triggered.", id);
    TEvent* const events[] = {&poll.WaitEvent, &poll.CancelEvent};
    const std::uint32_t outcome = waitFor(timeOut, events);
    FEventLogger.Debug("  Event: {}; Done Waiting; The result was {}.", id, outcome);
    abandon.Dismiss();

    if (auto event = FEvents->EndWait(poll, outcome == poTriggered)) {
        if (FEventLogger.IsEnabled(llInfo))
            FEventLogger.Log(llInfo,
                             fmt::format("  Event: {}; Triggered; EventData found ({}.{}) --> Return eventdata.", id,
                                         event->ModuleName, event->EventName),
                             TSecrets().MaskDocument(event->EventData));
        return std::move(*event);
    }
    timedOut = outcome != poTriggered || FActive;
    if (timedOut)
        ReportEmptyPoll(FEventLogger, id, outcome);
    return {};
}

}  // namespace corvane
