#pragma once

#include <sys/epoll.h>

#include <cstdint>
#include <span>

#include "platform/rtl/FileDescriptor.h"

namespace corvane::httpapi {

/// A flag, set for good, that can be waited for together with sockets. Thread-safe.
class TSignal {
public:
    /// Raises EOSError.
    TSignal();

    int GetDescriptor() const { return FDescriptor.Get(); }
    void Set() const;

private:
    TFileDescriptor FDescriptor;
};

/// Waits for many sockets at once. They are known by ids, so that an event for one that has gone is harmless.
/// Thread-safe.
class TPoller {
public:
    /// Raises EOSError.
    TPoller();

    /// Edge-triggered, for both directions. False, with `errno` set, on failure.
    [[nodiscard]] bool Watch(int socket, std::uint64_t id) const;
    /// Has the socket reported again if it is ready, as if that were news.
    void Revisit(int socket, std::uint64_t id) const;

    /// The events that were filled in. An interruption has the id 0.
    std::span<const epoll_event> Wait(std::span<epoll_event> events, int timeOut) const;
    void Interrupt() const { FInterruption.Set(); }

private:
    TFileDescriptor FEpoll;
    TSignal FInterruption;
};

/// A number other than 0 that the process has not had before.
std::uint64_t NewId();

}  // namespace corvane::httpapi
