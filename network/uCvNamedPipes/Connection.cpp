#include "network/uCvNamedPipes/Connection.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "network/uCvNamedPipes/Component.h"
#include "network/uCvNamedPipes/internal/Notice.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr size_t cReadBufferSize = 16384;
constexpr TMilliSeconds cNetworkCheckInterval = 5000;

TCvNamedPipeConnectionID NewConnectionID() {
    static std::atomic<TCvNamedPipeConnectionID> last = 0;
    const TCvNamedPipeConnectionID id = ++last;
    return id != 0 ? id : ++last;
}

/// Checks a connection at intervals while that waits for data.
class TCvNamedPipeNetworkCheck final : public TThread {
public:
    TCvNamedPipeNetworkCheck(TCvNamedPipeConnection& connection, const std::atomic<bool>& active)
        : FConnection(connection), FActive(active) {
        Start();
    }
    ~TCvNamedPipeNetworkCheck() override {
        FSleepEvent.SetEvent();
        WaitFor();
    }

private:
    void Execute() override {
        while (FSleepEvent.WaitFor(cNetworkCheckInterval) == wrTimeout)
            if (FActive)
                FConnection.CheckConnectionState();
    }

    TCvNamedPipeConnection& FConnection;
    const std::atomic<bool>& FActive;
    TEvent FSleepEvent;
};

bool Answers(const TCvNamedPipeMsg& reply, const TCvNamedPipeMsg& request) {
    if (request.MsgType == dtPingRequest)
        return reply.MsgType == dtPingResponse && reply.SendOn == request.SendOn;
    return reply.MsgType == dtCmdResponse && reply.CommandID == request.CommandID;
}

}  // namespace

TCvNamedPipeConnection::TCvNamedPipeConnection(TCvNamedPipe& owner)
    : FPipeName(owner.GetPipePath()),
      FPipe(cReadBufferSize),
      FOwner(owner),
      FWindow(owner.GetWindowHandle()),
      FConnectionID(NewConnectionID()),
      FCheckNetwork(!owner.DisableNetworkCheck) {}

void TCvNamedPipeConnection::Terminate() {
    TThread::Terminate();
    FTerminateEvent.SetEvent();
    FPipe.Cancel();
    FCommandEvent.SetEvent();
}

void TCvNamedPipeConnection::Disconnect() {
    if (!FRetired)
        FOwner.Retire(shared_from_this());
}

void TCvNamedPipeConnection::Interrupt() {
    FPipe.Disconnect();
    FCommandEvent.SetEvent();
}

// Reading

void TCvNamedPipeConnection::Execute() {
    const TScopeGuard finish([this] { Post(cPipeFinished); });
    Run();
}

void TCvNamedPipeConnection::RunSession() {
    // Not waited for: the component's thread may send a command before it next looks at its messages.
    FConnectedNotice = Post(cPipeConnected);
    FUnconfirmed.push_back(FConnectedNotice);
    try {
        ReadMessages();
    } catch (const EAbort&) {  // a handler's way to end the connection without a report
    } catch (...) {
        if (!GetTerminated())
            ReportException();
    }
    // What the peer sent before it left is still delivered.
    WaitUntilHandled(*FConnectedNotice);
    if (const TNoticePtr lastData = std::exchange(FLastData, nullptr))
        WaitUntilHandled(*lastData);
    FConnected = false;
    {
        const std::scoped_lock lock(FWriteLock);
        FPipe.Close();
    }
    Announce(cPipeDisconnected);
}

void TCvNamedPipeConnection::ReadMessages() {
    std::optional<TCvNamedPipeNetworkCheck> networkCheck;
    const TScopeGuard end([this] { Interrupt(); });  // first, since the check may be stuck in a write
    if (FCheckNetwork)
        networkCheck.emplace(*this, FReading);
    while (GetConnected()) {
        std::string bytes;
        FReading = true;
        const TErrorCode error = FPipe.Read(bytes);
        FReading = false;
        if (error) {
            FErrorCode = error;
            if (error == ERROR_BROKEN_PIPE)
                return;
            throw ECvNamedPipeReadError(error);
        }
        if (!bytes.empty() && !GetTerminated())
            Dispatch(std::move(bytes));
    }
}

