// A pipe is a Unix stream socket with an abstract name. The server greets a client with one byte when it takes it;
// until then the client waits in the backlog, which is what "busy" means. From there on each message travels as its
// 64-bit length and its bytes.

#include "platform/net/Pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/common/Crypto.h"
#include "platform/net/Resolver.h"
#include "platform/net/internal/NativeAddress.h"
#include "platform/net/internal/Poll.h"
#include "platform/rtl/Library.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

using TLength = std::uint64_t;

constexpr char cGreeting = 1;

TErrorCode AddConnection(std::string_view, std::string_view, std::string_view) {
    return ERROR_BAD_NETPATH;
}

TErrorCode CancelConnection(std::string_view) {
    return ERROR_NOT_FOUND;
}

TErrorCode OpenNamedPipe(TPipe& pipe, std::string_view path, TMilliSeconds timeOut) {
    return pipe.Open(path, timeOut);
}

// The signatures must stay in step with the function types declared in Pipe.h.
const TLibraryRegistration cMpr("Mpr.dll", {{"WNetAddConnection2W", &AddConnection},
                                            {"WNetCancelConnection2W", &CancelConnection}});
const TLibraryRegistration cKernel("Kernel32.dll", {{"OpenNamedPipe", &OpenNamedPipe}});

// Turns `\\.\pipe\Orders` into "corvane/pipe/orders": the machine is ".", the name "Orders".
// Server and client both come through here, so they meet under the same name.
TErrorCode ToSocketName(std::string_view path, std::string& socketName) {
    if (!path.starts_with(R"(\\)"))
        return ERROR_INVALID_NAME;
    const auto [machine, name, found] = Cut(path.substr(2), R"(\pipe\)");
    if (name.empty())
        return ERROR_INVALID_NAME;
    if (machine != "." && !CvSameText(machine, "localhost") && !CvSameText(machine, GetHostName()))
        return ERROR_BAD_NETPATH;
    socketName = "corvane/pipe/" + LowerCase(name);
    // A name too long for a socket address is replaced by its hash. The other prefix keeps it
    // apart from a pipe that happens to be called like the hash.
    if (socketName.size() > TNativeAddress::cMaxLocalName)
        socketName = "corvane/long-pipe/" + CvHashString(socketName, heHex);
    return NO_ERROR;
}

TErrorCode Listen(std::string_view path, TFileDescriptor& listener) {
    std::string name;
    if (const TErrorCode error = ToSocketName(path, name))
        return error;
    const TNativeAddress address(name);
    listener = TFileDescriptor(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (listener && bind(listener.Get(), address.Get(), address.Size()) == 0 && listen(listener.Get(), SOMAXCONN) == 0)
        return NO_ERROR;
    listener.Close();
    // An abstract name belongs to one socket at a time, so EADDRINUSE means that somebody else
    // serves the pipe.
    return errno == EADDRINUSE ? ERROR_ACCESS_DENIED : ErrorCodeOfErrno(errno);
}

/// Returns 0 when the connection has ended.
ssize_t Receive(const TFileDescriptor& socket, char* bytes, size_t size) {
    const ssize_t received = TEMP_FAILURE_RETRY(recv(socket.Get(), bytes, size, 0));
    // A Unix socket reports ECONNRESET when the peer closed with data still unread, which is an
    // ending like any other here.
    return received < 0 && errno == ECONNRESET ? 0 : received;
}

iovec Piece(const void* bytes, size_t size) {
    return {const_cast<void*>(bytes), size};
}

/// Takes what has been sent off the front of the pieces.
void Advance(std::span<iovec>& pieces, size_t sent) {
    // If 10 bytes of pieces of 8, 5 and 10 bytes were sent, the first piece goes and the second
    // keeps its last 3. The >= also removes empty pieces, so an empty tail does not keep the loop
    // in Write running.
    for (; !pieces.empty() && sent >= pieces.front().iov_len; pieces = pieces.subspan(1))
        sent -= pieces.front().iov_len;
    if (!pieces.empty())
        pieces.front() = Piece(static_cast<char*>(pieces.front().iov_base) + sent, pieces.front().iov_len - sent);
}

}  // namespace

// Listen fills FSocket while FError is being initialized. FSocket must therefore stay declared
// before FError, or its own initialization would come after and discard the listener.
TServedPipe::TServedPipe(std::string path) : FPath(std::move(path)), FError(Listen(FPath, FSocket)) {}

// The size must be above zero, since a read into an empty buffer gives 0, which ReadBytes takes
// for the end of the connection.
TPipe::TPipe(size_t bufferSize) : FBuffer(bufferSize, '\0') {}

