#pragma once

#include <string_view>

#include "platform/net/Address.h"
#include "platform/rtl/FileDescriptor.h"

namespace corvane {

/// An IPv4 UDP socket that may send to broadcast addresses.
class TBroadcastSocket {
public:
    TBroadcastSocket();

    /// False when it was not sent, or the socket could not be made.
    bool SendTo(const TSockAddr& destination, std::string_view bytes) const;

private:
    TFileDescriptor FSocket;
};

}  // namespace corvane
