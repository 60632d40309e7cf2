#pragma once

#include <initializer_list>
#include <span>

#include "network/uCvIPHelper/Addresses.h"
#include "platform/net/Adapters.h"
#include "platform/net/Icmp.h"
#include "platform/net/Resolver.h"
#include "platform/rtl/Library.h"

namespace corvane {

/// The entry points that the IP helpers bind at run time. Any of them may be null.
struct TIPBindings {
    TIPBindings();

    TLibrary Winsock;
    TLibrary Ntdll;
    TLibrary Iphlpapi;
    /// The same, unless that lacks the echo functions.
    TLibrary Icmp;

    decltype(corvane::GetAddrInfoW)* GetAddrInfoW;
    decltype(corvane::RtlIpv6AddressToStringW)* RtlIpv6AddressToStringW;
    decltype(corvane::RtlIpv4StringToAddressW)* RtlIpv4StringToAddressW;
    decltype(corvane::RtlIpv6StringToAddressW)* RtlIpv6StringToAddressW;
    decltype(corvane::IcmpCreateFile)* IcmpCreateFile;
    decltype(corvane::Icmp6CreateFile)* Icmp6CreateFile;
    decltype(corvane::IcmpSendEcho)* IcmpSendEcho;
    decltype(corvane::IcmpSendEcho)* Icmp6SendEcho2;
    decltype(corvane::ConvertLengthToIpv4Mask)* ConvertLengthToIpv4Mask;
};

/// Binds on first use; after a failure the next call tries again.
const TIPBindings& IPBindings();

/// The address types to try, in order, for a caller's list of them.
std::span<const TCvIPAddrType> TypesToTry(std::initializer_list<TCvIPAddrType> types);

}  // namespace corvane
