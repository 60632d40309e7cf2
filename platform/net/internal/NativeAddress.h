#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/net/Address.h"

namespace corvane {

/// An IPv4 peer of a dual-stack socket comes out as IPv4; an address that is not IP has the family afUnspec.
TSockAddr FromNative(const sockaddr& address);

/// An address as the system's socket calls take it.
class TNativeAddress {
public:
    explicit TNativeAddress(const TSockAddr& address);

    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&FStorage); }
    socklen_t Size() const { return Family() == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6); }
    int Family() const { return FStorage.ss_family; }

private:
    sockaddr_storage FStorage{};
};

}  // namespace corvane
