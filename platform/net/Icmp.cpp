/*
 * Sends one ICMP or ICMPv6 echo request and turns what comes back into a status. OpenSocket
 * prefers a datagram ICMP socket and falls back to a raw one. The two kinds deliver different
 * packets, so Echo asks the socket for its type and passes it to IsReply. Echo then waits until a
 * matching reply, a network error from the socket's error queue or the deadline ends the loop.
 */
#include "platform/net/Icmp.h"

#include <netinet/icmp6.h>
#include <netinet/ip_icmp.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>

// Needs the declarations above.
#include <linux/errqueue.h>

#include "platform/common/Crypto.h"
#include "platform/net/internal/NativeAddress.h"
#include "platform/net/internal/Poll.h"

namespace corvane {
namespace {

// An echo message: type, code, checksum (2), identifier (2), sequence number (2), data.
constexpr size_t cChecksumAt = 2;
constexpr size_t cIdentifierAt = 4;
constexpr size_t cSequenceAt = 6;
// The header length is a 4-bit count of 4-byte words, so 15 * 4 = 60 at most.
constexpr size_t cLongestIPHeader = 60;

TFileDescriptor OpenSocket(int family, int protocol, int level, int receiveErrors) {
    TFileDescriptor icmp(socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol));
    if (!icmp)
        icmp = TFileDescriptor(socket(family, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol));
    const int on = 1;
    // Makes the kernel queue ICMP errors with their details, which TakeError reads.
    setsockopt(icmp.Get(), level, receiveErrors, &on, sizeof on);
    return icmp;
}

bool IsRaw(const TFileDescriptor& icmp) {
    int type = 0;
    socklen_t size = sizeof type;
    return getsockopt(icmp.Get(), SOL_SOCKET, SO_TYPE, &type, &size) == 0 && type == SOCK_RAW;
}

// Adds the bytes as big-endian 16-bit words, folds the carries back in and inverts the sum. An odd
// last byte counts as the high half of a word. The words 0800 0000 1234 0001 add up to 1A35, which
// gives E5CA.
std::uint16_t Checksum(std::string_view bytes) {
    std::uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        sum += static_cast<std::uint8_t>(bytes[i]) << (i % 2 == 0 ? 8 : 0);
    while (sum > UINT16_MAX)
        sum = (sum & UINT16_MAX) + (sum >> 16);
    return htons(static_cast<std::uint16_t>(~sum));
}

std::string MakeRequest(bool v4, std::string_view data) {
    // Type, code and checksum start as zero. The checksum field must still be zero when the sum is
    // taken.
    std::string request(cIdentifierAt, '\0');
    request[0] = static_cast<char>(v4 ? ICMP_ECHO : ICMP6_ECHO_REQUEST);
    request += CvRandomBytes(4);  // identifier and sequence number
    request += data;
    const std::uint16_t checksum = Checksum(request);  // the kernel replaces it for IPv6
    std::memcpy(&request[cChecksumAt], &checksum, sizeof checksum);
    return request;
}

/// A raw socket sees the replies to everybody's requests, and for IPv4 their IP headers. A datagram socket sees only
/// its own, under an identifier that the kernel chose.
bool IsReply(std::string_view packet, std::string_view request, bool v4, bool raw) {
    // The low half of the first byte gives the header length: 0x45 means 5 * 4 = 20 bytes to drop.
    // The minimum keeps a short packet from being overrun.
    if (v4 && raw && !packet.empty())
        packet.remove_prefix(std::min<size_t>((packet[0] & 0x0F) * 4, packet.size()));
    // On a datagram socket the kernel replaces the identifier, so the comparison starts at the
    // sequence number. The size is compared first, which also guards packet[0] against an empty
    // packet.
    const size_t echoedFrom = raw ? cIdentifierAt : cSequenceAt;
    return packet.size() == request.size() && packet[0] == static_cast<char>(v4 ? ICMP_ECHOREPLY : ICMP6_ECHO_REPLY) &&
           packet.substr(echoedFrom) == request.substr(echoedFrom);
}

TIPStatus StatusOfErrno(int error) {
    switch (error) {
        case ENETUNREACH: return IP_DEST_NET_UNREACHABLE;
        case EHOSTDOWN:
        case EHOSTUNREACH: return IP_DEST_HOST_UNREACHABLE;
        case ENOPROTOOPT: return IP_DEST_PROT_UNREACHABLE;
        case ECONNREFUSED: return IP_DEST_PORT_UNREACHABLE;
        case ENOBUFS: return IP_NO_RESOURCES;
        case EMSGSIZE: return IP_PACKET_TOO_BIG;
        case EPROTO: return IP_PARAM_PROBLEM;
        case EACCES:
        case EINVAL: return IP_BAD_DESTINATION;
        default: return IP_GENERAL_FAILURE;
    }
}

/// Takes what a router had to say. Nothing for a mere redirect, since the request travels on.
std::optional<TIPStatus> TakeError(const TFileDescriptor& icmp, int error) {
    alignas(cmsghdr) char control[256];
    msghdr message{.msg_control = control, .msg_controllen = sizeof control};
    // With nothing in the queue, the error of the failed receive has to do.
    if (recvmsg(icmp.Get(), &message, MSG_ERRQUEUE) < 0 || !CMSG_FIRSTHDR(&message))
        return StatusOfErrno(error);
    sock_extended_err details;
    std::memcpy(&details, CMSG_DATA(CMSG_FIRSTHDR(&message)), sizeof details);
    // The type numbers depend on the protocol: 3 is "time exceeded" in ICMPv6 but "destination
    // unreachable" in ICMP.
    const bool v4 = details.ee_origin == SO_EE_ORIGIN_ICMP;
    if (details.ee_type == (v4 ? ICMP_REDIRECT : ND_REDIRECT))
        return std::nullopt;
    // Must come before the errno, because Linux reports an expired TTL as EHOSTUNREACH, which
    // would pass for an unreachable host.
    if (details.ee_type == (v4 ? ICMP_TIME_EXCEEDED : ICMP6_TIME_EXCEEDED))
        return IP_TTL_EXPIRED_TRANSIT;
    return StatusOfErrno(static_cast<int>(details.ee_errno));
}

TIPStatus Echo(const TFileDescriptor& icmp, const TSockAddr& destination, std::string_view data,
               TMilliSeconds timeOut) {
    const bool v4 = destination.Family == afInet;
    const bool raw = IsRaw(icmp);
    const std::string request = MakeRequest(v4, data);
    const TNativeAddress address(destination);
    // Connecting limits what the socket receives to this peer, and shows a missing route at once.
    if (connect(icmp.Get(), address.Get(), address.Size()) != 0 ||
        send(icmp.Get(), request.data(), request.size(), 0) < 0)
        return StatusOfErrno(errno);

    // The extra byte keeps a longer packet from being cut to exactly the expected size.
    std::string packet(cLongestIPHeader + request.size() + 1, '\0');
    const TDeadline deadline(timeOut);
    while (Poll(icmp, POLLIN, deadline.Remaining())) {
        const ssize_t size = recv(icmp.Get(), packet.data(), packet.size(), 0);
        if (size >= 0 && IsReply({packet.data(), static_cast<size_t>(size)}, request, v4, raw))
            return IP_SUCCESS;
        // EAGAIN only means that there was nothing to read after all, so the wait goes on.
        if (size < 0 && errno != EAGAIN)
            if (const auto status = TakeError(icmp, errno))
                return *status;
        // Ends the wait even if foreign packets keep the socket readable.
        if (deadline.Remaining() == 0)
            break;
    }
    return IP_REQ_TIMED_OUT;
}

}  // namespace

TFileDescriptor IcmpCreateFile() {
    return OpenSocket(AF_INET, IPPROTO_ICMP, IPPROTO_IP, IP_RECVERR);
}

TFileDescriptor Icmp6CreateFile() {
    return OpenSocket(AF_INET6, IPPROTO_ICMPV6, IPPROTO_IPV6, IPV6_RECVERR);
}

// The return value covers bad arguments only, and then the reply is left untouched. Otherwise the
// time is filled in for failures too, in whole milliseconds: 1.9 ms becomes 1.
TErrorCode IcmpSendEcho(const TFileDescriptor& icmp, const TSockAddr& destination, std::string_view data,
                        TMilliSeconds timeOut, TIcmpEchoReply& reply) {
    using namespace std::chrono;
    if (!icmp || destination.Family == afUnspec)
        return ERROR_INVALID_PARAMETER;
    const auto start = steady_clock::now();
    reply.Status = Echo(icmp, destination, data, timeOut);
    reply.Address = destination;
    reply.RoundTripTime = static_cast<std::uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
    return NO_ERROR;
}

}  // namespace corvane
