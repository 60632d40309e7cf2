#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Address.h"

namespace corvane::httpapi {

inline constexpr TSockAddr cAnyV4{.Family = afInet};
inline constexpr TSockAddr cAnyV6{.Family = afInet6};
inline constexpr TSockAddr cLoopbackV4{.Family = afInet, .V4 = {{127, 0, 0, 1}}};
inline constexpr TSockAddr cLoopbackV6{.Family = afInet6, .V6 = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}};

/// Takes numeric text only, such as "127.0.0.1", "[::1]" or "fe80::1%2". The port is 0.
std::optional<TSockAddr> ParseAddress(std::string_view text);
/// Without the port.
std::string AddressText(const TSockAddr& address);

constexpr TSockAddr WithPort(TSockAddr address, std::uint16_t port) {
    address.Port = port;
    return address;
}

/// Whether a socket that listens on `address`, whose port is 0, gets the connections to the address of `other`.
constexpr bool Covers(const TSockAddr& address, const TSockAddr& other) {
    return address == TSockAddr{.Family = other.Family} || address == WithPort(other, 0);
}

}  // namespace corvane::httpapi