void TCvNamedPipeConnection::Dispatch(std::string bytes) {
    const std::optional<TCvNamedPipeMsg> message = DecodePipeMessage(bytes);
    switch (message ? message->MsgType : dtData) {
        case dtNetworkCheck: return;
        case dtPingRequest: return Write({.MsgType = dtPingResponse, .SendOn = message->SendOn, .ReceivedOn = Now()});
        case dtPingResponse:
        case dtCmdResponse: return TakeReply(*message);
        case dtCmdRequest: return AnswerCommand(std::move(bytes), message->CommandID);
        case dtData: return DeliverData(std::move(bytes));
    }
}

void TCvNamedPipeConnection::DeliverData(std::string bytes) {
    if (FOwner.GetReceiveSyncType() == rsSynchronized)
        FLastData = Post(cPipeData, std::move(bytes));
    else if (WaitUntilHandled(*FConnectedNotice))
        FOwner.DoDataReceived(*this, bytes);
}

void TCvNamedPipeConnection::AnswerCommand(std::string bytes, std::int64_t commandID) {
    TCvDataBuffer response;
    if (FOwner.GetReceiveSyncType() == rsSynchronized) {
        if (const TNoticePtr notice = Post(cPipeCommand, std::move(bytes)); WaitUntilHandled(*notice))
            response = std::move(notice->Response);
    } else if (WaitUntilHandled(*FConnectedNotice)) {
        response = FOwner.DoCmdReceived(*this, bytes);
    }
    Write({.MsgType = dtCmdResponse, .CommandID = commandID, .DataType = response.DataType, .Payload = response.Bytes});
}

// Telling the component

TCvNamedPipeConnection::TNoticePtr TCvNamedPipeConnection::Post(std::uint32_t msg, std::string bytes,
                                                                std::exception_ptr error) {
    auto notice = std::make_shared<TCvNamedPipeNotice>();
    notice->Msg = msg;
    notice->Connection = weak_from_this();
    notice->Bytes = std::move(bytes);
    notice->Error = std::move(error);
    if (!PostMessage(FWindow, {.Msg = msg, .Payload = notice}))
        notice->Done.SetEvent();
    return notice;
}

bool TCvNamedPipeConnection::WaitUntilHandled(TCvNamedPipeNotice& notice) {
    return WaitForMultipleObjects({&notice.Done, &FTerminateEvent}) == WAIT_OBJECT_0;
}

void TCvNamedPipeConnection::Announce(std::uint32_t msg, std::exception_ptr error) {
    FUnconfirmed.push_back(Post(msg, {}, std::move(error)));
    if (WaitUntilHandled(*FUnconfirmed.back()))
        FUnconfirmed.clear();
}

void TCvNamedPipeConnection::ReportException() {
    Announce(cPipeException, std::current_exception());
}

// Writing

void TCvNamedPipeConnection::Write(const TCvNamedPipeMsg& message) {
    Write(EncodePipeMessageHead(message), message.Payload);
}

void TCvNamedPipeConnection::Write(std::string_view head, std::string_view tail) {
    const std::scoped_lock lock(FWriteLock);
    if (GetTerminated())
        throw ECvNamedPipeWriteError(ERROR_PIPE_NOT_CONNECTED,
                                     "Failed to write data!\r\nThe connection has been terminated.");
    if (!FConnected)
        throw ECvNamedPipeWriteError(ERROR_PIPE_NOT_CONNECTED,
                                     "Failed to write data!\r\nThe named pipe is not connected.");
    if (const TErrorCode error = FPipe.Write(head, tail)) {
        FErrorCode = error;
        FConnected = false;
        Interrupt();
        throw ECvNamedPipeWriteError(error);
    }
}

