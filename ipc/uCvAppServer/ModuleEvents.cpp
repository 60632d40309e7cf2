// A module's events: its listeners in the process, and the way to the sessions.

#include <algorithm>

#include "ipc/uCvAppServer/Module.h"
#include "ipc/uCvAppServer/Server.h"
#include "ipc/uCvAppServer/SessionManager.h"
#include "ipc/uCvAppServer/internal/ServerInternals.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

// Both marks count only as the whole text. In a list such as "*,S1" the star is compared as an
// ordinary session id.
constexpr std::string_view cAllSessions = "**";
constexpr std::string_view cOwnDomain = "*";

[[noreturn]] void RefuseEvent(std::string_view eventName, std::string_view reason) {
    throw ECvAppServerException(Concat("Failed to execute the event \"", eventName, "\"!\r\n", reason));
}

// A deliberately loose test: sharing a main kind, a type kind or a name is enough. A class
// argument therefore fits any class parameter, whatever the two classes are. An argument without
// type information fits only a class or an interface.
bool Fits(const TValue& argument, const TCvTypeInfo& parameter) {
    if (&parameter == &TypeOf<TValue>())
        return true;
    const TCvTypeInfo* type = argument.GetTypeInfo();
    if (!type)
        return parameter.GetTypeKind() == tkClass || parameter.GetTypeKind() == tkInterface;
    return (type->GetMainTypeKind() != mtkOther && type->GetMainTypeKind() == parameter.GetMainTypeKind()) ||
           type->GetTypeKind() == parameter.GetTypeKind() || type->GetName() == parameter.GetName();
}

/// The method type of the event, which takes these arguments.
const TCvTypeInfo& CheckedEventType(const TComponent* instance, std::string_view eventName,
                                    std::span<const TValue> args) {
    // A module without an instance gets the same refusal as one whose instance lacks the property.
    const TRttiProperty* event = instance ? instance->ClassInfo().GetProperty(eventName) : nullptr;
    if (!event)
        RefuseEvent(eventName, "The module does not contain a property with this name.");
    const TCvTypeInfo& type = event->GetPropertyType();
    if (type.GetTypeKind() != tkMethod)
        RefuseEvent(eventName, "The specified property is not an event (method).");
    const auto parameters = type.GetParameters();
    // Has to precede the loop, which uses one index for both lists.
    if (parameters.size() != args.size())
        RefuseEvent(eventName, "The parameter lists don't match.");
    for (size_t i = 0; i < args.size(); ++i)
        if (!Fits(args[i], parameters[i].GetParamType()))
            RefuseEvent(eventName, Concat("The type of parameter ", parameters[i].GetName(),
                                          " does not match the specified value for that parameter."));
    return type;
}

// Returns the test that TriggerEvent applies to each session. For a list, it holds views into
// sessionIds, so it must not outlive that text.
std::function<bool(const TCvAppServerSession&)> Audience(std::string_view sessionIds) {
    if (sessionIds == cAllSessions)
        return [](const TCvAppServerSession&) { return true; };
    // Needs a current session; TriggerEvent refuses this mark beforehand when there is none. The
    // domain is read once, here, and not again for each session.
    if (sessionIds == cOwnDomain)
        return [domain = Session()->GetDomainName()](const auto& session) { return session.GetDomainName() == domain; };
    std::vector<std::string_view> ids = CvTokenize(sessionIds, ',');
    // Trimming has to come before sorting, and sorting before the binary search. "S2, S1" is cut
    // into "S2" and " S1", then trimmed and sorted to "S1", "S2"; with the space left in, S1 would
    // never be found. The comparison is case-sensitive.
    std::ranges::transform(ids, ids.begin(), CvTrim);
    std::ranges::sort(ids);
    return [ids = std::move(ids)](const auto& session) {
        return std::binary_search(ids.begin(), ids.end(), std::string_view(session.GetSessionId()));
    };
}

}  // namespace

