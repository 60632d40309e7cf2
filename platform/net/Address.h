#pragma once

#include <array>
#include <cstdint>

namespace corvane {

enum TAddressFamily : std::uint16_t { afUnspec = 0, afInet = 2, afInet6 = 23 };

/// An IPv4 address, in network byte order.
struct TInAddr {
    std::array<std::uint8_t, 4> Bytes{};

    friend constexpr bool operator==(const TInAddr&, const TInAddr&) = default;
};

/// An IPv6 address, in network byte order.
struct TIn6Addr {
    std::array<std::uint8_t, 16> Bytes{};

    friend constexpr bool operator==(const TIn6Addr&, const TIn6Addr&) = default;
};

/// One end of a connection. `Family` says which of the two addresses counts.
struct TSockAddr {
    TAddressFamily Family = afUnspec;
    std::uint16_t Port = 0;
    TInAddr V4;
    TIn6Addr V6;
    /// The interface that a link-local IPv6 address belongs to.
    std::uint32_t ScopeId = 0;

    friend constexpr bool operator==(const TSockAddr&, const TSockAddr&) = default;
};

}  // namespace corvane
