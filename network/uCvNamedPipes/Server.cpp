#include "network/uCvNamedPipes/Server.h"

#include <algorithm>

#include "platform/rtl/Reflection.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

[[maybe_unused]] const TCvTypeInfo& cRegistered = RegisterClass<TCvNamedPipeServer>();

/// Keeps a server that is out of descriptors from spinning.
constexpr TMilliSeconds cPauseAfterFailure = 100;

class TCvNamedPipeServerConnection final : public TCvNamedPipeConnection {
public:
    TCvNamedPipeServerConnection(TCvNamedPipeServer& owner, std::shared_ptr<const TServedPipe> servedPipe)
        : TCvNamedPipeConnection(owner), FServedPipe(std::move(servedPipe)) {}

    std::mutex CommandTurn;

private:
    void Run() override {
        try {
            // Only a connection that still waits for its client holds on to the name.
            FErrorCode = FPipe.Accept(*std::exchange(FServedPipe, nullptr));
            if (FErrorCode == ERROR_OPERATION_ABORTED)
                return;
            if (FErrorCode)
                throw ECvNamedPipeConnectError(FErrorCode);
        } catch (const std::exception&) {
            ReportException();
            return Pause(cPauseAfterFailure);
        }
        SetConnected();
        RunSession();
    }

    std::shared_ptr<const TServedPipe> FServedPipe;
};

[[noreturn]] void RaiseNoSuchConnection() {
    throw ECvNamedPipe(ERROR_INVALID_HANDLE, "There is no connection for the given ID!");
}

}  // namespace

bool TCvNamedPipeConnectionList::HasConnection(const TCvNamedPipeConnection& connection) const {
    return FindConnection(connection.GetID()) != nullptr;
}

std::shared_ptr<TCvNamedPipeConnection> TCvNamedPipeConnectionList::FindConnection(TCvNamedPipeConnectionID id) const {
    const auto connections = FConnections.Lock();
    const auto found = std::ranges::find(*connections, id, &TCvNamedPipeConnection::GetID);
    return found != connections->end() ? *found : nullptr;
}

std::shared_ptr<TCvNamedPipeConnection> TCvNamedPipeConnectionList::ConnectionByID(TCvNamedPipeConnectionID id) const {
    auto connection = FindConnection(id);
    if (!connection)
        RaiseNoSuchConnection();
    return connection;
}

// Starting and stopping

void TCvNamedPipeServer::Start() {
    if (FActive.exchange(true))
        return;
    TScopeGuard undo([this] {
        FActive = false;
        FServedPipe.reset();
    });
    StartAcceptingNewConnections();
    undo.Dismiss();
    if (OnStarted)
        OnStarted(*this);
}

void TCvNamedPipeServer::Stop() {
    if (!FActive)
        return;
    AssertOwnerThread();
    if (std::exchange(FStopping, true))
        return;
    {
        const TScopeGuard done([this] { FStopping = false; });
        FAcceptNewConnections = false;
        FServedPipe.reset();
        DisconnectAll();
    }
    FActive = false;
    if (OnStopped)
        OnStopped(*this);
}

void TCvNamedPipeServer::StartAcceptingNewConnections() {
    FAcceptNewConnections = true;
    CheckConnectionCount();
}

void TCvNamedPipeServer::StopAcceptingNewConnections() {
    FAcceptNewConnections = false;
    if (FPendingConnection)
        FPendingConnection->Disconnect();
}

void TCvNamedPipeServer::CloseConnection(TCvNamedPipeConnectionID connectionID) {
    FConnections.ConnectionByID(connectionID)->Disconnect();
}

void TCvNamedPipeServer::SetMaxConnections(int maxConnections) {
    if (maxConnections < 0)
        throw EInvalidArgument("You must specify a value of 0 or greater!");
    FMaxConnections = maxConnections;
}

void TCvNamedPipeServer::CheckConnectionCount() {
    if (!FActive || FPendingConnection || FStopping || !FAcceptNewConnections)
        return;
    if (FMaxConnections != 0 && std::cmp_greater_equal(FConnections.Count(), FMaxConnections))
        return;
    if (const std::string path = GetPipePath();
        !FServedPipe || FServedPipe->GetError() || !CvSameText(FServedPipe->GetPath(), path))
        FServedPipe = std::make_shared<TServedPipe>(path);
    if (FServedPipe->GetError())
        FMaxConnections = -1;  // the connection reports why
    const auto listener = std::make_shared<TCvNamedPipeServerConnection>(*this, FServedPipe);
    StartConnection(listener);
    FPendingConnection = listener;
}

// Events of the connections

bool TCvNamedPipeServer::IsActiveConnection(const TCvNamedPipeConnection& connection) const {
    return FActive && connection.GetConnected() && FConnections.HasConnection(connection);
}

