/*
 * Builds a re-entrant lock, events and a reader-writer lock on Linux futexes, where a thread goes
 * to sleep only if a word still holds the value it expects. The critical section sleeps on its own
 * state. A wait for events puts one waiter on each event's list, all sharing one outcome word, and
 * the first event to write its index there ends the wait. The reader-writer lock guards its counts
 * with a mutex and sleeps on a generation number that is raised to wake the sleepers.
 */
#include "platform/rtl/Sync.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <ctime>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/internal/PerThread.h"

namespace corvane {
namespace {

using TFutex = std::atomic<std::uint32_t>;

/// The moment at which a time-out that starts now will have passed.
class TDeadline {
public:
    explicit TDeadline(TMilliSeconds timeOut) : FLimited(timeOut >= 0) {
        if (!FLimited)
            return;
        clock_gettime(CLOCK_MONOTONIC, &FTime);
        // Carries whole seconds over, as tv_nsec must stay below a billion: 2500 ms from 10 s and
        // 700'000'000 ns gives 1'200'000'000 ns, hence 13 s and 200'000'000 ns.
        const long nanoSeconds = FTime.tv_nsec + timeOut % 1000 * 1'000'000;
        FTime = {FTime.tv_sec + timeOut / 1000 + nanoSeconds / 1'000'000'000, nanoSeconds % 1'000'000'000};
    }

    const timespec* Get() const { return FLimited ? &FTime : nullptr; }

private:
    bool FLimited;
    timespec FTime{};
};

/// Sleeps while the word holds `value`, and may wake early. False when the deadline has passed.
bool FutexWait(TFutex& word, std::uint32_t value, const TDeadline& deadline) {
    // This futex operation takes an absolute time, so callers can loop without lengthening the
    // time-out. A changed word or a signal counts as an early wake.
    return syscall(SYS_futex, &word, FUTEX_WAIT_BITSET_PRIVATE, value, deadline.Get(), nullptr,
                   FUTEX_BITSET_MATCH_ANY) == 0 ||
           errno != ETIMEDOUT;
}

/// Only the address is used, so the word may be gone already.
void FutexWake(TFutex* word, int count) {
    syscall(SYS_futex, word, FUTEX_WAKE_PRIVATE, count);
}

const void* ThisThread() {
    thread_local const char identity = 0;
    return &identity;
}

// The states of a critical section.
constexpr std::uint32_t cFree = 0;
constexpr std::uint32_t cHeld = 1;
constexpr std::uint32_t cContended = 2;

// The outcome of a wait that has none yet.
constexpr std::uint32_t cUndecided = WAIT_FAILED;

/// The read locks that a thread holds, once for each time it entered them.
struct TReadLocks : std::vector<const TMultiReadExclusiveWriteSynchronizer*> {};

bool IsReading(const TMultiReadExclusiveWriteSynchronizer* lock) {
    const auto& readLocks = OfThisThread<TReadLocks>();
    return std::ranges::find(readLocks, lock) != readLocks.end();
}

}  // namespace

bool TCvCriticalSection::TryEnter(TMilliSeconds timeOut) {
    const void* const self = ThisThread();
    if (FHolder.load(std::memory_order_relaxed) != self) {
        if (std::uint32_t state = cFree; !FState.compare_exchange_strong(state, cHeld, std::memory_order_acquire)) {
            if (timeOut == 0)
                return false;
            const TDeadline deadline(timeOut);
            // The state stays contended even when this thread gets the section, as others may
            // still sleep; at worst Leave wakes nobody.
            while (FState.exchange(cContended, std::memory_order_acquire) != cFree)
                if (!FutexWait(FState, cContended, deadline))
                    return false;
        }
        FHolder.store(self, std::memory_order_relaxed);
    }
    ++FDepth;
    return true;
}

void TCvCriticalSection::Leave() {
    if (--FDepth > 0)
        return;
    // Cleared before the state is freed, or it could wipe out the next holder's entry.
    FHolder.store(nullptr, std::memory_order_relaxed);
    if (FState.exchange(cFree, std::memory_order_release) == cContended)
        FutexWake(&FState, 1);
}

/// One event's share in one wait. Whoever first writes the wait's outcome decides it.
struct TEvent::TWaiter {
    TFutex* Outcome;
    std::uint32_t Index;
    TWaiter* Next;

