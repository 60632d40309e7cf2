#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "platform/rtl/Object.h"
#include "platform/rtl/Sync.h"

namespace corvane {

/// A thread that runs `Execute`. It never receives the process's signals, SIGPIPE among them.
///
/// `Execute` uses the derived object, so the most derived class calls `Start` once it is fully constructed, and its
/// destructor calls `Terminate` and `WaitFor`.
class TThread : public TObject {
public:
    TThread() = default;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;
    ~TThread() override;

    /// Raises EOSError when the system has no thread to give.
    void Start();
    /// Asks `Execute` to return. An override also wakes it.
    virtual void Terminate() { FTerminated = true; }
    bool GetTerminated() const { return FTerminated; }
    /// Returns when the thread has ended, or at once when it was never started. For one other thread at a time.
    void WaitFor();

    /// Set when `Execute` has returned.
    TEvent& FinishedEvent() { return FFinished; }
    bool IsCurrentThread() const;
    /// What `Execute` threw, if anything; valid once it has finished.
    std::exception_ptr GetFatalException() const { return FFatalException; }

protected:
    virtual void Execute() = 0;

private:
    unsigned long FHandle = 0;
    std::atomic<bool> FTerminated = false;
    TEvent FFinished;
    std::exception_ptr FFatalException;
};

/// Runs the procedure on a new thread that nobody waits for. `stackSize` 0 means the default. What the procedure
/// throws goes to the application's exception handler. Raises EOSError when the system has no thread to give.
void CvRunThreaded(std::function<void()> procedure, size_t stackSize = 0);

/// The system's number for the calling thread; no system call after the first.
std::uint32_t GetCurrentThreadId();
std::uint32_t GetCurrentProcessId();
/// Whether this is the thread that the process started with.
bool IsMainThread();
/// Whether the calling thread was started here, by `TThread` or `CvRunThreaded`, and so never receives the process's
/// signals: neither asynchronous ones nor SIGPIPE.
bool ThreadBlocksSignals();

/// How many processors the process can keep busy at once: those it may run on, or fewer when its control group
/// limits its processor time (cgroup v2 "cpu.max" or v1 "cpu.cfs_quota_us"). At least one. `systemRoot` is where
/// /proc and /sys are found.
unsigned UsableProcessorCount(const std::string& systemRoot = "/");

/// Names the calling thread for log entries and messages. Cheap: the system is not told.
void CvSetThreadName(std::string_view name);
/// The calling thread's own name, to be written in place: a name built there needs no copy.
std::string& CvThreadName();
/// The calling thread's name, or its id when it has none.
const std::string& CvGetThreadName();

}  // namespace corvane
