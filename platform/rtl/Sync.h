#pragma once

// Locks and events. The locks work with std::scoped_lock, std::unique_lock and std::shared_lock.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>
#include <utility>

namespace corvane {

/// A time-out in milliseconds.
using TMilliSeconds = std::int64_t;
/// Waits without limit, as does any other negative time-out.
inline constexpr TMilliSeconds INFINITE = -1;

inline constexpr std::uint32_t WAIT_OBJECT_0 = 0;
inline constexpr std::uint32_t WAIT_TIMEOUT = 258;
inline constexpr std::uint32_t WAIT_FAILED = 0xFFFFFFFF;

enum TWaitResult : std::uint8_t { wrSignaled, wrTimeout };

/// A lock that its holder may enter again.
class TCvCriticalSection {
public:
    void Enter() { TryEnter(INFINITE); }
    /// Whether the lock was entered within the time-out.
    bool TryEnter(TMilliSeconds timeOut = 0);
    void Leave();

    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    std::atomic<std::uint32_t> FState = 0;
    std::atomic<const void*> FHolder = nullptr;
    unsigned FDepth = 0;
};

/// A flag that threads wait for. A waiter that it has woken may destroy it at once.
class TEvent {
public:
    /// A manual-reset event stays set and wakes every waiter; any other wakes one waiter and is reset by that.
    explicit TEvent(bool manualReset = true, bool initialState = false)
        : FManualReset(manualReset), FSignaled(initialState) {}

    void SetEvent();
    void ResetEvent();
    /// Looks without waiting and without resetting.
    bool IsSet() const;
    TWaitResult WaitFor(TMilliSeconds timeOut = INFINITE);

private:
    friend std::uint32_t WaitForMultipleObjects(std::span<TEvent* const>, TMilliSeconds);
    struct TWaiter;

    void Subscribe(TWaiter& waiter);
    void Unsubscribe(TWaiter& waiter);

    mutable std::mutex FMutex;
    TWaiter* FWaiters = nullptr;
    const bool FManualReset;
    bool FSignaled;
};

using TCvSimpleEvent = TEvent;

/// Waits for any of up to 64 events. Returns its index, the lowest of those that are set already, or WAIT_TIMEOUT.
std::uint32_t WaitForMultipleObjects(std::span<TEvent* const> events, TMilliSeconds timeOut = INFINITE);
inline std::uint32_t WaitForMultipleObjects(std::initializer_list<TEvent*> events, TMilliSeconds timeOut = INFINITE) {
    return WaitForMultipleObjects(std::span(events.begin(), events.size()), timeOut);
}

/// A lock for many readers or one writer, both re-entrant; waiting writers go first.
///
/// A reader may become the writer. It gives up its reading while it waits, so that two such readers cannot deadlock:
/// what it has read may have changed by the time it writes.
class TMultiReadExclusiveWriteSynchronizer {
public:
    void BeginRead();
    void EndRead();
    void BeginWrite();
    void EndWrite();

    void lock_shared() { BeginRead(); }
    void unlock_shared() { EndRead(); }
    void lock() { BeginWrite(); }
    void unlock() { EndWrite(); }

private:
    template <class Condition>
    void WaitUntil(std::unique_lock<std::mutex>& lock, Condition condition);
    void WakeWaiters();

    std::mutex FMutex;
    std::atomic<std::uint32_t> FGeneration = 0;
    const void* FWriter = nullptr;
    unsigned FWriteDepth = 0;
    unsigned FReadingThreads = 0;
    unsigned FWaitingWriters = 0;
    unsigned FSleepers = 0;
};

/// A value that can be reached only while its lock is held: `holder.Lock()->push_back(item);`
template <class T>
class TCvThreadSafeObject {
public:
    /// Points to the value, and unlocks it when it goes out of scope.
    class [[nodiscard]] TLocked {
    public:
        T& operator*() const { return FValue; }
        T* operator->() const { return &FValue; }

    private:
        friend TCvThreadSafeObject;
        TLocked(TCvCriticalSection& section, T& value) : FGuard(section), FValue(value) {}

        std::scoped_lock<TCvCriticalSection> FGuard;
        T& FValue;
    };

    TCvThreadSafeObject() = default;
    explicit TCvThreadSafeObject(T value) : FValue(std::move(value)) {}

    TLocked Lock() const { return {FSection, FValue}; }

private:
    mutable TCvCriticalSection FSection;
    mutable T FValue{};
};

}  // namespace corvane
