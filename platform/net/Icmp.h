#pragma once

// Echo requests: entry points of "Iphlpapi.dll".

#include <cstdint>
#include <string_view>

#include "platform/net/Address.h"
#include "platform/rtl/FileDescriptor.h"
#include "platform/rtl/Sync.h"
#include "platform/rtl/SystemError.h"

namespace corvane {

enum TIPStatus : std::uint32_t {
    IP_SUCCESS = 0,
    IP_BUF_TOO_SMALL = 11001,
    IP_DEST_NET_UNREACHABLE = 11002,
    IP_DEST_HOST_UNREACHABLE = 11003,
    IP_DEST_PROT_UNREACHABLE = 11004,
    IP_DEST_PORT_UNREACHABLE = 11005,
    IP_NO_RESOURCES = 11006,
    IP_PACKET_TOO_BIG = 11009,
    IP_REQ_TIMED_OUT = 11010,
    IP_TTL_EXPIRED_TRANSIT = 11013,
    IP_PARAM_PROBLEM = 11015,
    IP_BAD_DESTINATION = 11018,
    IP_GENERAL_FAILURE = 11050
};

struct TIcmpEchoReply {
    TIPStatus Status = IP_GENERAL_FAILURE;
    TSockAddr Address;
    /// In milliseconds.
    std::uint32_t RoundTripTime = 0;
};

/// A socket for echo requests. Empty when the user is neither in `net.ipv4.ping_group_range` nor may open raw sockets.
TFileDescriptor IcmpCreateFile();
TFileDescriptor Icmp6CreateFile();

/// Sends one request over a socket of the destination's family, and waits for the outcome. All that the network has
/// to say, silence included, is in the reply's status. "Icmp6SendEcho2" is the same function.
TErrorCode IcmpSendEcho(const TFileDescriptor& icmp, const TSockAddr& destination, std::string_view data,
                        TMilliSeconds timeOut, TIcmpEchoReply& reply);

}  // namespace corvane
