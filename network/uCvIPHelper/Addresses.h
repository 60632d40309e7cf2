#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/net/Address.h"

namespace corvane {

enum TCvIPAddrType : std::uint8_t { ipV4, ipV6 };

/// Binds the system's network libraries, and raises when one is missing. Whatever needs them calls this by itself.
/// Thread-safe, and free after the first success.
void InitializeWinsock();

/// Whether the text is four numbers from 0 to 255 with dots between them.
bool CvIsValidIPV4Addr(std::string_view text);

std::string CvIPAddrToStr(const TInAddr& address);
/// A link-local address gets its scope id, if it has one: "fe80::1%2".
std::string CvIPAddrToStr(const TIn6Addr& address, std::uint32_t scopeId = 0);
/// Without the port. Raises for an address that is neither IPv4 nor IPv6.
std::string CvIPAddrToStr(const TSockAddr& address);

/// Reads an address or looks up a host name, which may block. False when there is no address of that family.
bool CvStrToIPAddr(std::string_view text, TInAddr& address);
bool CvStrToIPAddr(std::string_view text, TIn6Addr& address);
bool CvStrToIPAddr(std::string_view text, TIn6Addr& address, std::uint32_t& scopeId);

/// The host's first address of the first of the types that it has; empty when it has none. No types means IPv4, then
/// IPv6.
std::string CvResolveHostName(std::string_view hostName, std::initializer_list<TCvIPAddrType> types = {});

/// This machine's name.
std::string CvGetHostName();

}  // namespace corvane
