#include "network/uCvTCPClient.h"

#include <algorithm>

#include "platform/rtl/Reflection.h"

namespace corvane {
namespace {

[[maybe_unused]] const TCvTypeInfo& cRegistered = RegisterClass<TCvTCPClient>();

constexpr TMilliSeconds cShortestWait = 100;
constexpr TMilliSeconds cLongestPause = 1000;
constexpr size_t cChunkSize = 1024;

}  // namespace

void TCvTCPClient::Send(std::string_view cmd) try {
    Connect();
    Write(cmd, TimeOut);
} catch (const ESocketError&) {
    Disconnect();
    throw;
}

std::string TCvTCPClient::SendCmd(std::string_view cmd, char terminator) try {
    Connect();
    Write(cmd, cLongestPause);
    InternalWaitForData(TimeOut, true);
    std::string reply;
    InternalReadSocket(reply, terminator);
    return reply;
} catch (const ESocketError&) {
    Disconnect();
    throw;
}

bool TCvTCPClient::InternalWaitForData(TMilliSeconds timeOut, bool raise) {
    const bool arrived = WaitForData(std::max(timeOut, cShortestWait));
    if (!arrived && raise)
        throw ECvSocketWaitForData("The server did not send data within the specified timeframe!\r\n"
                                   "This can be caused by a low WaitForData value!");
    return arrived;
}

void TCvTCPClient::InternalReadSocket(std::string& target, char terminator) {
    for (;;) {
        char chunk[cChunkSize];
        const size_t size = Read(chunk, cLongestPause);
        target.append(chunk, size);
        if (!GetActive())
            throw ECvSocketNotAllDataRetrieved("The connection has dropped before the result could be fetched!");
        if (size == 0 || chunk[size - 1] == terminator)
            return;
    }
}

}  // namespace corvane