void TCvAppServerCustomModule::TriggerEvent(std::string_view eventName, std::span<const TValue> args,
                                            std::string_view sessionIds) {
    // All refusals come before the first delivery, so an event with a wrong name or wrong
    // arguments reaches nobody.
    const TCvTypeInfo& type = CheckedEventType(FModule, eventName, args);
    if (sessionIds == cOwnDomain && !Session())
        RefuseEvent(eventName, "The current thread does not have a session assigned to it!");
    // Made before the listeners run, so the audience follows the session that was current when the
    // event was triggered, even if a listener changes it.
    const auto isAddressed = Audience(sessionIds);

    NotifyListeners(eventName, args);

    // Stays empty without a session manager, and then only the listeners in the process hear the
    // event. The lease ends with the if, before the sessions are called.
    TCvAppServerSessionManager::TSessions sessions;
    if (const auto manager = TCvAppServerInternals::LeaseCurrentSessionManager())
        sessions = manager->Select(Concat(GetModuleName(), ".TriggerEvent(\"", eventName, "\")"));
    for (auto session = sessions.rbegin(); session != sessions.rend(); ++session)
        if (isAddressed(**session))
            (*session)->TriggerEvent(*this, eventName, type, args);
}

// Calls the listeners from newest to oldest without holding the lock, so that they can add or
// remove listeners themselves. With ids 1, 2 and 3, if listener 3 removes 2, the next one called
// is 1. One added meanwhile gets a higher id and is not called in this round.
void TCvAppServerCustomModule::NotifyListeners(std::string_view eventName, std::span<const TValue> args) {
    // Looked up anew each time, since a listener may remove others.
    const auto newestBefore = [&](int eventId) -> std::optional<TCvModuleEvent> {
        const auto listeners = FListeners.Lock();
        // The first match from the back is the newest, because AddListener appends with rising ids
        // under the same lock. It is returned as a copy, as the entry may be gone once the lock is
        // released.
        for (auto listener = listeners->Events.rbegin(); listener != listeners->Events.rend(); ++listener)
            if (listener->EventId < eventId && listener->EventName == eventName)
                return *listener;
        return std::nullopt;
    };
    for (auto listener = newestBefore(INT32_MAX); listener; listener = newestBefore(listener->EventId)) {
        // A fresh copy for each listener, so that one that changes its arguments doesn't affect
        // the next.
        std::vector<TValue> arguments(args.begin(), args.end());
        listener->Method->Invoke(*listener->Object, arguments);
    }
}

int TCvAppServerCustomModule::AddListener(std::string_view eventName, TObject* object, const TMethodCode& code) {
    CvAssert(object && code != TMethodCode(), "You must use the RemoveEvent method to remove events!");
    const auto methods = object->ClassInfo().GetMethods();
    // Finds the described method by its code address; without an entry there would be nothing for
    // NotifyListeners to invoke.
    const auto method = std::ranges::find(methods, code, &TRttiMethod::GetCode);
    if (method == methods.end())
        throw ECvAppServerException(Concat("The specified event (", object->ClassName(), ".", eventName,
                                           ") cannot be accessed using RTTI!\r\n"
                                           "Describe the method as public or published."));

    // An object that can't announce its end is refused before anything is added to the list. A
    // component that also implements ICvObjectEx is watched as a component.
    if (auto* component = dynamic_cast<TComponent*>(object))
        FreeNotification(*component);
    else if (auto* watched = dynamic_cast<ICvObjectEx*>(object))
        watched->AddFreeNotification(FFreeNotifier);
    else
        throw ECvAppServerException(
            "The Event implementer must either be a component or implement the ICvObjectEx interface!");

    const auto listeners = FListeners.Lock();
    // The id is drawn and the entry appended under one lock, which keeps the list in rising order
    // of id, as NotifyListeners needs.
    listeners->Events.push_back({++listeners->LastEventId, std::string(eventName), object, *method});
    return listeners->LastEventId;
}

// An unknown id removes nothing. The temporary lock lasts until the whole statement is done.
void TCvAppServerCustomModule::RemoveEvent(int eventId) {
    std::erase_if(FListeners.Lock()->Events, [&](const auto& listener) { return listener.EventId == eventId; });
}

void TCvAppServerCustomModule::RemoveEvents(const TObject& object) {
    std::erase_if(FListeners.Lock()->Events, [&](const auto& listener) { return listener.Object == &object; });
}

}  // namespace corvane
