#pragma once

#include <string>
#include <string_view>

#include "network/uCvIPHelper/SocketErrors.h"
#include "platform/net/ClientSocket.h"

namespace corvane {

/// Sends commands to `Host` and `Port`, and blocks while it does. For one thread at a time.
///
/// Sending connects when needed. A socket failure raises ESocketError and disconnects.
class TCvTCPClient : public TClientSocket {
public:
    using TClientSocket::TClientSocket;

    void Connect() { SetActive(true); }
    void Disconnect() { SetActive(false); }

    void Send(std::string_view cmd);
    /// Returns the reply with its terminator, or as much as came before a pause of a second.
    /// Raises ECvSocketWaitForData when none begins within `TimeOut`, and ECvSocketNotAllDataRetrieved when the peer
    /// closes the connection first.
    std::string SendCmd(std::string_view cmd, char terminator);

    TMilliSeconds TimeOut = 10'000;

protected:
    /// Whether data came. It waits a tenth of a second at least.
    bool InternalWaitForData(TMilliSeconds timeOut, bool raise);
    void InternalReadSocket(std::string& target, char terminator);
};

}  // namespace corvane