void TCvNamedPipeServer::DoConnected(TCvNamedPipeConnection& connection) {
    CvAssert(&connection == FPendingConnection.get());
    FConnections.FConnections.Lock()->push_back(std::exchange(FPendingConnection, nullptr));
    CheckConnectionCount();
    TCvNamedPipe::DoConnected(connection);
}

void TCvNamedPipeServer::DoDisconnected(TCvNamedPipeConnection& connection) {
    CleanupConnection(connection);
    TCvNamedPipe::DoDisconnected(connection);
}

void TCvNamedPipeServer::DoConnDestroyed(TCvNamedPipeConnection& connection) {
    CleanupConnection(connection);
}

void TCvNamedPipeServer::CleanupConnection(const TCvNamedPipeConnection& connection) {
    std::erase_if(*FConnections.FConnections.Lock(), [&](const auto& listed) { return listed.get() == &connection; });
    if (FPendingConnection.get() == &connection)
        FPendingConnection.reset();
    CheckConnectionCount();
}

void TCvNamedPipeServer::DoHandlePipeException(TCvNamedPipeConnection& connection, const std::exception& error,
                                               bool& handled) {
    if (FStopping)
        handled = true;
    else
        TCvNamedPipe::DoHandlePipeException(connection, error, handled);
}

// Sending. No lock of the server's is held meanwhile, so that a client that does not read holds up only its sender.

TCvNamedPipeConnectionList::TConnections TCvNamedPipeServer::Recipients(TCvNamedPipeConnectionID connectionID) const {
    TCvNamedPipeConnectionList::TConnections recipients;
    if (connectionID == 0)
        recipients = FConnections.Snapshot();
    else if (auto connection = FConnections.FindConnection(connectionID))
        recipients.push_back(std::move(connection));
    // During a stop, the handlers of one connection's end still find the others listed.
    std::erase_if(recipients, [](const auto& connection) { return connection->GetTerminated(); });
    std::ranges::reverse(recipients);
    return recipients;
}

void TCvNamedPipeServer::SendRaw(TCvNamedPipeConnectionID connectionID, std::span<const std::byte> buffer) {
    for (const auto& connection : Recipients(connectionID))
        connection->WriteToPipe(buffer);
}

void TCvNamedPipeServer::SendMsg(TCvNamedPipeConnectionID connectionID, std::span<const std::byte> buffer,
                                 TCvDataBufType dataType) {
    for (const auto& connection : Recipients(connectionID))
        connection->SendMsg(buffer, dataType);
}

void TCvNamedPipeServer::SendMsg(TCvNamedPipeConnectionID connectionID, const TAnsiString& text) {
    SendMsg(connectionID, AsBytes(text.Bytes), btAString);
}

void TCvNamedPipeServer::SendMsg(TCvNamedPipeConnectionID connectionID, std::string_view text) {
    SendMsg(connectionID, AsBytes(text), btUTF8);
}

PCvDataBuffer TCvNamedPipeServer::SendCmd(TCvNamedPipeConnectionID connectionID, std::span<const std::byte> buffer,
                                          TMilliSeconds timeOut, TCvDataBufType dataType) {
    CvAssert(connectionID != 0);
    const auto connection =
        std::static_pointer_cast<TCvNamedPipeServerConnection>(FConnections.FindConnection(connectionID));
    if (!connection)
        return nullptr;
    const std::scoped_lock turn(connection->CommandTurn);
    return connection->SendCmd(buffer, timeOut, dataType);
}

std::string TCvNamedPipeServer::SendTextCmd(TCvNamedPipeConnectionID connectionID, std::string_view text,
                                            TMilliSeconds timeOut, TCvDataBufType dataType) {
    const PCvDataBuffer reply = SendCmd(connectionID, AsBytes(text), timeOut, dataType);
    if (!reply)
        RaiseNoSuchConnection();
    if (reply->DataType != dataType)
        throw Exception("The command result is not in the correct format!");
    return std::move(reply->Bytes);
}

TAnsiString TCvNamedPipeServer::SendCmd(TCvNamedPipeConnectionID connectionID, const TAnsiString& text,
                                        TMilliSeconds timeOut) {
    return {SendTextCmd(connectionID, text.Bytes, timeOut, btAString)};
}

std::string TCvNamedPipeServer::SendCmd(TCvNamedPipeConnectionID connectionID, std::string_view text,
                                        TMilliSeconds timeOut) {
    return SendTextCmd(connectionID, text, timeOut, btUTF8);
}

void TCvNamedPipeServer::Describe(TCvTypeBuilder<TCvNamedPipeServer, TCvNamedPipe>& type) {
    type.Property("MaxConnections", &TCvNamedPipeServer::GetMaxConnections, &TCvNamedPipeServer::SetMaxConnections)
        .Default(5);
}

}  // namespace corvane
