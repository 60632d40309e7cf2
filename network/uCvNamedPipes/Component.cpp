#include "network/uCvNamedPipes/Component.h"

#include "network/uCvNamedPipes/internal/Notice.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Reporting.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"

namespace corvane {

TCvNamedPipe::TCvNamedPipe(TComponent* owner)
    : TComponent(owner), FWindow(std::in_place, [this](TMessage& message) { WndProc(message); }) {}

void TCvNamedPipe::BeforeDestruction() noexcept {
    FWindow.reset();
    FDestroying = true;
    ReportingFailure([this] { SetActive(false); });
    ReportingFailure([this] { DisconnectAll(); });
}

void TCvNamedPipe::SetServerName(std::string_view) {
    throw EPropReadOnly("This property is read-only!");
}

std::string TCvNamedPipe::GetPipePath() const {
    const std::string serverName = GetServerName();
    return Concat(R"(\\)", serverName.empty() ? "." : serverName, R"(\pipe\)", PipeName);
}

// The life of a connection

void TCvNamedPipe::StartConnection(const std::shared_ptr<TCvNamedPipeConnection>& connection) {
    connection->Start();
    FStarted.push_back(connection);
}

void TCvNamedPipe::AssertOwnerThread() const {
    CvAssert(IsOwnerThread() || FDestroying,
             "The thread may only be disconnected in the thread that created the connection!");
}

void TCvNamedPipe::DisconnectAll() {
    const auto connections = FStarted;
    // A handler on one connection's thread may be stuck in a write to another.
    for (const auto& connection : connections)
        connection->Terminate();
    for (auto connection = connections.rbegin(); connection != connections.rend(); ++connection)
        Retire(*connection);
}

void TCvNamedPipe::Retire(const std::shared_ptr<TCvNamedPipeConnection>& connection) {
    AssertOwnerThread();
    connection->Terminate();
    MsgWaitFor(connection->FinishedEvent(), INFINITE, mfSent);  // a threaded handler may be in Synchronize
    connection->WaitFor();
    if (!FDestroying)
        for (const auto& notice : connection->FUnconfirmed)
            ReportingFailure([&] { HandleNotice(*notice); });
    if (std::exchange(connection->FRetired, true))
        return;
    std::erase(FStarted, connection);
    DoConnDestroyed(*connection);
}

// Window messages

void TCvNamedPipe::WndProc(TMessage& message) {
    if (message.Msg == WM_POWERBROADCAST)
        HandlePowerEvent(message.WParam);
    else if (message.Msg >= cPipeConnected && message.Msg <= cPipeException && message.Payload)
        HandleNotice(*static_cast<TCvNamedPipeNotice*>(message.Payload.get()));
}

void TCvNamedPipe::HandleNotice(TCvNamedPipeNotice& notice) {
    if (std::exchange(notice.Taken, true))
        return;
    const TScopeGuard confirm([&] { notice.Done.SetEvent(); });
    const std::string bytes = std::move(notice.Bytes);
    const std::shared_ptr<TCvNamedPipeConnection> connection = notice.Connection.lock();
    if (!connection || connection->FRetired)
        return;
    switch (notice.Msg) {
        case cPipeConnected: return DoConnected(*connection);
        case cPipeDisconnected: return DoDisconnected(*connection);
        case cPipeException: return HandleException(*connection, notice.Error);
        case cPipeFinished: return Retire(connection);
        case cPipeData:
            if (IsActiveConnection(*connection))
                DoDataReceived(*connection, bytes);
            return;
        case cPipeCommand:
            if (!connection->GetTerminated())
                notice.Response = DoCmdReceived(*connection, bytes);
            return;
        default: return;
    }
}

void TCvNamedPipe::HandleException(TCvNamedPipeConnection& connection, const std::exception_ptr& error) noexcept try {
    bool handled = false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        DoHandlePipeException(connection, caught, handled);
    }
} catch (...) {  // a failure to report has nowhere to go
}

