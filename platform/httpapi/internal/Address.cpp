/*
 * Turns numeric address text into a socket address and back, trying IPv4 first and keeping an IPv6
 * scope as the number after "%".
 */
#include "platform/httpapi/internal/Address.h"

#include <fmt/core.h>

#include "platform/net/Resolver.h"
#include "platform/rtl/Text.h"

namespace corvane::httpapi {

std::optional<TSockAddr> ParseAddress(std::string_view text) {
    if (const auto v4 = RtlIpv4StringToAddressW(text))
        return TSockAddr{.Family = afInet, .V4 = *v4};
    const TCut scope = Cut(text, "%");
    const auto v6 = RtlIpv6StringToAddressW(scope.Before);
    // Without "%" the scope is 0; a scope that is not a number, as in "fe80::1%eth0", refuses the
    // whole address.
    const auto scopeId = TryStrToInt<std::uint32_t>(scope.Found ? scope.After : "0");
    if (!v6 || !scopeId)
        return std::nullopt;
    return TSockAddr{.Family = afInet6, .V6 = *v6, .ScopeId = *scopeId};
}

std::string AddressText(const TSockAddr& address) {
    if (const auto& bytes = address.V4.Bytes; address.Family == afInet)
        return fmt::format("{}.{}.{}.{}", bytes[0], bytes[1], bytes[2], bytes[3]);
    const std::string text = RtlIpv6AddressToStringW(address.V6);
    return address.ScopeId == 0 ? text : fmt::format("{}%{}", text, address.ScopeId);
}

}  // namespace corvane::httpapi
