/*
 * Builds a picture of the machine's network adapters from the kernel's netlink tables and the
 * resolver's configuration. GetAdaptersAddresses reads links first, since addresses and gateways
 * are then attached to the adapter with the same index, and adds DNS servers once it is known
 * which adapters have an address. GetInterfaceInfo filters that result. Each call starts afresh
 * and keeps no shared state.
 */
#include "platform/net/Adapters.h"

#include <netlink/route/addr.h>
#include <netlink/route/link.h>
#include <netlink/route/route.h>

#include <algorithm>

#include "platform/net/Icmp.h"
#include "platform/net/Resolver.h"
#include "platform/net/internal/NativeAddress.h"
#include "platform/net/internal/Netlink.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Library.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

// Both echo names lead to the same function, whereas the two ways to create a handle stay
// separate.
const TLibraryRegistration cIPHelper("Iphlpapi.dll", {{"IcmpCreateFile", &IcmpCreateFile},
                                                      {"Icmp6CreateFile", &Icmp6CreateFile},
                                                      {"IcmpSendEcho", &IcmpSendEcho},
                                                      {"Icmp6SendEcho2", &IcmpSendEcho},
                                                      {"ConvertLengthToIpv4Mask", &ConvertLengthToIpv4Mask}});

// Linux gives the loopback interface index 1 in each network namespace.
constexpr std::uint32_t cLoopbackIndex = 1;

using TAdapters = std::vector<TAdapterAddresses>;

/// Asks the kernel for one of its tables, and hands each entry to `add`.
template <class Entry, class Allocator>
TErrorCode ReadTable(Allocator allocate, void (*add)(Entry&, TAdapters&), TAdapters& adapters) {
    nl_cache* table = nullptr;
    if (const TErrorCode error = ErrorCodeOfNetlink(allocate(&table)))
        return error;
    // Takes ownership only after a successful allocation and frees the whole table on return. The
    // entries belong to the table, so the add functions must copy whatever they keep.
    const TNetlinkPtr<nl_cache> owner(table);
    for (nl_object* entry = nl_cache_get_first(table); entry; entry = nl_cache_get_next(entry))
        add(*reinterpret_cast<Entry*>(entry), adapters);
    return NO_ERROR;
}

// The pointer leads into the vector and is good only until an adapter is added. It is null for an
// unknown index, as when an interface appears after the links were read.
TAdapterAddresses* FindAdapter(TAdapters& adapters, int index) {
    const auto found = std::ranges::find(adapters, static_cast<std::uint32_t>(index), &TAdapterAddresses::IfIndex);
    return found != adapters.end() ? &*found : nullptr;
}

bool IsLinkLocal(const TSockAddr& address) {
    // Tests for fe80::/10, of which only the top two bits of the second byte count: fe80 and febf
    // match, fec0 does not.
    return address.Family == afInet6 && address.V6.Bytes[0] == 0xFE && (address.V6.Bytes[1] & 0xC0) == 0x80;
}

// Gives nothing for a missing address, such as the gateway of a route that has none, or for a
// family other than IPv4 and IPv6.
std::optional<TSockAddr> IPAddressOf(const nl_addr* source, const TAdapterAddresses& adapter) {
    sockaddr_storage storage{};
    auto& native = reinterpret_cast<sockaddr&>(storage);
    if (socklen_t size = sizeof storage; !source || nl_addr_fill_sockaddr(source, &native, &size) < 0)
        return std::nullopt;
    TSockAddr address = FromNative(native);
    // The same link-local address can exist on several links, so it is usable only together with
    // its interface.
    if (IsLinkLocal(address))
        address.ScopeId = adapter.IfIndex;
    return address.Family != afUnspec ? std::optional(address) : std::nullopt;
}

void AddLink(rtnl_link& link, TAdapters& adapters) {
    TAdapterAddresses& adapter = adapters.emplace_back();
    adapter.IfIndex = static_cast<std::uint32_t>(rtnl_link_get_ifindex(&link));
    adapter.AdapterName = rtnl_link_get_name(&link);
    const char* alias = rtnl_link_get_ifalias(&link);
    adapter.Description = alias ? alias : adapter.AdapterName;
    // Loopback reports a hardware address of zeros, which is left out so that PhysicalAddress
    // stays empty.
    if (const nl_addr* hardware = rtnl_link_get_addr(&link); hardware && !nl_addr_iszero(hardware)) {
        const auto* bytes = static_cast<const std::uint8_t*>(nl_addr_get_binary_addr(hardware));
        adapter.PhysicalAddress.assign(bytes, bytes + nl_addr_get_len(hardware));
    }
}