TErrorCode TPipe::Accept(const TServedPipe& served) try {
    if (served.FError)
        return served.FError;
    const TStopSignal stop;
    // Publishes the signal and checks for a cancellation under one lock. So either Cancel finds
    // the signal and stops it, or this call sees that Cancel has already been there.
    const auto setAccepting = [this](const TStopSignal* signal) {
        const std::scoped_lock lock(FMutex);
        FAccepting = signal;
        return !FCancelled;
    };
    // Declared after the signal and so destroyed before it: Cancel cannot reach a signal that is
    // gone.
    const TScopeGuard done([&] { setAccepting(nullptr); });
    if (!setAccepting(&stop))
        return ERROR_OPERATION_ABORTED;

    while (stop.WaitForInput(served.FSocket)) {
        // The listener does not block, so when another thread takes the client first this returns
        // EAGAIN, and the loop waits again where a stop can reach it. The accepted socket itself
        // blocks, as Read and Write expect.
        TFileDescriptor client(accept4(served.FSocket.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client && errno != EAGAIN && errno != ECONNABORTED)
            return ErrorCodeOfErrno(errno);
        // The greeting fails for a client that has given up waiting.
        if (client && send(client.Get(), &cGreeting, 1, MSG_NOSIGNAL) == 1 && Attach(std::move(client)))
            return NO_ERROR;
    }
    return ERROR_OPERATION_ABORTED;
} catch (const EOSError& error) {
    return error.ErrorCode;
}

TErrorCode TPipe::Open(std::string_view path, TMilliSeconds timeOut) {
    std::string name;
    if (const TErrorCode error = ToSocketName(path, name))
        return error;
    const TNativeAddress address(name);
    TFileDescriptor client(socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    // The socket does not block while connecting, so a full backlog gives EAGAIN, reported as
    // busy, instead of an unlimited wait. Afterwards the flags are cleared for blocking reads and
    // writes.
    if (!client || connect(client.Get(), address.Get(), address.Size()) != 0 || fcntl(client.Get(), F_SETFL, 0) != 0) {
        if (errno == ECONNREFUSED)
            return ERROR_FILE_NOT_FOUND;
        return errno == EAGAIN ? ERROR_PIPE_BUSY : ErrorCodeOfErrno(errno);
    }
    // Attached before the wait for the greeting, so that Cancel and Disconnect can end that wait.
    if (!Attach(std::move(client)))
        return ERROR_OPERATION_ABORTED;

    const bool answered = Poll(FSocket, POLLIN, timeOut);
    if (char greeting = 0; answered && Receive(FSocket, &greeting, 1) == 1 && greeting == cGreeting)
        return NO_ERROR;
    const std::scoped_lock lock(FMutex);
    FSocket.Close();
    // Checked first, because the shutdown by Cancel also looks like an answer without a greeting.
    if (FCancelled)
        return ERROR_OPERATION_ABORTED;
    // An answer without the greeting means that the server went away while this client was queued.
    return answered ? ERROR_FILE_NOT_FOUND : ERROR_PIPE_BUSY;
}

bool TPipe::Attach(TFileDescriptor socket) {
    const std::scoped_lock lock(FMutex);
    if (!FCancelled)
        FSocket = std::move(socket);
    // Bytes left from an earlier connection must not be taken for the start of a message on this
    // one. After a cancellation the new socket is closed when the parameter goes out of scope.
    FUnread = {};
    return !FCancelled;
}

void TPipe::Close() {
    // The lock keeps Disconnect in another thread from using a descriptor number that has been
    // closed and perhaps given out again.
    const std::scoped_lock lock(FMutex);
    FSocket.Close();
}

void TPipe::Disconnect() {
    const std::scoped_lock lock(FMutex);
    // Shutting down wakes a blocked read or write but keeps the descriptor open. Closing is left
    // to the thread that reads.
    if (FSocket)
        shutdown(FSocket.Get(), SHUT_RDWR);
}

void TPipe::Cancel() {
    {
        // The inner scope releases the mutex before Disconnect takes it again, since a std::mutex
        // cannot be locked twice by one thread. Stop is called under the lock, so Accept cannot
        // destroy the signal meanwhile.
        const std::scoped_lock lock(FMutex);
        FCancelled = true;
        if (FAccepting)
            FAccepting->Stop();
    }
    Disconnect();
}

// The message first serves as room for the 8 length bytes, then receives the content. A length of
// 0 gives an empty message. After an error it may hold a part.
TErrorCode TPipe::Read(std::string& message) {
    if (const TErrorCode error = ReadBytes(message, sizeof(TLength)))
        return error;
    TLength length = 0;
    std::memcpy(&length, message.data(), sizeof length);
    return ReadBytes(message, length);
}

/// Memory grows with the bytes that arrive, not with the count that the peer announces.
TErrorCode TPipe::ReadBytes(std::string& bytes, size_t count) {
    bytes.clear();
    while (bytes.size() < count) {
        // FUnread points into FBuffer, so the buffer is refilled only when all of it has been
        // used. If one receive brings messages of 5 and 3 bytes, 8 + 5 + 8 + 3 = 24 bytes, the
        // first Read takes 13 and leaves 11 for the next.
        if (FUnread.empty()) {
            const ssize_t received = Receive(FSocket, FBuffer.data(), FBuffer.size());
            if (received <= 0)
                return received == 0 ? ERROR_BROKEN_PIPE : ErrorCodeOfErrno(errno);
            FUnread = {FBuffer.data(), static_cast<size_t>(received)};
        }
        const std::string_view piece = FUnread.substr(0, count - bytes.size());
        bytes += piece;
        FUnread.remove_prefix(piece.size());
    }
    return NO_ERROR;
}

TErrorCode TPipe::Write(std::string_view head, std::string_view tail) {
    const TLength length = head.size() + tail.size();
    iovec all[] = {Piece(&length, sizeof length), Piece(head.data(), head.size()), Piece(tail.data(), tail.size())};
    // One call may send only a part, so the loop goes on with the rest. A second writer in between
    // would mix its bytes into this message.
    for (std::span<iovec> pieces = all; !pieces.empty();) {
        const msghdr message{.msg_iov = pieces.data(), .msg_iovlen = pieces.size()};
        // MSG_NOSIGNAL turns a lost connection into EPIPE instead of a SIGPIPE that would by
        // default end the process.
        const ssize_t sent = TEMP_FAILURE_RETRY(sendmsg(FSocket.Get(), &message, MSG_NOSIGNAL));
        if (sent < 0)
            return errno == EPIPE || errno == ECONNRESET ? ERROR_NO_DATA : ErrorCodeOfErrno(errno);
        Advance(pieces, static_cast<size_t>(sent));
    }
    return NO_ERROR;
}

}  // namespace corvane
