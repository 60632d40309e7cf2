#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/uCvNamedPipes/DataBuffer.h"
#include "network/uCvNamedPipes/Errors.h"
#include "network/uCvNamedPipes/Wire.h"
#include "platform/net/Pipe.h"
#include "platform/rtl/Messages.h"
#include "platform/rtl/Thread.h"

namespace corvane {

class TCvNamedPipe;
struct TCvNamedPipeNotice;

/// Never 0, which stands for all of a server's connections.
using TCvNamedPipeConnectionID = std::uint32_t;

/// One end of a pipe, and the thread that connects it, reads from it and tells its component what happens.
///
/// Any thread may send. A write waits while the peer does not read, until the connection ends; one that fails raises
/// ECvNamedPipeWriteError.
class TCvNamedPipeConnection : public TThread, public std::enable_shared_from_this<TCvNamedPipeConnection> {
public:
    TCvNamedPipeConnectionID GetID() const { return FConnectionID; }
    bool GetConnected() const { return FConnected && !GetTerminated(); }
    /// Why the last call on the pipe failed.
    TErrorCode GetErrorCode() const { return FErrorCode; }

    /// Sends the bytes as one message, without a head.
    void WriteToPipe(std::span<const std::byte> buffer);

    void SendMsg(std::span<const std::byte> buffer, TCvDataBufType dataType = btBinary);
    void SendMsg(const TAnsiString& text);
    void SendMsg(std::string_view text);

    /// Waits for the peer's reply, without handling messages. Raises ECvNamedPipeReadTimeOut when none comes in time
    /// or the connection ends. Only one command or ping may be under way at a time.
    PCvDataBuffer SendCmd(std::span<const std::byte> buffer, TMilliSeconds timeOut, TCvDataBufType dataType = btBinary);
    TAnsiString SendCmd(const TAnsiString& text, TMilliSeconds timeOut);
    std::string SendCmd(std::string_view text, TMilliSeconds timeOut);

    /// The milliseconds from this clock at sending to the peer's clock at receiving; -1 without an answer in time.
    int SendPing(TMilliSeconds timeOut);

    /// Sends a message that the peer ignores, unless a write is under way. If that fails, the connection ends.
    void CheckConnectionState() noexcept;

    /// Ends the connection and its thread, and raises the component's remaining events. On the component's thread only.
    void Disconnect();
    void Terminate() override;

protected:
    explicit TCvNamedPipeConnection(TCvNamedPipe& owner);

    /// Connects the pipe and calls `RunSession`, once or again and again.
    virtual void Run() = 0;
    /// Takes note that the pipe is open: from here on it can be written to.
    void SetConnected() { FConnected = true; }
    /// Announces the connection, reads until it ends, closes the pipe and announces that.
    void RunSession();
    /// Has the component report the exception that is being handled.
    void ReportException();
    /// Cut short by `Terminate`.
    void Pause(TMilliSeconds time) { FTerminateEvent.WaitFor(time); }

    const std::string FPipeName;
    TPipe FPipe;
    std::atomic<TErrorCode> FErrorCode = NO_ERROR;

private:
    friend TCvNamedPipe;
    using TNoticePtr = std::shared_ptr<TCvNamedPipeNotice>;

    struct TReply {
        TDateTime ReceivedOn;
        TCvDataBuffer Data;
    };

    void Execute() final;
    void ReadMessages();
    void Dispatch(std::string bytes);
    void DeliverData(std::string bytes);
    void AnswerCommand(std::string bytes, std::int64_t commandID);
    void TakeReply(const TCvNamedPipeMsg& reply);
    std::optional<TReply> RoundTrip(TCvNamedPipeMsg request, TMilliSeconds timeOut);

    void Write(const TCvNamedPipeMsg& message);
    void Write(std::string_view head, std::string_view tail);
    /// Closes the pipe for the peer, and wakes whoever reads, writes or awaits a reply.
    void Interrupt();

    TNoticePtr Post(std::uint32_t msg, std::string bytes = {}, std::exception_ptr error = nullptr);
    /// False when the connection was terminated first.
    bool WaitUntilHandled(TCvNamedPipeNotice& notice);
    void Announce(std::uint32_t msg, std::exception_ptr error = nullptr);

    TCvNamedPipe& FOwner;
    const HWND FWindow;
    const TCvNamedPipeConnectionID FConnectionID;
    const bool FCheckNetwork;
    std::atomic<bool> FConnected = false;
    std::atomic<bool> FReading = false;
    TEvent FTerminateEvent;

    /// The connection thread's own until it has ended.
    TNoticePtr FConnectedNotice;
    TNoticePtr FLastData;
    std::vector<TNoticePtr> FUnconfirmed;
    /// The component has let go of it. For the component's thread.
    bool FRetired = false;

    TCvCriticalSection FWriteLock;

    std::mutex FCommandProtect;
    std::int64_t FLastCommandID = 0;
    std::optional<TCvNamedPipeMsg> FAwaited;
    std::optional<TReply> FCommandResult;
    TEvent FCommandEvent;
};

}  // namespace corvane