void TCvNamedPipeConnection::WriteToPipe(std::span<const std::byte> buffer) {
    Write(AsText(buffer), {});
}

void TCvNamedPipeConnection::SendMsg(std::span<const std::byte> buffer, TCvDataBufType dataType) {
    Write({.MsgType = dtData, .DataType = dataType, .Payload = AsText(buffer)});
}

void TCvNamedPipeConnection::SendMsg(const TAnsiString& text) {
    SendMsg(AsBytes(text.Bytes), btAString);
}

void TCvNamedPipeConnection::SendMsg(std::string_view text) {
    SendMsg(AsBytes(text), btUTF8);
}

void TCvNamedPipeConnection::CheckConnectionState() noexcept {
    const std::unique_lock lock(FWriteLock, std::try_to_lock);
    try {
        if (lock)
            Write({.MsgType = dtNetworkCheck, .SendOn = Now()});
    } catch (const std::exception&) {  // the reader learns of a broken pipe by itself
    }
}

// Commands and pings

std::optional<TCvNamedPipeConnection::TReply> TCvNamedPipeConnection::RoundTrip(TCvNamedPipeMsg request,
                                                                                TMilliSeconds timeOut) {
    {
        const std::scoped_lock lock(FCommandProtect);
        CvAssert(!FAwaited);
        request.CommandID = ++FLastCommandID;
        FAwaited = request;
        FCommandEvent.ResetEvent();
    }
    const auto finish = [this] {
        const std::scoped_lock lock(FCommandProtect);
        FAwaited.reset();
        return std::exchange(FCommandResult, std::nullopt);
    };
    TScopeGuard abandon(finish);
    Write(request);
    FCommandEvent.WaitFor(timeOut);
    abandon.Dismiss();
    return finish();
}

void TCvNamedPipeConnection::TakeReply(const TCvNamedPipeMsg& reply) {
    const std::scoped_lock lock(FCommandProtect);
    if (!FAwaited || !Answers(reply, *FAwaited))
        return;
    FCommandResult = {reply.ReceivedOn, {reply.DataType, std::string(reply.Payload)}};
    FCommandEvent.SetEvent();
}

PCvDataBuffer TCvNamedPipeConnection::SendCmd(std::span<const std::byte> buffer, TMilliSeconds timeOut,
                                              TCvDataBufType dataType) {
    auto reply = RoundTrip({.MsgType = dtCmdRequest, .DataType = dataType, .Payload = AsText(buffer)}, timeOut);
    if (!reply)
        throw ECvNamedPipeReadTimeOut(ERROR_NO_DATA, "The server has not responded within the specified timeout!");
    return std::make_unique<TCvDataBuffer>(std::move(reply->Data));
}

TAnsiString TCvNamedPipeConnection::SendCmd(const TAnsiString& text, TMilliSeconds timeOut) {
    return {std::move(SendCmd(AsBytes(text.Bytes), timeOut, btAString)->Bytes)};
}

std::string TCvNamedPipeConnection::SendCmd(std::string_view text, TMilliSeconds timeOut) {
    return std::move(SendCmd(AsBytes(text), timeOut, btUTF8)->Bytes);
}

int TCvNamedPipeConnection::SendPing(TMilliSeconds timeOut) {
    const TDateTime sendOn = Now();
    const auto reply = RoundTrip({.MsgType = dtPingRequest, .SendOn = sendOn}, timeOut);
    if (!reply || std::isnan(reply->ReceivedOn.Days))
        return -1;
    const double elapsed = (reply->ReceivedOn.Days - sendOn.Days) * 24 * 3600 * 1000;
    return static_cast<int>(std::clamp<double>(elapsed, INT_MIN, INT_MAX));
}

}  // namespace corvane
