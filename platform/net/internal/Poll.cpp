#include "platform/net/internal/Poll.h"

#include <sys/eventfd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/SystemError.h"

namespace corvane {
namespace {

TMilliSeconds Ticks() {
    return static_cast<TMilliSeconds>(GetTickCount64());
}

}  // namespace

TDeadline::TDeadline(TMilliSeconds timeOut)
    : FEnd(timeOut < 0 ? INFINITE : Ticks() + std::min<TMilliSeconds>(timeOut, INT_MAX)) {}

TMilliSeconds TDeadline::Remaining() const {
    return FEnd == INFINITE ? INFINITE : std::max<TMilliSeconds>(FEnd - Ticks(), 0);
}

bool Poll(std::span<pollfd> descriptors, TMilliSeconds timeOut) {
    const TDeadline deadline(timeOut);
    for (;;) {
        const int ready = poll(descriptors.data(), descriptors.size(), static_cast<int>(deadline.Remaining()));
        if (ready >= 0 || errno != EINTR)
            return ready > 0;
    }
}

bool Poll(const TFileDescriptor& descriptor, short events, TMilliSeconds timeOut) {
    pollfd descriptors[] = {{descriptor.Get(), events}};
    return Poll(descriptors, timeOut);
}

TStopSignal::TStopSignal() : FEvent(eventfd(0, EFD_CLOEXEC)) {
    if (!FEvent)
        RaiseLastOSError("Cannot create an event");
}

void TStopSignal::Stop() const {
    eventfd_write(FEvent.Get(), 1);
}

bool TStopSignal::WaitForInput(const TFileDescriptor& descriptor) const {
    pollfd descriptors[] = {{FEvent.Get(), POLLIN}, {descriptor.Get(), POLLIN}};
    return Poll(descriptors, INFINITE) && descriptors[0].revents == 0;
}

}  // namespace corvane
