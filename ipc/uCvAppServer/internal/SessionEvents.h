#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ipc/uCvAppServer/Session.h"
#include "ipc/uCvAppServer/internal/CallBack.h"

namespace corvane {

/// A subscription.
struct TCvRegisteredEvent {
    bool Queue;
    TCvSerializeFormat EventFormat;
    std::string Callback;
};

/// A poll that waits.
struct TCvAppServerWaitEvents {
    TEvent WaitEvent;
    TEvent CancelEvent;
};

/// A session's subscriptions, queued events, waiting polls and call-back clients. One lock covers them all, so no event
/// slips between a poll's look at the queue and its wait; nothing slow happens under it. Thread-safe.
class TSessionEvents {
public:
    void Subscribe(std::string_view moduleName, std::string_view eventName, const TCvRegisteredEvent& subscription);
    void Unsubscribe(std::string_view moduleName, std::string_view eventName);
    /// The most specific subscription that covers the event; that to everything only when `orCatchAll`.
    std::optional<TCvRegisteredEvent> Match(std::string_view moduleName, std::string_view eventName,
                                            bool orCatchAll) const;

    /// Wakes the poll that has waited longest. `replace` first drops the queued events of the same names.
    void Push(TCvAppServerSessionEvent event, bool replace);
    std::optional<TCvAppServerSessionEvent> Take();
    /// Takes an event or else lists the poll, which must call `EndWait` later.
    std::optional<TCvAppServerSessionEvent> TakeOrBeginWait(TCvAppServerWaitEvents& poll);
    /// With `take`, the poll has been woken and gets the oldest event if that is still there.
    std::optional<TCvAppServerSessionEvent> EndWait(TCvAppServerWaitEvents& poll, bool take);

    void CancelPolls();
    void Clear();
    /// Clears, drops the call-back clients, and from then on cancels each poll and ignores all else.
    void Close();

    /// Keeps the client that the address has already.
    void AddCallBack(std::string_view address, const std::shared_ptr<TCallBack>& callBack);
    std::shared_ptr<TCallBack> FindCallBack(std::string_view address) const;

    /// Numbers the polls in the log.
    std::int64_t NextPollId() { return ++FPollId; }

private:
    /// The names of module and event; either may be "*".
    using TKey = std::pair<std::string, std::string>;
    using TKeyView = std::pair<std::string_view, std::string_view>;
    struct TKeyLess {
        using is_transparent = void;
        bool operator()(TKeyView a, TKeyView b) const { return a < b; }
    };

    /// These need the lock.
    std::optional<TCvAppServerSessionEvent> PopOldest();
    void WakeOldestPoll();

    mutable std::mutex FLock;
    bool FClosed = false;
    std::map<TKey, TCvRegisteredEvent, TKeyLess> FRegisteredEvents;
    std::deque<TCvAppServerSessionEvent> FEventQueue;
    std::vector<TCvAppServerWaitEvents*> FWaitQueue;
    std::map<std::string, std::shared_ptr<TCallBack>, std::less<>> FCallBacks;
    std::atomic<std::int64_t> FPollId = 0;
};

}  // namespace corvane
