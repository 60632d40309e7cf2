#include "network/uCvNamedPipes/Wire.h"

#include <bit>
#include <cstring>
#include <limits>

#include "platform/rtl/Exception.h"

namespace corvane {
namespace {

static_assert(std::endian::native == std::endian::little, "Fields are copied as they lie in memory.");

constexpr std::uint32_t cMarker = 0x00FFFF00;

using TSize = std::uint32_t;

bool HasPayload(TCvNamedPipeMsgType type) {
    return type >= dtCmdRequest;
}

/// Hands the fields behind the type to `visit`, in their order. False when that refuses, or the type is unknown.
template <class Message, class Visitor>
bool VisitFields(Message& message, TSize& size, Visitor visit) {
    switch (message.MsgType) {
        case dtNetworkCheck: return visit(message.SendOn.Days);
        case dtPingRequest:
        case dtPingResponse: return visit(message.SendOn.Days) && visit(message.ReceivedOn.Days);
        case dtCmdRequest:
        case dtCmdResponse: return visit(message.CommandID) && visit(message.DataType) && visit(size);
        case dtData: return visit(message.DataType) && visit(size);
    }
    return false;
}

}  // namespace

std::optional<TCvNamedPipeMsg> DecodePipeMessage(std::string_view bytes) {
    const auto take = [&bytes](auto& field) {
        if (bytes.size() < sizeof field)
            return false;
        std::memcpy(&field, bytes.data(), sizeof field);
        bytes.remove_prefix(sizeof field);
        return true;
    };
    TCvNamedPipeMsg message;
    std::uint32_t marker = 0;
    TSize size = 0;
    if (!take(marker) || marker != cMarker || !take(message.MsgType) || !VisitFields(message, size, take))
        return std::nullopt;
    if (HasPayload(message.MsgType) ? size > bytes.size() : !bytes.empty())
        return std::nullopt;
    message.Payload = bytes.substr(0, size);
    return message;
}

std::string EncodePipeMessageHead(const TCvNamedPipeMsg& message) {
    if (message.Payload.size() > std::numeric_limits<TSize>::max())
        throw EInvalidArgument("The data of a message must be smaller than 4 GiB!");
    std::string head;
    const auto put = [&head](const auto& field) {
        head.append(reinterpret_cast<const char*>(&field), sizeof field);
        return true;
    };
    auto size = static_cast<TSize>(message.Payload.size());
    put(cMarker);
    put(message.MsgType);
    VisitFields(message, size, put);
    return head;
}

}  // namespace corvane
