#pragma once

#include <sys/socket.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::httpapi {

/// An IPv4 or IPv6 address. Starts as 0.0.0.0.
struct TAddress {
    bool IsV6 = false;
    std::array<std::uint8_t, 16> Bytes{};
    std::uint32_t ScopeId = 0;

    /// Takes numeric text only.
    static std::optional<TAddress> Parse(std::string_view text);
    std::string ToString() const;

    bool IsAny() const { return Bytes == decltype(Bytes){}; }
    bool IsLoopback() const;
    /// Whether a socket that listens here gets the connections to `other`.
    bool Covers(const TAddress& other) const { return IsAny() ? IsV6 == other.IsV6 : *this == other; }

    bool operator==(const TAddress&) const = default;
};

inline constexpr TAddress cAnyV4{};
inline constexpr TAddress cAnyV6{true};
inline constexpr TAddress cLoopbackV4{false, {127, 0, 0, 1}};
inline constexpr TAddress cLoopbackV6{true, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};

struct TEndpoint {
    TAddress Address;
    std::uint16_t Port = 0;

    static TEndpoint Of(const sockaddr_storage& native);
    sockaddr_storage ToNative() const;
};

}  // namespace corvane::httpapi
