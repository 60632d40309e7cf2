#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "network/uCvIPHelper/Addresses.h"
#include "platform/rtl/Sync.h"

namespace corvane {

enum TPingResult : std::uint8_t {
    prSuccess,
    prBufTooSmall,
    prDestNetUnreachable,
    prDestHostUnreachable,
    prDestProtUnreachable,
    prDestPortUnreachable,
    prNoResources,
    prBadIPOption,
    prHwError,
    prPacketTooBig,
    prReqTimedOut,
    prBadReq,
    prBadRoute,
    prTtlExpiredTransit,
    prTtlExpiredReassem,
    prParamProblem,
    prSourceQuench,
    prOptionTooBig,
    prBadDestination,
    prGeneralFailure
};

// Each sends one echo request. The address that answered and the round trip's milliseconds are set on success.
// prGeneralFailure stands also for a host that does not resolve, and for a user whom the system does not let ping.

TPingResult PingV4(std::string_view host, TMilliSeconds timeOut, TInAddr& address, std::uint32_t& roundTripTime);
TPingResult PingV6(std::string_view host, TMilliSeconds timeOut, TIn6Addr& address, std::uint32_t& roundTripTime);
/// Tries the types in turn until one succeeds. No types means IPv4, then IPv6.
TPingResult Ping(std::string_view host, TMilliSeconds timeOut, TCvIPAddrType& addrType, std::string& address,
                 std::uint32_t& roundTripTime, std::initializer_list<TCvIPAddrType> types = {});
TPingResult Ping(std::string_view host, TMilliSeconds timeOut, TCvIPAddrType type);

/// Sends magic packets for a hardware address, written "001122334455" or "00:11:22:33:44:55", to the UDP ports 9 and 7
/// of an IPv4 address; without one, to the whole local network. Whether they were sent.
bool CvWakeOnLan(std::string_view hardwareAddress, std::string_view destination = {});

}  // namespace corvane