void TCvNamedPipe::HandlePowerEvent(std::uintptr_t event) noexcept try {
    if (DisconnectOnStandBy && event == PBT_APMSUSPEND)
        BeforeSuspend();
    else if (DisconnectOnStandBy && event == PBT_APMRESUMEAUTOMATIC)
        AfterResume();
} catch (const std::exception&) {  // the other windows are to hear of the event all the same
}

void TCvNamedPipe::BeforeSuspend() {
    FActiveBeforeSuspend = GetActive();
}

void TCvNamedPipe::AfterResume() {
    if (!std::exchange(FActiveBeforeSuspend, false))
        return;
    SetActive(false);
    SetActive(true);
}

// Events

void TCvNamedPipe::DoDataReceived(TCvNamedPipeConnection& connection, std::string_view bytes) {
    const TCvNamedPipeMsg data = DecodePipeMessage(bytes).value_or(TCvNamedPipeMsg{.Payload = bytes});
    if (data.DataType == btBinary)
        DoDataReceivedB(connection, AsBytes(data.Payload));
    else if (data.DataType == btAString || data.DataType == btUTF8)
        DoDataReceivedS(connection, data.Payload);
}

TCvDataBuffer TCvNamedPipe::DoCmdReceived(TCvNamedPipeConnection& connection, std::string_view bytes) {
    const TCvNamedPipeMsg command = DecodePipeMessage(bytes).value();
    TCvDataBuffer response;
    if (command.DataType == btBinary) {
        std::vector<std::byte> binary;
        DoCmdReceivedB(connection, AsBytes(command.Payload), binary);
        response.Bytes = AsText(binary);
    } else if (command.DataType == btAString || command.DataType == btUTF8) {
        response.DataType = btUTF8;
        DoCmdReceivedS(connection, command.Payload, response.Bytes);
    }
    return response;
}

void TCvNamedPipe::DoConnected(TCvNamedPipeConnection& connection) {
    if (OnConnected)
        OnConnected(connection.GetID());
}

void TCvNamedPipe::DoDisconnected(TCvNamedPipeConnection& connection) {
    if (OnDisconnected)
        OnDisconnected(connection.GetID());
}

void TCvNamedPipe::DoHandlePipeException(TCvNamedPipeConnection& connection, const std::exception& error,
                                         bool& handled) {
    if (OnNamedPipeException)
        OnNamedPipeException(connection.GetID(), error, handled);
}

void TCvNamedPipe::DoDataReceivedB(TCvNamedPipeConnection& connection, std::span<const std::byte> data) {
    if (OnDataReceivedB)
        OnDataReceivedB(connection.GetID(), data);
}

void TCvNamedPipe::DoDataReceivedS(TCvNamedPipeConnection& connection, std::string_view data) {
    if (OnDataReceivedS)
        OnDataReceivedS(connection.GetID(), data);
}

void TCvNamedPipe::DoCmdReceivedB(TCvNamedPipeConnection& connection, std::span<const std::byte> data,
                                  std::vector<std::byte>& response) {
    if (OnCmdReceivedB)
        response = OnCmdReceivedB(connection.GetID(), data);
}

void TCvNamedPipe::DoCmdReceivedS(TCvNamedPipeConnection& connection, std::string_view data, std::string& response) {
    if (OnCmdReceivedS)
        response = OnCmdReceivedS(connection.GetID(), data);
}

void Describe(TCvTypeBuilder<TCvNamedPipeReceiveSyncType>& type) {
    type.Value("rsSynchronized", rsSynchronized).Value("rsThreaded", rsThreaded);
}

void TCvNamedPipe::Describe(TCvTypeBuilder<TCvNamedPipe, TComponent>& type) {
    type.Property("ServerName", &TCvNamedPipe::GetServerName, &TCvNamedPipe::SetServerName).Default(".");
    type.Property("PipeName", &TCvNamedPipe::PipeName);
    type.Property("DisconnectOnStandBy", &TCvNamedPipe::DisconnectOnStandBy).Default(true);
    type.Property("ReceiveSyncType", &TCvNamedPipe::GetReceiveSyncType, &TCvNamedPipe::SetReceiveSyncType)
        .Default(rsSynchronized);
}

}  // namespace corvane
