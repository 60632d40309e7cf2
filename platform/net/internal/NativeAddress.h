#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <string_view>

#include "platform/net/Address.h"

namespace corvane {

/// An IPv4 peer of a dual-stack socket comes out as IPv4; an address that is not IP has the family afUnspec.
TSockAddr FromNative(const sockaddr& address);

/// An address as the system's socket calls take it.
class TNativeAddress {
public:
    explicit TNativeAddress(const TSockAddr& address);
    /// A name in the abstract namespace of Unix sockets. It is no file, and so ends with the socket that has it.
    explicit TNativeAddress(std::string_view localName);

    static constexpr size_t cMaxLocalName = sizeof(sockaddr_un::sun_path) - 1;

    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&FStorage); }
    socklen_t Size() const { return FSize; }
    int Family() const { return FStorage.ss_family; }

private:
    sockaddr_storage FStorage{};
    socklen_t FSize = 0;
};

}  // namespace corvane
