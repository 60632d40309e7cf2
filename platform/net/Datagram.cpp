/*
 * Sends single datagrams, to broadcast addresses too, through one IPv4 socket that the constructor
 * prepares.
 */
#include "platform/net/Datagram.h"

#include <unistd.h>

#include <cerrno>

#include "platform/net/internal/NativeAddress.h"

namespace corvane {

TBroadcastSocket::TBroadcastSocket() : FSocket(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    const int on = 1;
    // Without the right to broadcast the socket is closed, so a later SendTo fails and returns
    // false.
    if (setsockopt(FSocket.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        FSocket.Close();
}

bool TBroadcastSocket::SendTo(const TSockAddr& destination, std::string_view bytes) const {
    const TNativeAddress address(destination);
    return TEMP_FAILURE_RETRY(sendto(FSocket.Get(), bytes.data(), bytes.size(), 0, address.Get(), address.Size())) >= 0;
}

}  // namespace corvane
