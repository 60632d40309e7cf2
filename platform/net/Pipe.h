#pragma once

// Message pipes between the processes of this machine. A pipe's path is \\.\pipe\name, in any letter case.

#include <mutex>
#include <string>
#include <string_view>

#include "platform/rtl/FileDescriptor.h"
#include "platform/rtl/Sync.h"
#include "platform/rtl/SystemError.h"

namespace corvane {

class TStopSignal;

/// The claim to serve a pipe. While it lives nobody else gets the name, and every local user may connect.
class TServedPipe {
public:
    explicit TServedPipe(std::string path);

    const std::string& GetPath() const { return FPath; }
    /// Why the claim failed: ERROR_ACCESS_DENIED for a name that is being served, ERROR_INVALID_NAME, ...
    TErrorCode GetError() const { return FError; }

private:
    friend class TPipe;

    std::string FPath;
    TFileDescriptor FSocket;
    TErrorCode FError;
};

/// One end of a duplex pipe that carries whole messages of any size.
///
/// One thread connects, reads and closes. One thread at a time may write while it is connected.
class TPipe {
public:
    /// `bufferSize` is how much one read takes from the system ahead of need.
    explicit TPipe(size_t bufferSize);

    /// Waits for a client.
    TErrorCode Accept(const TServedPipe& served);
    /// ERROR_FILE_NOT_FOUND: nobody serves the name. ERROR_PIPE_BUSY: its server did not accept in time.
    /// ERROR_BAD_NETPATH: it is on another machine.
    TErrorCode Open(std::string_view path, TMilliSeconds timeOut);
    void Close();

    /// Waits for a message. ERROR_BROKEN_PIPE: the connection has ended.
    TErrorCode Read(std::string& message);
    /// Sends the two pieces as one message, and waits while the peer does not read. ERROR_NO_DATA: the connection has
    /// ended.
    TErrorCode Write(std::string_view head, std::string_view tail = {});

    /// Ends the connection, and with it a read or write that waits. Thread-safe.
    void Disconnect();
    /// The same, and makes connecting fail with ERROR_OPERATION_ABORTED, now and later. Thread-safe.
    void Cancel();

private:
    bool Attach(TFileDescriptor socket);
    TErrorCode ReadBytes(std::string& bytes, size_t count);

    std::mutex FMutex;
    TFileDescriptor FSocket;
    const TStopSignal* FAccepting = nullptr;
    bool FCancelled = false;

    std::string FBuffer;
    std::string_view FUnread;
};

// The entry points of "Mpr.dll", and "OpenNamedPipe" of "Kernel32.dll": the way to the pipes of other machines.
// Linux has none, so a logon always fails with ERROR_BAD_NETPATH.

using TWNetAddConnection2 = TErrorCode(std::string_view remoteName, std::string_view password,
                                       std::string_view userName);
using TWNetCancelConnection2 = TErrorCode(std::string_view remoteName);
using TOpenNamedPipe = TErrorCode(TPipe& pipe, std::string_view path, TMilliSeconds timeOut);

}  // namespace corvane
