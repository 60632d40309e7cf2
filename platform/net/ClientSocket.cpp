/*
 * Implements a TCP client component over a non-blocking socket, with time limits enforced by
 * polling. Setting Active opens or closes the connection; opening resolves the host and tries its
 * addresses in turn until one accepts. Reads and writes then work on that one socket, and failures
 * surface as ESocketError with a Winsock-style code.
 */
#include "platform/net/ClientSocket.h"

#include <fmt/core.h>
#include <netinet/tcp.h>

#include <cerrno>
#include <system_error>

#include "platform/net/Resolver.h"
#include "platform/net/SocketError.h"
#include "platform/net/internal/NativeAddress.h"
#include "platform/net/internal/Poll.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

// Applies to each address separately, so a host with three silent addresses can take a minute to
// fail.
constexpr TMilliSeconds cConnectTimeOut = 20'000;
constexpr int cHostNotFound = 11001;

[[noreturn]] void RaiseSocketError(int error, std::string_view action) {
    // WSAGetLastError takes no argument and gets the error through errno. The message describes
    // the errno value, but the number shown is the translated code.
    errno = error;
    const int code = WSAGetLastError();
    throw ESocketError(fmt::format("Cannot {}: {} ({}).", action, std::generic_category().message(error), code), code);
}

/// Returns an `errno` value.
int Connect(const TFileDescriptor& socket, const TNativeAddress& address) {
    // On a non-blocking socket EINPROGRESS is the normal start of a connection, not a failure.
    if (connect(socket.Get(), address.Get(), address.Size()) != 0 && errno != EINPROGRESS)
        return errno;
    if (!Poll(socket, POLLOUT, cConnectTimeOut))
        return ETIMEDOUT;
    // A socket becomes writable when the attempt ends, whether it worked or not. SO_ERROR tells
    // which.
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 ? error : errno;
}

}  // namespace

void TClientSocket::SetActive(bool active) {
    // While loading, Host and Port may not be set yet, so the wish is only remembered until Loaded
    // applies it. At design time it is stored and no connection is made.
    if (GetComponentState().Intersects({csLoading, csDesigning}))
        FActiveWhenLoaded = active;
    else if (!active)
        FSocket.Close();
    else if (!FSocket)
        Open();
}

void TClientSocket::Loaded() {
    SetActive(FActiveWhenLoaded);
}

void TClientSocket::Open() {
    const std::string& host = Host.empty() ? Address : Host;
    const std::string action = fmt::format("connect to {}, port {}", Quoted(host), Port);
    // Checked before the cast below, which would turn 70000 into 4464.
    if (Port <= 0 || Port > UINT16_MAX)
        RaiseSocketError(EADDRNOTAVAIL, action);
    const std::vector<TSockAddr> addresses = GetAddrInfoW(host, afUnspec);
    if (addresses.empty())
        throw ESocketError(fmt::format("Cannot {}: No such host ({}).", action, cHostNotFound), cHostNotFound);

    int error = 0;
    for (TSockAddr address : addresses) {
        address.Port = static_cast<std::uint16_t>(Port);
        const TNativeAddress native(address);
        TFileDescriptor attempt(socket(native.Family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        // A failed attempt closes its socket at the end of the round, and only the last address's
        // error is reported.
        error = attempt ? Connect(attempt, native) : errno;
        if (error == 0) {
            const int on = 1;
            setsockopt(attempt.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            FSocket = std::move(attempt);
            return;
        }
    }
    RaiseSocketError(error, action);
}

// The time limit applies to each wait for buffer space, not to the whole call. When this raises,
// part of the data may already have been sent.
void TClientSocket::Write(std::string_view bytes, TMilliSeconds timeOut) {
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, writing to a connection that the peer has closed would raise
        // SIGPIPE and by default end the process.
        const ssize_t sent = send(FSocket.Get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent >= 0)
            bytes.remove_prefix(static_cast<size_t>(sent));
        else if (errno != EAGAIN)
            RaiseSocketError(errno, "send");
        else if (!Poll(FSocket, POLLOUT, timeOut))
            RaiseSocketError(ETIMEDOUT, "send");
    }
}

bool TClientSocket::WaitForData(TMilliSeconds timeOut) {
    return Poll(FSocket, POLLIN, timeOut);
}

// Returns 0 both on a timeout and when the peer has closed the connection; only in the second case
// is the socket closed here.
size_t TClientSocket::Read(std::span<char> buffer, TMilliSeconds timeOut) {
    if (!WaitForData(timeOut))
        return 0;
    const ssize_t received = recv(FSocket.Get(), buffer.data(), buffer.size(), 0);
    if (received < 0)
        RaiseSocketError(errno, "receive");
    if (received == 0)
        FSocket.Close();
    return static_cast<size_t>(received);
}

void TClientSocket::Describe(TCvTypeBuilder<TClientSocket, TComponent>& type) {
    type.Property("Host", &TClientSocket::Host);
    type.Property("Address", &TClientSocket::Address);
    type.Property("Port", &TClientSocket::Port).Default(0);
    // Goes through SetActive, so that a value read from a stored form is deferred like any other
    // set during loading.
    type.Property("Active", &TClientSocket::GetActive, &TClientSocket::SetActive).Default(false);
}

}  // namespace corvane
