#include "network/uCvNamedPipes/Client.h"

#include "network/uCvNamedPipes/internal/ClientConnection.h"
#include "network/uCvNamedPipes/internal/Notice.h"
#include "platform/rtl/Reflection.h"

namespace corvane {

[[maybe_unused]] static const TCvTypeInfo& cRegistered = RegisterClass<TCvNamedPipeClient>();

// Connecting and disconnecting

void TCvNamedPipeClient::Connect(TMilliSeconds timeOut) {
    CompleteDisconnect();
    if (GetActive())
        return;
    FConnectErrCode = NO_ERROR;
    FConnectErrMsg.clear();
    const auto connection = std::make_shared<TCvNamedPipeClientConnection>(*this);
    {
        // Held until the connection is known, since a threaded handler may want to send at once.
        const auto state = FState.Lock();
        StartConnection(connection);
        state->Connection = connection;
    }
    DoStatusChanged();

    if (timeOut > 0 && !connection->WaitUntilConnected(timeOut)) {
        Disconnect(true);  // which takes in the report of the failed attempt
        if (FConnectErrCode == NO_ERROR)
            FConnectErrCode = ERROR_PIPE_NOT_CONNECTED;
        if (FConnectErrMsg.empty())
            FConnectErrMsg = SysErrorMessage(FConnectErrCode);
        throw ECvNamedPipeConnectError(FConnectErrCode, FConnectErrMsg);
    }
    DoStatusChanged();
}

void TCvNamedPipeClient::Disconnect(bool blocking) {
    std::shared_ptr<TCvNamedPipeClientConnection> connection;
    {
        const auto state = FState.Lock();
        if (!state->Connection)
            return;
        if (blocking)
            AssertOwnerThread();
        state->Disconnecting = true;
        connection = state->Connection;
    }
    if (blocking)
        return CompleteDisconnect();
    // The pipe closes at once, so that a write that waits for a peer that does not read ends now, on whichever thread.
    connection->Terminate();
    PostMessage(GetWindowHandle(), {.Msg = cPipeDisconnectRequest});
    if (IsOwnerThread())
        DoStatusChanged();
}

void TCvNamedPipeClient::CompleteDisconnect() {
    const TState state = GetState();
    if (!state.Disconnecting)
        return;
    DoStatusChanged();
    state.Connection->Disconnect();
}

void TCvNamedPipeClient::WndProc(TMessage& message) {
    if (message.Msg == cPipeDisconnectRequest)
        CompleteDisconnect();
    else
        TCvNamedPipe::WndProc(message);
}

// Status

bool TCvNamedPipeClient::GetActive() const {
    const auto state = FState.Lock();
    return state->Connection && !state->Disconnecting;
}

bool TCvNamedPipeClient::GetConnecting() const {
    const auto state = FState.Lock();
    return state->Connection && state->Connection->GetConnecting();
}

TCvNamedPipeClientStatus TCvNamedPipeClient::GetStatus() const {
    const auto state = FState.Lock();
    if (!state->Connection)
        return npcsDisconnected;
    if (state->Disconnecting || state->Connection->GetTerminated())
        return npcsDisconnecting;
    return state->Connection->GetConnected() ? npcsConnected : npcsConnecting;
}

void TCvNamedPipeClient::DoStatusChanged() {
    const TCvNamedPipeClientStatus status = GetStatus();
    if (std::exchange(FReportedStatus, status) != status && OnStatusChanged)
        OnStatusChanged(*this);
}

// Events of the connection

bool TCvNamedPipeClient::IsActiveConnection(const TCvNamedPipeConnection& connection) const {
    const auto state = FState.Lock();
    return !state->Disconnecting && state->Connection.get() == &connection && connection.GetConnected();
}

void TCvNamedPipeClient::DoConnected(TCvNamedPipeConnection& connection) {
    TCvNamedPipe::DoConnected(connection);
    DoStatusChanged();
}

void TCvNamedPipeClient::DoDisconnected(TCvNamedPipeConnection& connection) {
    TCvNamedPipe::DoDisconnected(connection);
    DoStatusChanged();
}

void TCvNamedPipeClient::DoConnDestroyed(TCvNamedPipeConnection&) {
    *FState.Lock() = {};
    DoStatusChanged();
}

void TCvNamedPipeClient::DoHandlePipeException(TCvNamedPipeConnection& connection, const std::exception& error,
                                               bool& handled) {
    if (!GetConnecting())
        return TCvNamedPipe::DoHandlePipeException(connection, error, handled);
    handled = true;
    const auto* connectError = dynamic_cast<const ECvNamedPipeConnectError*>(&error);
    FConnectErrCode = connectError ? connectError->GetErrorCode() : ERROR_PIPE_NOT_CONNECTED;
    FConnectErrMsg = error.what();
    if (OnAutoConnectException)
        OnAutoConnectException(connection.GetID(), error, handled);
}

// Sending

std::shared_ptr<TCvNamedPipeConnection> TCvNamedPipeClient::ActiveConnection() const {
    TState state = GetState();
    if (!state.Connection || state.Disconnecting)
        throw ECvNamedPipe(ERROR_NOT_READY, "Not connected!");
    return std::move(state.Connection);
}

void TCvNamedPipeClient::SendMsg(std::span<const std::byte> buffer, TCvDataBufType dataType) {
    ActiveConnection()->SendMsg(buffer, dataType);
}

void TCvNamedPipeClient::SendMsg(const TAnsiString& text) {
    ActiveConnection()->SendMsg(text);
}

void TCvNamedPipeClient::SendMsg(std::string_view text) {
    ActiveConnection()->SendMsg(text);
}

PCvDataBuffer TCvNamedPipeClient::SendCmd(std::span<const std::byte> buffer, TMilliSeconds timeOut,
                                          TCvDataBufType dataType) {
    return ActiveConnection()->SendCmd(buffer, timeOut, dataType);
}

TAnsiString TCvNamedPipeClient::SendCmd(const TAnsiString& text, TMilliSeconds timeOut) {
    return ActiveConnection()->SendCmd(text, timeOut);
}

std::string TCvNamedPipeClient::SendCmd(std::string_view text, TMilliSeconds timeOut) {
    return ActiveConnection()->SendCmd(text, timeOut);
}

int TCvNamedPipeClient::SendPing(TMilliSeconds timeOut) {
    return ActiveConnection()->SendPing(timeOut);
}

void Describe(TCvTypeBuilder<TCvNamedPipeClientStatus>& type) {
    type.Value("npcsDisconnected", npcsDisconnected)
        .Value("npcsConnecting", npcsConnecting)
        .Value("npcsConnected", npcsConnected)
        .Value("npcsDisconnecting", npcsDisconnecting);
}

void TCvNamedPipeClient::Describe(TCvTypeBuilder<TCvNamedPipeClient, TCvNamedPipe>& type) {
    type.Property("UserName", &TCvNamedPipeClient::UserName);
    type.Property("Password", &TCvNamedPipeClient::Password).NotStored();
    type.Property("AutoReconnect", &TCvNamedPipeClient::AutoReconnect).Default(true);
    type.Property("MinWaitBeforeReconnect", &TCvNamedPipeClient::MinWaitBeforeReconnect).Default(2000);
    type.Property("Status", &TCvNamedPipeClient::GetStatus);
}

}  // namespace corvane
