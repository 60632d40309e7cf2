#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "network/uCvNamedPipes/Connection.h"

namespace corvane {

inline constexpr std::uint32_t cPipeConnected = WM_USER + 1;
inline constexpr std::uint32_t cPipeDisconnected = WM_USER + 2;
inline constexpr std::uint32_t cPipeData = WM_USER + 3;
inline constexpr std::uint32_t cPipeCommand = WM_USER + 4;
inline constexpr std::uint32_t cPipeFinished = WM_USER + 5;
/// From a client to itself; the only one without a notice.
inline constexpr std::uint32_t cPipeDisconnectRequest = WM_USER + 6;
inline constexpr std::uint32_t cPipeException = WM_USER + 7;

/// What a connection tells its component, as the payload of a window message.
///
/// All notices are posted, so they arrive in the order in which things happened. Where the connection must not go on
/// before the component has reacted, it waits for `Done` or for its own termination. Hence ending a connection never
/// depends on the component's thread, not even from inside one of its handlers.
struct TCvNamedPipeNotice {
    std::uint32_t Msg = 0;
    std::weak_ptr<TCvNamedPipeConnection> Connection;
    /// The received message, for data and commands.
    std::string Bytes;
    std::exception_ptr Error;

    /// A notice can reach the component twice: from the queue, and from a disconnect that does not wait for that.
    bool Taken = false;
    TCvDataBuffer Response;
    TEvent Done;
};

}  // namespace corvane
