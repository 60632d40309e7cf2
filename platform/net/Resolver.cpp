#include "platform/net/Resolver.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <unistd.h>

#include <memory>

#include "platform/net/internal/NativeAddress.h"
#include "platform/rtl/Library.h"

namespace corvane {
namespace {

const TLibraryRegistration cWinsock("ws2_32.dll", {{"GetAddrInfoW", &GetAddrInfoW}});
const TLibraryRegistration cNtdll("Ntdll.dll", {{"RtlIpv6AddressToStringW", &RtlIpv6AddressToStringW},
                                                {"RtlIpv4StringToAddressW", &RtlIpv4StringToAddressW},
                                                {"RtlIpv6StringToAddressW", &RtlIpv6StringToAddressW}});

/// The system would read a text with a NUL in it as a shorter one, so it gets an empty one instead.
std::string SystemText(std::string_view text) {
    return std::string(text.find('\0') == std::string_view::npos ? text : std::string_view());
}

std::string_view WithoutBrackets(std::string_view text) {
    return text.starts_with('[') && text.ends_with(']') ? text.substr(1, text.size() - 2) : text;
}

}  // namespace

std::vector<TSockAddr> GetAddrInfoW(std::string_view host, TAddressFamily family) {
    const addrinfo hints{.ai_family = TNativeAddress(TSockAddr{.Family = family}).Family(), .ai_socktype = SOCK_STREAM};
    const std::string name = SystemText(WithoutBrackets(host));
    addrinfo* first = nullptr;
    if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &first) != 0)
        return {};
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(first, &freeaddrinfo);
    std::vector<TSockAddr> addresses;
    for (const addrinfo* entry = first; entry; entry = entry->ai_next)
        if (const TSockAddr address = FromNative(*entry->ai_addr); family == afUnspec || address.Family == family)
            addresses.push_back(address);
    return addresses;
}

std::string RtlIpv6AddressToStringW(const TIn6Addr& address) {
    char text[INET6_ADDRSTRLEN];
    return inet_ntop(AF_INET6, address.Bytes.data(), text, sizeof text);
}

std::optional<TInAddr> RtlIpv4StringToAddressW(std::string_view text) {
    TInAddr address;
    if (inet_pton(AF_INET, SystemText(text).c_str(), address.Bytes.data()) != 1)
        return std::nullopt;
    return address;
}

std::optional<TIn6Addr> RtlIpv6StringToAddressW(std::string_view text) {
    TIn6Addr address;
    if (inet_pton(AF_INET6, SystemText(WithoutBrackets(text)).c_str(), address.Bytes.data()) != 1)
        return std::nullopt;
    return address;
}

std::string GetHostName() {
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

}  // namespace corvane
