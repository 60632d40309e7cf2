#include "network/uCvIPHelper/Ping.h"

#include <optional>

#include "network/uCvIPHelper/internal/Bindings.h"
#include "platform/net/Datagram.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

TPingResult ResultOfStatus(TIPStatus status) {
    if (status == IP_SUCCESS)
        return prSuccess;
    if (status < IP_BUF_TOO_SMALL || status > IP_BAD_DESTINATION)
        return prGeneralFailure;
    return static_cast<TPingResult>(status - IP_BUF_TOO_SMALL + prBufTooSmall);
}

TPingResult Echo(const TSockAddr& destination, TMilliSeconds timeOut, TIcmpEchoReply& reply) {
    const bool v4 = destination.Family == afInet;
    const auto createFile = v4 ? IPBindings().IcmpCreateFile : IPBindings().Icmp6CreateFile;
    const auto sendEcho = v4 ? IPBindings().IcmpSendEcho : IPBindings().Icmp6SendEcho2;
    const TFileDescriptor icmp = createFile && sendEcho ? createFile() : TFileDescriptor();
    if (!icmp)
        return prGeneralFailure;
    switch (sendEcho(icmp, destination, v4 ? "ping" : "", timeOut, reply)) {
        case NO_ERROR: return ResultOfStatus(reply.Status);
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_INSUFFICIENT_BUFFER: return prBufTooSmall;
        case ERROR_INVALID_PARAMETER: return prParamProblem;
        default: return prGeneralFailure;
    }
}

/// Sets `address` and `roundTripTime` on success.
TPingResult PingHost(std::string_view host, TMilliSeconds timeOut, TCvIPAddrType type, TSockAddr& address,
                     std::uint32_t& roundTripTime) {
    TSockAddr destination{.Family = type == ipV4 ? afInet : afInet6};
    if (type == ipV4 ? !CvStrToIPAddr(host, destination.V4) : !CvStrToIPAddr(host, destination.V6, destination.ScopeId))
        return prGeneralFailure;
    TIcmpEchoReply reply;
    const TPingResult result = Echo(destination, timeOut, reply);
    if (result == prSuccess) {
        address = reply.Address;
        roundTripTime = reply.RoundTripTime;
    }
    return result;
}

std::optional<std::string> MagicPacket(std::string_view hardwareAddress) {
    constexpr size_t cAddressSize = 6;
    if (hardwareAddress.size() != 12 && hardwareAddress.size() != 17)
        return std::nullopt;
    const size_t stride = hardwareAddress.size() == 12 ? 2 : 3;
    std::string address;
    for (size_t i = 0; i < cAddressSize; ++i)
        address += static_cast<char>(TryStrToInt<unsigned>(hardwareAddress.substr(i * stride, 2), 16).value_or(0));
    std::string packet(cAddressSize, '\xFF');
    for (int i = 0; i < 16; ++i)
        packet += address;
    return packet;
}

}  // namespace

TPingResult PingV4(std::string_view host, TMilliSeconds timeOut, TInAddr& address, std::uint32_t& roundTripTime) {
    TSockAddr answered;
    const TPingResult result = PingHost(host, timeOut, ipV4, answered, roundTripTime);
    address = answered.V4;
    return result;
}

TPingResult PingV6(std::string_view host, TMilliSeconds timeOut, TIn6Addr& address, std::uint32_t& roundTripTime) {
    TSockAddr answered;
    const TPingResult result = PingHost(host, timeOut, ipV6, answered, roundTripTime);
    address = answered.V6;
    return result;
}

TPingResult Ping(std::string_view host, TMilliSeconds timeOut, TCvIPAddrType& addrType, std::string& address,
                 std::uint32_t& roundTripTime, std::initializer_list<TCvIPAddrType> types) {
    TPingResult result = prGeneralFailure;
    for (const TCvIPAddrType type : TypesToTry(types)) {
        TSockAddr answered;
        result = PingHost(host, timeOut, type, answered, roundTripTime);
        if (result == prSuccess) {
            addrType = type;
            address = CvIPAddrToStr(answered);
            return result;
        }
    }
    address.clear();
    return result;
}

TPingResult Ping(std::string_view host, TMilliSeconds timeOut, TCvIPAddrType type) {
    TSockAddr answered;
    std::uint32_t roundTripTime = 0;
    return PingHost(host, timeOut, type, answered, roundTripTime);
}

bool CvWakeOnLan(std::string_view hardwareAddress, std::string_view destination) {
    constexpr TInAddr cEverybody{{255, 255, 255, 255}};
    constexpr int cRepetitions = 10;
    InitializeWinsock();
    const std::optional<std::string> packet = MagicPacket(hardwareAddress);
    if (!packet)
        return false;
    const TInAddr address = RtlIpv4StringToAddressW(destination).value_or(cEverybody);
    const TBroadcastSocket socket;
    bool sent = false;
    for (int i = 0; i < cRepetitions; ++i) {
        const bool toDiscard = socket.SendTo({afInet, 9, address}, *packet);
        const bool toEcho = socket.SendTo({afInet, 7, address}, *packet);
        sent = toDiscard && toEcho;
    }
    return sent;
}

}  // namespace corvane
