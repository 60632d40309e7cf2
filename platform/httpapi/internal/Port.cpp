#include "platform/httpapi/internal/Port.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <cerrno>

#include "platform/httpapi/internal/Configuration.h"
#include "platform/net/internal/NativeAddress.h"
#include "platform/rtl/Text.h"

namespace corvane::httpapi {
namespace {

int Precedence(const TRoute& route) {
    if (route.Prefix.HasWildcardHost())
        return route.Prefix.Host == "+" ? 3 : 0;
    return route.NeedsHostName ? 2 : 1;
}

bool Matches(const TRoute& route, const THTTP_REQUEST& request, const TSockAddr& localAddress) {
    const std::string_view host = request.CookedUrl.Host;
    return route.Prefix.CoversPath(request.CookedUrl.AbsPath) &&
           (!route.NeedsHostName || CvSameText(host.substr(0, host.rfind(':')), route.Prefix.Host)) &&
           std::ranges::any_of(route.Addresses,
                               [&](const TSockAddr& address) { return Covers(address, localAddress); });
}

bool Enable(const TFileDescriptor& socket, int level, int option) {
    const int on = 1;
    return setsockopt(socket.Get(), level, option, &on, sizeof on) == 0;
}

TErrorCode ListenError(int error) {
    switch (error) {
        case EADDRINUSE: return ERROR_SHARING_VIOLATION;
        case EADDRNOTAVAIL:
        case EAFNOSUPPORT:
        case ENODEV: return ERROR_INVALID_NETNAME;
        default: return ErrorCodeOfErrno(error);
    }
}

}  // namespace

TRoute::TRoute(TUrlPrefix prefix, const TUrlGroup& group, THTTP_URL_CONTEXT context)
    : Prefix(std::move(prefix)), Group(&group), Context(context) {
    const std::string_view host = Prefix.Host;
    if (const auto address = ParseAddress(host)) {
        Addresses = {*address};
    } else if (host == "localhost" || host.ends_with(".localhost")) {
        Addresses = {cLoopbackV4, cLoopbackV6};
        NeedsHostName = host != "localhost";
    } else {
        Addresses = ListenAddresses();
        if (Addresses.empty())
            Addresses = {cAnyV4, cAnyV6};
        NeedsHostName = !Prefix.HasWildcardHost();
    }
}

TErrorCode TPort::Add(TRoute route) {
    if (route.Prefix.Secure != FSecure)
        return ERROR_SHARING_VIOLATION;
    if (std::ranges::count(FRoutes, route.Prefix, &TRoute::Prefix) > 0)
        return ERROR_ALREADY_EXISTS;
    const auto rank = [](const TRoute& of) { return std::pair(of.Prefix.Path.size(), Precedence(of)); };
    const auto place = std::ranges::upper_bound(FRoutes, rank(route), std::greater(), rank);
    const auto added = FRoutes.insert(place, std::move(route));

    TErrorCode error = UpdateListeners();
    const auto isServed = [&](const TSockAddr& address) {
        return std::ranges::any_of(FListeners,
                                   [&](const TListener& listener) { return Covers(listener.Address, address); });
    };
    if (error == NO_ERROR && std::ranges::none_of(added->Addresses, isServed))
        error = ERROR_INVALID_NETNAME;
    if (error != NO_ERROR) {
        FRoutes.erase(added);
        UpdateListeners();
    }
    return error;
}

bool TPort::Remove(const TUrlGroup& group, const TUrlPrefix* prefix) {
    const auto isMeant = [&](const TRoute& route) {
        return route.Group == &group && (!prefix || route.Prefix == *prefix);
    };
    if (std::erase_if(FRoutes, isMeant) == 0)
        return false;
    UpdateListeners();
    return true;
}

const TRoute* TPort::FindRoute(const THTTP_REQUEST& request, const TSockAddr& localAddress) const {
    for (const TRoute& route : FRoutes)
        if (Matches(route, request, localAddress))
            return &route;
    return nullptr;
}

std::vector<TSockAddr> TPort::NeededAddresses() const {
    std::vector<TSockAddr> needed;
    for (const TRoute& route : FRoutes) {
        for (const TSockAddr& address : route.Addresses) {
            if (std::ranges::any_of(needed, [&](const TSockAddr& other) { return Covers(other, address); }))
                continue;
            std::erase_if(needed, [&](const TSockAddr& other) { return Covers(address, other); });
            needed.push_back(address);
        }
    }
    return needed;
}

TErrorCode TPort::UpdateListeners() {
    // The kernel lets no socket for every address stand beside one for a single address, so closing comes first.
    // Shutting down frees the address at once, even while a child process that is being started shares the socket.
    const std::vector<TSockAddr> needed = NeededAddresses();
    std::erase_if(FListeners, [&](const TListener& listener) {
        const bool obsolete = std::ranges::count(needed, listener.Address) == 0;
        if (obsolete)
            shutdown(listener.Socket.Get(), SHUT_RDWR);
        return obsolete;
    });

    TErrorCode result = NO_ERROR;
    for (const TSockAddr& address : needed) {
        if (std::ranges::count(FListeners, address, &TListener::Address) > 0)
            continue;
        const TErrorCode error = Listen(address);
        const bool lacksIPv6 = error == ERROR_INVALID_NETNAME && (address == cAnyV6 || address == cLoopbackV6);
        if (result == NO_ERROR && !lacksIPv6)
            result = error;
    }
    return result;
}

TErrorCode TPort::Listen(const TSockAddr& address) {
    const TNativeAddress native(WithPort(address, FNumber));
    TFileDescriptor listener(socket(native.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // Accepted sockets inherit TCP_NODELAY.
    if (!listener || !Enable(listener, SOL_SOCKET, SO_REUSEADDR) || !Enable(listener, IPPROTO_TCP, TCP_NODELAY) ||
        (address.Family == afInet6 && !Enable(listener, IPPROTO_IPV6, IPV6_V6ONLY)) ||
        bind(listener.Get(), native.Get(), native.Size()) != 0 || listen(listener.Get(), SOMAXCONN) != 0)
        return ListenError(errno);
    const std::uint64_t id = NewId();
    if (!FPoller.Watch(listener.Get(), id))
        return ListenError(errno);
    FListeners.push_back({address, std::move(listener), id});
    return NO_ERROR;
}

}  // namespace corvane::httpapi