/// The kernel does not say where an address came from, but its flags and its shape tell.
std::pair<IP_PREFIX_ORIGIN, IP_SUFFIX_ORIGIN> OriginOf(rtnl_addr& entry, const TSockAddr& address) {
    const unsigned flags = rtnl_addr_get_flags(&entry);
    // An interface identifier made from a hardware address has FF FE in its middle:
    // 00:11:22:33:44:55 becomes 0211:22ff:fe33:4455, with these two at bytes 11 and 12. For IPv4
    // the bytes are zero and the result goes unused.
    const bool fromHardware = address.V6.Bytes[11] == 0xFF && address.V6.Bytes[12] == 0xFE;
    const IP_SUFFIX_ORIGIN generated = fromHardware ? IpSuffixOriginLinkLayerAddress : IpSuffixOriginRandom;
    if (rtnl_addr_get_scope(&entry) == RT_SCOPE_HOST)
        return {IpPrefixOriginWellKnown, IpSuffixOriginWellKnown};
    // Must precede the test for permanent addresses, because the kernel marks its own link-local
    // addresses as permanent too.
    if (IsLinkLocal(address))
        return {IpPrefixOriginWellKnown, generated};
    if (flags & IFA_F_PERMANENT)
        return {IpPrefixOriginManual, IpSuffixOriginManual};
    // What remains has a limited lifetime. For IPv4 that points to a DHCP lease, and so does a
    // single IPv6 address with prefix 128; router advertisements bring shorter prefixes.
    if (address.Family == afInet || rtnl_addr_get_prefixlen(&entry) == 128)
        return {IpPrefixOriginDhcp, IpSuffixOriginDhcp};
    return {IpPrefixOriginRouterAdvertisement, generated};
}

void AddAddress(rtnl_addr& entry, TAdapters& adapters) {
    TAdapterAddresses* adapter = FindAdapter(adapters, rtnl_addr_get_ifindex(&entry));
    // An address of an unknown interface or of another family is dropped without an error.
    if (const auto address = adapter ? IPAddressOf(rtnl_addr_get_local(&entry), *adapter) : std::nullopt) {
        const auto [prefixOrigin, suffixOrigin] = OriginOf(entry, *address);
        const auto prefixLength = static_cast<std::uint32_t>(rtnl_addr_get_prefixlen(&entry));
        adapter->UnicastAddresses.push_back({*address, prefixLength, prefixOrigin, suffixOrigin});
    }
}

void AddGateways(rtnl_route& route, TAdapters& adapters) {
    // A default route has no destination or one of prefix length 0. Routes to particular networks
    // are skipped.
    if (const nl_addr* destination = rtnl_route_get_dst(&route); destination && nl_addr_get_prefixlen(destination) > 0)
        return;
    // A multipath route has several next hops, possibly on different interfaces, and each goes to
    // its own adapter.
    for (int i = 0; i < rtnl_route_get_nnexthops(&route); ++i) {
        rtnl_nexthop* hop = rtnl_route_nexthop_n(&route, i);
        TAdapterAddresses* adapter = FindAdapter(adapters, rtnl_route_nh_get_ifindex(hop));
        const auto gateway = adapter ? IPAddressOf(rtnl_route_nh_get_gateway(hop), *adapter) : std::nullopt;
        // Several default routes, for example with different metrics, may share a gateway, which
        // is listed once per adapter.
        if (gateway && std::ranges::find(adapter->Gateways, *gateway) == adapter->Gateways.end())
            adapter->Gateways.push_back(*gateway);
    }
}

struct TDnsServer {
    TSockAddr Address;
    /// The interface, by name or index, through which a link-local server is reached; empty for any.
    std::string Zone;
};

// Accepts numeric addresses only and ignores lines that it cannot parse. A missing configuration
// file means no servers, not a failure.
std::vector<TDnsServer> ReadDnsServers() try {
    constexpr std::string_view cKeyword = "nameserver";
    const std::string configuration = ReadFile("/etc/resolv.conf");
    std::vector<TDnsServer> servers;
    for (const std::string_view line : CvTokenize(configuration, '\n')) {
        if (!line.starts_with(cKeyword))
            continue;
        const std::string_view rest = CvTrim(line.substr(cKeyword.size()));
        // Cuts off trailing text first and then the zone: "fe80::1%eth0 # home" gives the address
        // "fe80::1" and the zone "eth0".
        const auto [text, zone, hasZone] = Cut(rest.substr(0, rest.find_first_of(" \t#;")), "%");
        if (const auto v4 = RtlIpv4StringToAddressW(text))
            servers.push_back({{.Family = afInet, .V4 = *v4}});
        else if (const auto v6 = RtlIpv6StringToAddressW(text))
            servers.push_back({{.Family = afInet6, .V6 = *v6}, std::string(zone)});
    }
    return servers;
} catch (const EFOpenError&) {
    return {};
}

