#pragma once

// Names, addresses and their texts. Everything here is thread-safe.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/Address.h"

namespace corvane {

// The entry points of "ws2_32.dll".

/// The addresses of a host name or an address literal, best first; none when it does not resolve.
std::vector<TSockAddr> GetAddrInfoW(std::string_view host, TAddressFamily family);

// The entry points of "Ntdll.dll". They never ask a name server.

std::string RtlIpv6AddressToStringW(const TIn6Addr& address);
std::optional<TInAddr> RtlIpv4StringToAddressW(std::string_view text);
/// The address may stand in square brackets.
std::optional<TIn6Addr> RtlIpv6StringToAddressW(std::string_view text);

/// This machine's name.
std::string GetHostName();

}  // namespace corvane