    bool Decide() const {
        std::uint32_t expected = cUndecided;
        return Outcome->compare_exchange_strong(expected, Index);
    }
};

void TEvent::SetEvent() {
    // The last waiter, usually the only one, is woken after the mutex is free, or it would run straight into it.
    TFutex* sleeper = nullptr;
    {
        const std::scoped_lock lock(FMutex);
        FSignaled = true;
        // An auto-reset event stops after the one wait it decides; waits that another event has
        // decided are skipped and do not use up the signal.
        for (const TWaiter* waiter = FWaiters; waiter && FSignaled; waiter = waiter->Next) {
            if (!waiter->Decide())
                continue;
            if (sleeper)
                FutexWake(sleeper, 1);
            sleeper = waiter->Outcome;
            FSignaled = FManualReset;
        }
    }
    if (sleeper)
        FutexWake(sleeper, 1);
}

void TEvent::ResetEvent() {
    const std::scoped_lock lock(FMutex);
    FSignaled = false;
}

bool TEvent::IsSet() const {
    const std::scoped_lock lock(FMutex);
    return FSignaled;
}

TWaitResult TEvent::WaitFor(TMilliSeconds timeOut) {
    return WaitForMultipleObjects({this}, timeOut) == WAIT_OBJECT_0 ? wrSignaled : wrTimeout;
}

void TEvent::Subscribe(TWaiter& waiter) {
    const std::scoped_lock lock(FMutex);
    if (FSignaled && waiter.Decide())
        FSignaled = FManualReset;
    // Linked even if just decided, because Unsubscribe searches the list until it finds the
    // waiter.
    waiter.Next = std::exchange(FWaiters, &waiter);
}

void TEvent::Unsubscribe(TWaiter& waiter) {
    const std::scoped_lock lock(FMutex);
    TWaiter** link = &FWaiters;
    while (*link != &waiter)
        link = &(*link)->Next;
    *link = waiter.Next;
}

std::uint32_t WaitForMultipleObjects(std::span<TEvent* const> events, TMilliSeconds timeOut) {
    std::array<TEvent::TWaiter, 64> waiters;
    CvAssert(events.size() <= waiters.size(), "Too many events to wait for!");

    TFutex outcome = cUndecided;
    std::uint32_t subscribed = 0;
    // Stops once the outcome is decided, so of several events already set the first wins and the
    // others keep their signals.
    for (; subscribed < events.size() && outcome == cUndecided; ++subscribed) {
        waiters[subscribed] = {&outcome, subscribed, nullptr};
        events[subscribed]->Subscribe(waiters[subscribed]);
    }
    if (timeOut != 0 && outcome == cUndecided) {
        const TDeadline deadline(timeOut);
        while (outcome == cUndecided && FutexWait(outcome, cUndecided, deadline)) {
        }
    }
    // An event can still decide the wait after the time-out, so the outcome is read only when the
    // waiters are unlinked; otherwise a signal could be lost. They must be unlinked before the
    // return in any case, as they live on this stack.
    for (std::uint32_t i = 0; i < subscribed; ++i)
        events[i]->Unsubscribe(waiters[i]);
    return outcome == cUndecided ? WAIT_TIMEOUT : outcome.load();
}

template <class Condition>
void TMultiReadExclusiveWriteSynchronizer::WaitUntil(std::unique_lock<std::mutex>& lock, Condition condition) {
    while (!condition()) {
        // Read under the mutex: if WakeWaiters runs between the unlock and the sleep, the number
        // has changed and the futex returns at once.
        const std::uint32_t generation = FGeneration;
        ++FSleepers;
        lock.unlock();
        FutexWait(FGeneration, generation, TDeadline(INFINITE));
        lock.lock();
        --FSleepers;
    }
}

void TMultiReadExclusiveWriteSynchronizer::WakeWaiters() {
    if (FSleepers == 0)
        return;
    ++FGeneration;
    FutexWake(&FGeneration, INT_MAX);
}

void TMultiReadExclusiveWriteSynchronizer::BeginRead() {
    // Asked before the entry is added, which would itself be found. A thread that reads already
    // must not queue behind a waiting writer, since that writer waits for it.
    const bool again = IsReading(this);
    OfThisThread<TReadLocks>().push_back(this);
    if (again)
        return;
    std::unique_lock lock(FMutex);
    WaitUntil(lock, [&] { return FWriter == ThisThread() || (!FWriter && FWaitingWriters == 0); });
    ++FReadingThreads;
}

void TMultiReadExclusiveWriteSynchronizer::EndRead() {
    auto& readLocks = OfThisThread<TReadLocks>();
    // Needs a matching BeginRead by the same thread.
    readLocks.erase(std::ranges::find(readLocks, this));
    if (IsReading(this))
        return;
    const std::scoped_lock lock(FMutex);
    if (--FReadingThreads == 0)
        WakeWaiters();
}

void TMultiReadExclusiveWriteSynchronizer::BeginWrite() {
    std::unique_lock lock(FMutex);
    if (FWriter != ThisThread()) {
        // The thread's own read lock is left out of the count, or it would wait for itself.
        // Another writer may get in first, so what was read before may have changed when this
        // returns.
        const unsigned ownReading = IsReading(this) ? 1 : 0;
        FReadingThreads -= ownReading;
        ++FWaitingWriters;
        WaitUntil(lock, [&] { return !FWriter && FReadingThreads == 0; });
        --FWaitingWriters;
        FReadingThreads += ownReading;
        FWriter = ThisThread();
    }
    ++FWriteDepth;
}

void TMultiReadExclusiveWriteSynchronizer::EndWrite() {
    const std::scoped_lock lock(FMutex);
    if (--FWriteDepth > 0)
        return;
    FWriter = nullptr;
    WakeWaiters();
}

}  // namespace corvane
