#pragma once

// The bytes of a message. Each begins with 00 FF FF 00 and its type; numbers are little-endian and unpadded:
//
//   dtNetworkCheck                  SendOn (8)
//   dtPingRequest, dtPingResponse   SendOn (8), ReceivedOn (8)
//   dtCmdRequest, dtCmdResponse     CommandID (8), DataType (1), size (4), payload
//   dtData                          DataType (1), size (4), payload

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "network/uCvNamedPipes/DataBuffer.h"
#include "platform/rtl/DateTime.h"

namespace corvane {

enum TCvNamedPipeMsgType : std::uint8_t {
    dtNetworkCheck,
    dtPingRequest,
    dtPingResponse,
    dtCmdRequest,
    dtCmdResponse,
    dtData
};

struct TCvNamedPipeMsg {
    TCvNamedPipeMsgType MsgType = dtData;
    TDateTime SendOn;
    TDateTime ReceivedOn;
    std::int64_t CommandID = 0;
    TCvDataBufType DataType = btBinary;
    std::string_view Payload;
};

/// Nothing for bytes that are no well-formed message. The payload points into `bytes`.
std::optional<TCvNamedPipeMsg> DecodePipeMessage(std::string_view bytes);
/// All of the message that goes before its payload. Raises EInvalidArgument for a payload of 4 GiB or more.
std::string EncodePipeMessageHead(const TCvNamedPipeMsg& message);

}  // namespace corvane
