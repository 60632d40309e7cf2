#include "platform/httpapi/internal/Poller.h"

#include <sys/eventfd.h>

#include <algorithm>
#include <atomic>

#include "platform/rtl/SystemError.h"

namespace corvane::httpapi {
namespace {

constexpr std::uint32_t cSocketEvents = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;

bool Control(int epoll, int operation, int descriptor, std::uint32_t events, std::uint64_t id) {
    epoll_event event{.events = events, .data = {.u64 = id}};
    return epoll_ctl(epoll, operation, descriptor, &event) == 0;
}

}  // namespace

TSignal::TSignal() : FDescriptor(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!FDescriptor)
        RaiseLastOSError("Cannot create an event");
}

void TSignal::Set() const {
    eventfd_write(GetDescriptor(), 1);
}

TPoller::TPoller() : FEpoll(epoll_create1(EPOLL_CLOEXEC)) {
    if (!FEpoll || !Control(FEpoll.Get(), EPOLL_CTL_ADD, FInterruption.GetDescriptor(), EPOLLIN | EPOLLET, 0))
        RaiseLastOSError("Cannot create a poller");
}

bool TPoller::Watch(int socket, std::uint64_t id) const {
    return Control(FEpoll.Get(), EPOLL_CTL_ADD, socket, cSocketEvents, id);
}

void TPoller::Revisit(int socket, std::uint64_t id) const {
    Control(FEpoll.Get(), EPOLL_CTL_MOD, socket, cSocketEvents, id);
}

std::span<const epoll_event> TPoller::Wait(std::span<epoll_event> events, int timeOut) const {
    return events.first(std::max(0, epoll_wait(FEpoll.Get(), events.data(), static_cast<int>(events.size()), timeOut)));
}

std::uint64_t NewId() {
    static std::atomic<std::uint64_t> last = 0;
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace corvane::httpapi
