#pragma once

#include <atomic>
#include <cstdint>

#include "platform/rtl/Sync.h"

namespace corvane {

/// A session's time-out. The session and its timer thread share it, so either may end first. Thread-safe.
class TSessionTimer {
public:
    explicit TSessionTimer(int seconds);

    int GetTimeOut() const { return FTimeOut; }
    void SetTimeOut(int seconds);
    /// Only moves the deadline: the waiting thread finds that out when the old one comes.
    void Reset();
    void Pause() { FPaused = true; }
    void Resume();
    void Cancel();

    /// True when a whole period has passed without a reset or pause; false once cancelled.
    bool WaitForExpiry();

private:
    std::atomic<int> FTimeOut;
    std::atomic<std::uint64_t> FPeriodStart;
    std::atomic<bool> FPaused = false;
    std::atomic<bool> FCancelled = false;
    TEvent FChanged{false};
};

}  // namespace corvane
