#pragma once

#include <exception>
#include <functional>

#include "platform/rtl/Sync.h"

namespace corvane {

/// The main thread's message loop.
class TApplication {
public:
    /// From now on SIGINT and SIGTERM call `Terminate`; a second one ends the process. A program calls this first if
    /// it may be told to stop before it reaches `Run`.
    void Initialize();
    /// Handles the calling thread's messages until `Terminate`, SIGINT or SIGTERM.
    void Run();
    /// Thread-safe.
    void Terminate() { FTerminated.SetEvent(); }
    bool GetTerminated() const { return FTerminated.IsSet(); }

    /// Reports an exception that has no caller to go to: to `OnException`, or else on standard error.
    /// EAbort is not reported.
    void HandleException(const std::exception& error) const;

    /// Called on the thread that caught the exception. Set it before other threads run.
    std::function<void(const std::exception& error)> OnException;

private:
    TEvent FTerminated;
    std::once_flag FInitialized;
};

TApplication& Application();

}  // namespace corvane
