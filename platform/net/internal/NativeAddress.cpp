#include "platform/net/internal/NativeAddress.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace corvane {

TSockAddr FromNative(const sockaddr& address) {
    if (address.sa_family == AF_INET) {
        sockaddr_in v4;
        std::memcpy(&v4, &address, sizeof v4);
        return {.Family = afInet, .Port = ntohs(v4.sin_port), .V4 = std::bit_cast<TInAddr>(v4.sin_addr)};
    }
    if (address.sa_family != AF_INET6)
        return {};
    sockaddr_in6 v6;
    std::memcpy(&v6, &address, sizeof v6);
    const std::uint16_t port = ntohs(v6.sin6_port);
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr))
        return {.Family = afInet, .Port = port, .V4 = std::bit_cast<TInAddr>(v6.sin6_addr.s6_addr32[3])};
    return {.Family = afInet6, .Port = port, .V6 = std::bit_cast<TIn6Addr>(v6.sin6_addr), .ScopeId = v6.sin6_scope_id};
}

TNativeAddress::TNativeAddress(const TSockAddr& address) {
    if (address.Family == afInet) {
        const sockaddr_in v4{
            .sin_family = AF_INET, .sin_port = htons(address.Port), .sin_addr = std::bit_cast<in_addr>(address.V4)};
        std::memcpy(&FStorage, &v4, sizeof v4);
        FSize = sizeof v4;
    } else if (address.Family == afInet6) {
        const sockaddr_in6 v6{.sin6_family = AF_INET6,
                              .sin6_port = htons(address.Port),
                              .sin6_addr = std::bit_cast<in6_addr>(address.V6),
                              .sin6_scope_id = address.ScopeId};
        std::memcpy(&FStorage, &v6, sizeof v6);
        FSize = sizeof v6;
    }
}

TNativeAddress::TNativeAddress(std::string_view localName) {
    sockaddr_un local{.sun_family = AF_UNIX};
    FSize = offsetof(sockaddr_un, sun_path) + 1 + localName.copy(local.sun_path + 1, cMaxLocalName);
    std::memcpy(&FStorage, &local, sizeof local);
}

}  // namespace corvane