/// A link-local server belongs to the adapter that its zone names, or without a zone to each.
bool Serves(const TDnsServer& server, const TAdapterAddresses& adapter) {
    return !IsLinkLocal(server.Address) || server.Zone.empty() || server.Zone == adapter.AdapterName ||
           server.Zone == std::to_string(adapter.IfIndex);
}

void AddDnsServers(TAdapters& adapters) {
    const std::vector<TDnsServer> servers = ReadDnsServers();
    for (TAdapterAddresses& adapter : adapters) {
        // An adapter without an address cannot reach a server, so AddAddress must have run before
        // this.
        if (adapter.IfIndex == cLoopbackIndex || adapter.UnicastAddresses.empty())
            continue;
        for (const TDnsServer& server : servers) {
            if (!Serves(server, adapter))
                continue;
            // Changes the adapter's own copy, since the same server may be given to the next
            // adapter with another scope.
            TSockAddr& address = adapter.DnsServers.emplace_back(server.Address);
            if (IsLinkLocal(address))
                address.ScopeId = adapter.IfIndex;
        }
    }
}

}  // namespace

TErrorCode GetAdaptersAddresses(std::vector<TAdapterAddresses>& adapters) {
    adapters.clear();
    TNetlinkPtr<nl_sock> kernel;
    // The three readers refer to the socket pointer itself, so they may be defined before
    // ConnectNetlink fills it.
    const auto links = [&](nl_cache** table) { return rtnl_link_alloc_cache(kernel.get(), AF_UNSPEC, table); };
    const auto addresses = [&](nl_cache** table) { return rtnl_addr_alloc_cache(kernel.get(), table); };
    const auto routes = [&](nl_cache** table) { return rtnl_route_alloc_cache(kernel.get(), AF_UNSPEC, 0, table); };
    if (const TErrorCode error = ConnectNetlink(NETLINK_ROUTE, kernel))
        return error;
    // On failure from here on, the caller's vector keeps what was read so far, so its contents
    // count only with NO_ERROR.
    if (const TErrorCode error = ReadTable(links, AddLink, adapters))
        return error;
    if (const TErrorCode error = ReadTable(addresses, AddAddress, adapters))
        return error;
    if (const TErrorCode error = ReadTable(routes, AddGateways, adapters))
        return error;
    AddDnsServers(adapters);
    // Comes last, as it moves the adapters. False sorts before true, so indexes 1, 2 and 3 end up
    // as 2, 3, 1.
    std::ranges::sort(adapters, {}, [](const TAdapterAddresses& adapter) {
        return std::pair(adapter.IfIndex == cLoopbackIndex, adapter.IfIndex);
    });
    return NO_ERROR;
}

TErrorCode GetInterfaceInfo(std::vector<TAdapterIndexMap>& interfaces) {
    // The result stays empty if the adapters cannot be read, because they go into a separate
    // vector first.
    interfaces.clear();
    TAdapters adapters;
    if (const TErrorCode error = GetAdaptersAddresses(adapters))
        return error;
    const auto isV4 = [](const TUnicastAddress& unicast) { return unicast.Address.Family == afInet; };
    for (const TAdapterAddresses& adapter : adapters)
        if (adapter.IfIndex != cLoopbackIndex && std::ranges::any_of(adapter.UnicastAddresses, isV4))
            interfaces.push_back({adapter.IfIndex, adapter.AdapterName});
    return NO_ERROR;
}

TErrorCode IpReleaseAddress(const TAdapterIndexMap&) {
    return ERROR_NOT_SUPPORTED;
}

TErrorCode IpRenewAddress(const TAdapterIndexMap&) {
    return ERROR_NOT_SUPPORTED;
}

std::optional<TInAddr> ConvertLengthToIpv4Mask(std::uint32_t length) {
    if (length > 32)
        return std::nullopt;
    TInAddr mask;
    for (std::uint32_t bit = 0; bit < length; ++bit)
        mask.Bytes[bit / 8] |= 0x80 >> (bit % 8);
    return mask;
}

}  // namespace corvane
