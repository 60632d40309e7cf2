/*
 * Passes a session's events from `Push` to the polls that fetch them. A poll first calls
 * `TakeOrBeginWait`; if that lists it in `FWaitQueue`, it waits on its own events outside the lock
 * and then calls `EndWait`. Waking a poll does not hand it an event: the event stays in
 * `FEventQueue` until someone takes it.
 */
#include "ipc/uCvAppServer/internal/SessionEvents.h"

namespace corvane {

void TSessionEvents::Subscribe(std::string_view moduleName, std::string_view eventName,
                               const TCvRegisteredEvent& subscription) {
    const std::scoped_lock lock(FLock);
    // `try_emplace` keeps an existing subscription, so new settings for the same names need an
    // `Unsubscribe` first.
    if (!FClosed)
        FRegisteredEvents.try_emplace(TKey(moduleName, eventName), subscription);
}

void TSessionEvents::Unsubscribe(std::string_view moduleName, std::string_view eventName) {
    const std::scoped_lock lock(FLock);
    FRegisteredEvents.erase(TKey(moduleName, eventName));
}

std::optional<TCvRegisteredEvent> TSessionEvents::Match(std::string_view moduleName, std::string_view eventName,
                                                        bool orCatchAll) const {
    // Ordered from specific to general, as the first hit wins. The catch-all has to stay last,
    // because `first(3)` is what leaves it out.
    const TKeyView keys[] = {{moduleName, eventName}, {moduleName, "*"}, {"*", eventName}, {"*", "*"}};
    const std::scoped_lock lock(FLock);
    for (const TKeyView& key : std::span(keys).first(orCatchAll ? 4 : 3))
        if (const auto found = FRegisteredEvents.find(key); found != FRegisteredEvents.end())
            return found->second;
    return std::nullopt;
}

void TSessionEvents::Push(TCvAppServerSessionEvent event, bool replace) {
    const std::scoped_lock lock(FLock);
    if (FClosed)
        return;
    if (replace)
        std::erase_if(FEventQueue, [&](const TCvAppServerSessionEvent& queued) {
            return queued.ModuleName == event.ModuleName && queued.EventName == event.EventName;
        });
    FEventQueue.push_back(std::move(event));
    // Comes after the event is queued, and wakes one poll for one event.
    WakeOldestPoll();
}

void TSessionEvents::WakeOldestPoll() {
    if (FWaitQueue.empty())
        return;
    FWaitQueue.front()->WaitEvent.SetEvent();
    // Off the list, so the next event wakes another poll.
    FWaitQueue.erase(FWaitQueue.begin());
}

std::optional<TCvAppServerSessionEvent> TSessionEvents::PopOldest() {
    if (FEventQueue.empty())
        return std::nullopt;
    TCvAppServerSessionEvent event = std::move(FEventQueue.front());
    FEventQueue.pop_front();
    return event;
}

std::optional<TCvAppServerSessionEvent> TSessionEvents::Take() {
    const std::scoped_lock lock(FLock);
    return PopOldest();
}

std::optional<TCvAppServerSessionEvent> TSessionEvents::TakeOrBeginWait(TCvAppServerWaitEvents& poll) {
    const std::scoped_lock lock(FLock);
    // A poll that comes after `Close` is cancelled at once and not listed, as no later event would
    // wake it.
    if (FClosed)
        poll.CancelEvent.SetEvent();
    else if (FEventQueue.empty())
        FWaitQueue.push_back(&poll);
    return PopOldest();
}

std::optional<TCvAppServerSessionEvent> TSessionEvents::EndWait(TCvAppServerWaitEvents& poll, bool take) {
    const std::scoped_lock lock(FLock);
    // The list holds plain pointers, so this has to happen before the poll is destroyed. A poll
    // that was woken or cancelled is off the list already, and nothing is erased.
    std::erase(FWaitQueue, &poll);
    // Still empty if another caller took the event between the waking and this lock.
    if (take)
        return PopOldest();
    // It may have been woken just as it gave up.
    if (!FEventQueue.empty())
        WakeOldestPoll();
    return std::nullopt;
}

void TSessionEvents::CancelPolls() {
    const std::scoped_lock lock(FLock);
    for (TCvAppServerWaitEvents* poll : FWaitQueue)
        poll->CancelEvent.SetEvent();
    FWaitQueue.clear();
}

void TSessionEvents::Clear() {
    {
        // The block ends the lock before `CancelPolls` takes it again; a `std::mutex` cannot be
        // locked twice by one thread.
        const std::scoped_lock lock(FLock);
        FRegisteredEvents.clear();
        FEventQueue.clear();
    }
    CancelPolls();
}

void TSessionEvents::Close() {
    // A client that is delivering ends when it is done.
    decltype(FCallBacks) dropped;
    {
        const std::scoped_lock lock(FLock);
        // Set before `Clear`, so that nothing can be added between the two.
        FClosed = true;
        // Swapped out, so that the clients are released after the lock and not under it.
        FCallBacks.swap(dropped);
    }
    Clear();
}

void TSessionEvents::AddCallBack(std::string_view address, const std::shared_ptr<TCallBack>& callBack) {
    const std::scoped_lock lock(FLock);
    if (!FClosed)
        FCallBacks.try_emplace(std::string(address), callBack);
}

// The caller shares ownership, so the client stays usable even if `Close` drops it meanwhile.
std::shared_ptr<TCallBack> TSessionEvents::FindCallBack(std::string_view address) const {
    const std::scoped_lock lock(FLock);
    const auto found = FCallBacks.find(address);
    return found == FCallBacks.end() ? nullptr : found->second;
}

}  // namespace corvane
