#pragma once

#include <poll.h>

#include <span>

#include "platform/rtl/FileDescriptor.h"
#include "platform/rtl/Sync.h"

namespace corvane {

/// The end of a wait that is made of several.
class TDeadline {
public:
    explicit TDeadline(TMilliSeconds timeOut);

    /// INFINITE stays so; anything else runs down to 0.
    TMilliSeconds Remaining() const;

private:
    TMilliSeconds FEnd;
};

/// Whether any of the descriptors became ready, or failed, in time. Signals do not end the wait.
bool Poll(std::span<pollfd> descriptors, TMilliSeconds timeOut);
bool Poll(const TFileDescriptor& descriptor, short events, TMilliSeconds timeOut);

/// Lets one thread end another's wait for input, now and for good.
class TStopSignal {
public:
    /// Raises EOSError when the process has no descriptor left.
    TStopSignal();

    void Stop() const;
    /// False when it was stopped.
    bool WaitForInput(const TFileDescriptor& descriptor) const;

private:
    TFileDescriptor FEvent;
};

}  // namespace corvane
