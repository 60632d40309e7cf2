#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/httpapi/internal/Poller.h"
#include "platform/httpapi/internal/Request.h"

namespace corvane::httpapi {

struct TQueue;

struct TSession {
    bool Active = true;
};

/// Prefixes that lead to the same queue.
struct TUrlGroup {
    /// Null for the group that every queue has for the prefixes added to it directly.
    const TSession* Session = nullptr;
    TQueue* Queue = nullptr;
    bool Active = true;
};

struct TQueue {
    struct TEntry {
        TRequestPtr Request;
        std::uint64_t Arrival;
    };

    std::string Name;
    THTTP_QUEUE_HANDLE Creator = 0;
    TUrlGroup OwnGroup{.Queue = this};
    std::deque<TEntry> Waiting;
    std::uint64_t MaxLength = 1000;
    THTTP_503_RESPONSE_VERBOSITY Verbosity = Http503ResponseVerbosityLimited;
    bool Active = true;
    bool ShutDown = false;
    /// Set together with `ShutDown`.
    std::shared_ptr<const TSignal> Cancellation = std::make_shared<TSignal>();
    /// Shared with the connections whose last request came here. Used under the service's lock only.
    std::shared_ptr<std::function<void()>> ArrivalHint = std::make_shared<std::function<void()>>();
};

}  // namespace corvane::httpapi
