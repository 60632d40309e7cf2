#include "network/uCvIPHelper/Addresses.h"

#include <fmt/core.h>

#include <algorithm>
#include <optional>

#include "network/uCvIPHelper/internal/Bindings.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

std::string FullText(const TIn6Addr& address) {
    std::string text;
    for (size_t i = 0; i < address.Bytes.size(); i += 2)
        text += fmt::format("{}{:02X}{:02X}", i > 0 ? ":" : "", address.Bytes[i], address.Bytes[i + 1]);
    return text;
}

template <class Address>
std::optional<Address> Parse(std::optional<Address> (*parser)(std::string_view), std::string_view text) {
    if (!parser)
        throw Exception("This function is not supported by your version of Windows!");
    return parser(text);
}

/// Without a resolver only address literals can be read.
std::optional<TSockAddr> ParseLiteral(std::string_view text, TCvIPAddrType type) {
    if (type == ipV4 && IsDigit(text.front())) {
        if (const auto address = Parse(IPBindings().RtlIpv4StringToAddressW, text))
            return TSockAddr{.Family = afInet, .V4 = *address};
    } else if (type == ipV6 && (IsDigit(text.front()) || text.front() == '[')) {
        if (const auto address = Parse(IPBindings().RtlIpv6StringToAddressW, text))
            return TSockAddr{.Family = afInet6, .V6 = *address};
    }
    return std::nullopt;
}

std::optional<TSockAddr> Resolve(std::string_view text, TCvIPAddrType type) {
    if (text.empty())
        return std::nullopt;
    const auto getAddrInfo = IPBindings().GetAddrInfoW;
    if (!getAddrInfo)
        return ParseLiteral(text, type);
    const auto addresses = getAddrInfo(text, type == ipV4 ? afInet : afInet6);
    return addresses.empty() ? std::nullopt : std::optional(addresses.front());
}

}  // namespace

bool CvIsValidIPV4Addr(std::string_view text) {
    const auto parts = CvTokenize(text, '.');
    return parts.size() == 4 && std::ranges::all_of(parts, [](std::string_view part) {
               const int value = TryStrToInt(part).value_or(-1);
               return value >= 0 && value <= 255;
           });
}

std::string CvIPAddrToStr(const TInAddr& address) {
    const auto [a, b, c, d] = address.Bytes;
    return fmt::format("{}.{}.{}.{}", a, b, c, d);
}

std::string CvIPAddrToStr(const TIn6Addr& address, std::uint32_t scopeId) {
    const auto toString = IPBindings().RtlIpv6AddressToStringW;
    std::string text = toString ? toString(address) : FullText(address);
    if (scopeId != 0 && StartsText(text, "fe80:"))
        text += fmt::format("%{}", scopeId);
    return text;
}

std::string CvIPAddrToStr(const TSockAddr& address) {
    switch (address.Family) {
        case afInet: return CvIPAddrToStr(address.V4);
        case afInet6: return CvIPAddrToStr(address.V6, address.ScopeId);
        default: throw Exception("Invalid socket fammilly");
    }
}

bool CvStrToIPAddr(std::string_view text, TInAddr& address) {
    const auto found = Resolve(text, ipV4);
    address = found.value_or(TSockAddr()).V4;
    return found.has_value();
}

bool CvStrToIPAddr(std::string_view text, TIn6Addr& address) {
    std::uint32_t scopeId = 0;
    return CvStrToIPAddr(text, address, scopeId);
}

bool CvStrToIPAddr(std::string_view text, TIn6Addr& address, std::uint32_t& scopeId) {
    const auto found = Resolve(text, ipV6);
    address = found.value_or(TSockAddr()).V6;
    scopeId = found ? found->ScopeId : 0;
    return found.has_value();
}

std::string CvResolveHostName(std::string_view hostName, std::initializer_list<TCvIPAddrType> types) {
    for (const TCvIPAddrType type : TypesToTry(types))
        if (const auto address = Resolve(hostName, type))
            return CvIPAddrToStr(*address);
    return {};
}

std::string CvGetHostName() {
    return GetHostName();
}

}  // namespace corvane
