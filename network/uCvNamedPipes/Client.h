#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "network/uCvNamedPipes/Component.h"

namespace corvane {

class TCvNamedPipeClientConnection;

enum TCvNamedPipeClientStatus : std::uint8_t { npcsDisconnected, npcsConnecting, npcsConnected, npcsDisconnecting };
void Describe(TCvTypeBuilder<TCvNamedPipeClientStatus>& type);

/// Logs on to another machine, or raises ECvNamedPipe.
void WNetAddConnection2(std::string_view serverName, std::string_view userName, std::string_view password);
/// Ends that logon, if there is one.
void WNetCancelConnection2W(std::string_view serverName);

/// Connects to a pipe server, and by default again after each failure or loss. Changes of its settings count from the
/// next `Connect`. Any thread may send and read the status.
class TCvNamedPipeClient : public TCvNamedPipe {
public:
    explicit TCvNamedPipeClient(TComponent* owner = nullptr) : TCvNamedPipe(owner) {}
    ~TCvNamedPipeClient() override { BeforeDestruction(); }

    /// With a positive time-out it waits for the first attempt, and when that fails gives up and raises
    /// ECvNamedPipeConnectError. With any other it returns at once.
    void Connect(TMilliSeconds timeOut);
    /// A disconnect that does not block closes the pipe at once and leaves the rest to the message loop; it may be
    /// asked for on any thread.
    void Disconnect(bool blocking);
    bool GetActive() const override;
    void SetActive(bool active) override { active ? Connect(-1) : Disconnect(true); }

    TCvNamedPipeClientStatus GetStatus() const;
    /// Whether it is trying to reach the server.
    bool GetConnecting() const;
    TErrorCode GetLastConnectErrCode() const { return FConnectErrCode; }
    const std::string& GetLastConnectErrMsg() const { return FConnectErrMsg; }

    // As those of TCvNamedPipeConnection. They raise ECvNamedPipe while the client is inactive.
    void SendMsg(std::span<const std::byte> buffer, TCvDataBufType dataType = btBinary);
    void SendMsg(const TAnsiString& text);
    void SendMsg(std::string_view text);
    PCvDataBuffer SendCmd(std::span<const std::byte> buffer, TMilliSeconds timeOut, TCvDataBufType dataType = btBinary);
    TAnsiString SendCmd(const TAnsiString& text, TMilliSeconds timeOut);
    std::string SendCmd(std::string_view text, TMilliSeconds timeOut);
    int SendPing(TMilliSeconds timeOut);

    std::string GetServerName() const override { return FServerName; }
    void SetServerName(std::string_view serverName) override { FServerName = serverName; }

    /// For the logon to another machine. The password is never stored with the component.
    std::string UserName;
    std::string Password;
    bool AutoReconnect = true;
    /// In milliseconds.
    std::uint32_t MinWaitBeforeReconnect = 2000;

    TNotifyEvent OnStatusChanged;
    /// An attempt to connect has failed.
    TCvOnNamedPipeException OnAutoConnectException;

    static void Describe(TCvTypeBuilder<TCvNamedPipeClient, TCvNamedPipe>& type);

protected:
    bool IsActiveConnection(const TCvNamedPipeConnection& connection) const override;
    void WndProc(TMessage& message) override;
    void DoConnDestroyed(TCvNamedPipeConnection& connection) override;
    void DoConnected(TCvNamedPipeConnection& connection) override;
    void DoDisconnected(TCvNamedPipeConnection& connection) override;
    void DoHandlePipeException(TCvNamedPipeConnection& connection, const std::exception& error, bool& handled) override;

private:
    struct TState {
        std::shared_ptr<TCvNamedPipeClientConnection> Connection;
        bool Disconnecting = false;
    };

    TState GetState() const { return *FState.Lock(); }
    std::shared_ptr<TCvNamedPipeConnection> ActiveConnection() const;
    void CompleteDisconnect();
    void DoStatusChanged();

    std::string FServerName = ".";
    TCvThreadSafeObject<TState> FState;
    TCvNamedPipeClientStatus FReportedStatus = npcsDisconnected;
    TErrorCode FConnectErrCode = NO_ERROR;
    std::string FConnectErrMsg;
};

}  // namespace corvane
