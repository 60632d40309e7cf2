#include "ipc/uCvAppServer/internal/SessionTimer.h"

#include "platform/rtl/DateTime.h"

namespace corvane {

TSessionTimer::TSessionTimer(int seconds) : FTimeOut(seconds), FPeriodStart(GetTickCount64()) {}

void TSessionTimer::SetTimeOut(int seconds) {
    Reset();
    FTimeOut = seconds;
    FChanged.SetEvent();
}

void TSessionTimer::Reset() {
    FPeriodStart = GetTickCount64();
}

void TSessionTimer::Resume() {
    Reset();
    FPaused = false;
    FChanged.SetEvent();
}

void TSessionTimer::Cancel() {
    FCancelled = true;
    FChanged.SetEvent();
}

bool TSessionTimer::WaitForExpiry() {
    while (!FCancelled) {
        // Read in the opposite order of writing, so that a new state is never paired with the old period.
        const bool paused = FPaused;
        const TMilliSeconds period = TMilliSeconds{FTimeOut} * 1000;
        const auto deadline = static_cast<TMilliSeconds>(FPeriodStart.load()) + period;
        const TMilliSeconds left = deadline - static_cast<TMilliSeconds>(GetTickCount64());
        if (left <= 0 && !paused)
            return true;
        FChanged.WaitFor(paused ? INFINITE : left);
    }
    return false;
}

}  // namespace corvane
