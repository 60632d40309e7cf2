#pragma once

// The machine's network interfaces. Everything here is thread-safe.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/Address.h"
#include "platform/rtl/SystemError.h"

namespace corvane {

class TThread;

enum IP_PREFIX_ORIGIN : std::uint8_t {
    IpPrefixOriginOther,
    IpPrefixOriginManual,
    IpPrefixOriginWellKnown,
    IpPrefixOriginDhcp,
    IpPrefixOriginRouterAdvertisement
};

enum IP_SUFFIX_ORIGIN : std::uint8_t {
    IpSuffixOriginOther,
    IpSuffixOriginManual,
    IpSuffixOriginWellKnown,
    IpSuffixOriginDhcp,
    IpSuffixOriginLinkLayerAddress,
    IpSuffixOriginRandom
};

struct TUnicastAddress {
    TSockAddr Address;
    std::uint32_t OnLinkPrefixLength = 0;
    IP_PREFIX_ORIGIN PrefixOrigin = IpPrefixOriginOther;
    IP_SUFFIX_ORIGIN SuffixOrigin = IpSuffixOriginOther;
};

struct TAdapterAddresses {
    /// Such as "eth0".
    std::string AdapterName;
    /// The interface's alias or, without one, its name.
    std::string Description;
    std::uint32_t IfIndex = 0;
    /// Empty for loopback and tunnels.
    std::vector<std::uint8_t> PhysicalAddress;
    std::vector<TUnicastAddress> UnicastAddresses;
    /// Those of the default routes.
    std::vector<TSockAddr> Gateways;
    /// The resolver's, for every adapter that has an address, but a link-local one only for the adapter that its zone
    /// names; none for loopback.
    std::vector<TSockAddr> DnsServers;
};

/// By interface index, but with loopback last.
TErrorCode GetAdaptersAddresses(std::vector<TAdapterAddresses>& adapters);

struct TAdapterIndexMap {
    std::uint32_t Index = 0;
    std::string Name;
};

/// The interfaces that have an IPv4 address, without loopback.
TErrorCode GetInterfaceInfo(std::vector<TAdapterIndexMap>& interfaces);

/// Leases belong to whichever DHCP client the machine runs: both return ERROR_NOT_SUPPORTED.
TErrorCode IpReleaseAddress(const TAdapterIndexMap& adapter);
TErrorCode IpRenewAddress(const TAdapterIndexMap& adapter);

/// Nothing for a length above 32. An entry point of "Iphlpapi.dll".
std::optional<TInAddr> ConvertLengthToIpv4Mask(std::uint32_t length);

enum TMIB_NOTIFICATION_TYPE : std::uint8_t {
    MibParameterNotification,
    MibAddInstance,
    MibDeleteInstance,
    MibInitialNotification
};

struct TMibIPInterfaceRow {
    TAddressFamily Family = afUnspec;
    std::uint32_t InterfaceIndex = 0;
    bool Connected = false;
};

using TIPInterfaceChangeCallback = std::function<void(const TMibIPInterfaceRow& row, TMIB_NOTIFICATION_TYPE type)>;

/// Returns the thread that calls back when an interface comes, goes or changes (once for each family) and when one of
/// its addresses does; null on failure. Destroying the thread cancels that, and waits for a running call.
std::unique_ptr<TThread> NotifyIpInterfaceChange(TIPInterfaceChangeCallback callback);

}  // namespace corvane
