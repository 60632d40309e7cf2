/*
 * Turns the kernel's routing notifications into callbacks about network interfaces.
 * NotifyIpInterfaceChange subscribes a netlink socket to link and address changes and gives it to
 * a listener thread; that thread reads a batch of messages at a time and translates each one it
 * knows. Link messages carry their own flags, while address messages need a separate query for the
 * interface's state.
 */
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <climits>
#include <vector>

#include "platform/net/Adapters.h"
#include "platform/net/internal/Listener.h"
#include "platform/net/internal/Netlink.h"

namespace corvane {
namespace {

constexpr size_t cLongestNotification = 32768;

// Asks for the state as it is now, not as it was when the message was sent. An interface that has
// vanished since then has no name any more and counts as not running.
bool IsRunning(const TFileDescriptor& socket, std::uint32_t index) {
    ifreq request{};
    return if_indextoname(index, request.ifr_name) && ioctl(socket.Get(), SIOCGIFFLAGS, &request) == 0 &&
           (request.ifr_flags & IFF_RUNNING);
}

void ReportLink(const nlmsghdr& message, const TIPInterfaceChangeCallback& callback) {
    const auto& link = *static_cast<const ifinfomsg*>(nlmsg_data(&message));
    if (link.ifi_family != AF_UNSPEC)  // a bridge speaking of its ports
        return;
    // A deleted link is reported as not connected, whatever flags its last message carries.
    const bool deleted = message.nlmsg_type == RTM_DELLINK;
    const bool added = link.ifi_change == UINT_MAX;  // all of its flags count as changed
    const auto type = deleted ? MibDeleteInstance : added ? MibAddInstance : MibParameterNotification;
    // A link message concerns no address family, but a row must name one, so each change is
    // reported twice.
    for (const TAddressFamily family : {afInet, afInet6})
        callback({family, static_cast<std::uint32_t>(link.ifi_index), !deleted && (link.ifi_flags & IFF_RUNNING)},
                 type);
}

void ReportChanges(const TFileDescriptor& socket, const TIPInterfaceChangeCallback& callback) {
    // A vector of headers rather than bytes gives the buffer the alignment that the message
    // structures need.
    std::vector<nlmsghdr> buffer(cLongestNotification / sizeof(nlmsghdr));
    // If nothing is waiting, recv returns -1 instead of blocking the listener, and the loop below
    // does not run.
    auto size = static_cast<int>(recv(socket.Get(), buffer.data(), cLongestNotification, MSG_DONTWAIT));
    // One datagram can hold several messages. nlmsg_next reduces the remaining size as it
    // advances, and nlmsg_ok ends the loop at an incomplete message.
    for (nlmsghdr* message = buffer.data(); size > 0 && nlmsg_ok(message, size); message = nlmsg_next(message, &size)) {
        if (message->nlmsg_type == RTM_NEWLINK || message->nlmsg_type == RTM_DELLINK) {
            ReportLink(*message, callback);
        } else if (message->nlmsg_type == RTM_NEWADDR || message->nlmsg_type == RTM_DELADDR) {
            const auto& address = *static_cast<const ifaddrmsg*>(nlmsg_data(message));
            const TAddressFamily family = address.ifa_family == AF_INET ? afInet : afInet6;
            // A gained and a lost address look the same to the callback: the interface's
            // parameters changed.
            callback({family, address.ifa_index, IsRunning(socket, address.ifa_index)}, MibParameterNotification);
        }
    }
}

}  // namespace

std::unique_ptr<TThread> NotifyIpInterfaceChange(TIPInterfaceChangeCallback callback) try {
    TFileDescriptor kernel(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    const sockaddr_nl groups{.nl_family = AF_NETLINK,
                             .nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR};
    if (bind(kernel.Get(), reinterpret_cast<const sockaddr*>(&groups), sizeof groups) != 0)
        return nullptr;
    // The listener takes over both the socket and the callback, so neither depends on the caller's
    // scope.
    return std::make_unique<TSocketListener>(
        std::move(kernel), [notify = std::move(callback)](const auto& socket) { ReportChanges(socket, notify); });
} catch (const EOSError&) {
    return nullptr;
}

}  // namespace corvane
