#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "network/uCvNamedPipes/Connection.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Messages.h"

namespace corvane {

/// Tells of a stand-by, with one of the two events as its WParam. Linux does not send it: a program that follows the
/// machine's power state passes it to PostMessageToAll.
inline constexpr std::uint32_t WM_POWERBROADCAST = 0x218;
inline constexpr std::uintptr_t PBT_APMSUSPEND = 4;
inline constexpr std::uintptr_t PBT_APMRESUMEAUTOMATIC = 18;

/// Where data and commands are handled: on the component's thread, or on that of their connection.
enum TCvNamedPipeReceiveSyncType : std::uint8_t { rsSynchronized, rsThreaded };
void Describe(TCvTypeBuilder<TCvNamedPipeReceiveSyncType>& type);

using TCvOnNamedPipeEvent = std::function<void(TCvNamedPipeConnectionID connectionID)>;
using TCvOnNamedPipeException =
    std::function<void(TCvNamedPipeConnectionID connectionID, const std::exception& error, bool& handled)>;
// In these four, `data` is valid only during the call.
using TCvOnNamedPipeDataReceivedB =
    std::function<void(TCvNamedPipeConnectionID connectionID, std::span<const std::byte> data)>;
using TCvOnNamedPipeDataReceivedS = std::function<void(TCvNamedPipeConnectionID connectionID, std::string_view data)>;
using TCvOnNamedPipeCmdReceivedB =
    std::function<std::vector<std::byte>(TCvNamedPipeConnectionID connectionID, std::span<const std::byte> data)>;
using TCvOnNamedPipeCmdReceivedS =
    std::function<std::string(TCvNamedPipeConnectionID connectionID, std::string_view data)>;

/// What the pipe server and the pipe client share.
///
/// The thread that creates the component starts and stops it, and must process its messages: the events are raised
/// there. Any thread may destroy it. Assign the handlers while it is inactive. A subclass that overrides a `Do...`
/// method deactivates the component in its own destructor.
class TCvNamedPipe : public TComponent {
public:
    virtual bool GetActive() const = 0;
    virtual void SetActive(bool active) = 0;

    /// "." is this machine. Only a client can name another; a server raises EPropReadOnly.
    virtual std::string GetServerName() const { return "."; }
    virtual void SetServerName(std::string_view serverName);

    TCvNamedPipeReceiveSyncType GetReceiveSyncType() const { return FReceiveSyncType; }
    void SetReceiveSyncType(TCvNamedPipeReceiveSyncType syncType) { FReceiveSyncType = syncType; }

    std::string PipeName;
    /// Whether an active component restarts when WM_POWERBROADCAST says that the machine has resumed.
    bool DisconnectOnStandBy = true;
    /// Spares each connection the thread that checks it every five seconds.
    bool DisableNetworkCheck = false;

    TCvOnNamedPipeEvent OnConnected;
    TCvOnNamedPipeEvent OnDisconnected;
    /// Something went wrong on a connection's thread, and ends that connection.
    TCvOnNamedPipeException OnNamedPipeException;
    /// Also gets, whole, whatever is not a well-formed message.
    TCvOnNamedPipeDataReceivedB OnDataReceivedB;
    TCvOnNamedPipeDataReceivedS OnDataReceivedS;
    /// These two return the reply. Without a handler that is empty.
    TCvOnNamedPipeCmdReceivedB OnCmdReceivedB;
    TCvOnNamedPipeCmdReceivedS OnCmdReceivedS;

    static void Describe(TCvTypeBuilder<TCvNamedPipe, TComponent>& type);

protected:
    explicit TCvNamedPipe(TComponent* owner);

    /// For the destructor of the class that implements `SetActive`: silences the connections' events, and deactivates.
    void BeforeDestruction() noexcept;

    /// The pipe's full name, \\server\pipe\name.
    std::string GetPipePath() const;
    HWND GetWindowHandle() const { return FHWND; }
    bool IsOwnerThread() const { return GetCurrentThreadId() == FOwnerThreadID; }
    /// Raises EAssertionFailed on a thread that may not end connections.
    void AssertOwnerThread() const;

    /// Starts a connection's thread, and keeps the connection until `DoConnDestroyed`.
    void StartConnection(const std::shared_ptr<TCvNamedPipeConnection>& connection);
    /// Disconnects them all, newest first.
    void DisconnectAll();

    /// Whether data of that connection is still to be delivered.
    virtual bool IsActiveConnection(const TCvNamedPipeConnection& connection) const = 0;
    virtual void WndProc(TMessage& message);
    virtual void BeforeSuspend();
    virtual void AfterResume();

    virtual void DoConnDestroyed(TCvNamedPipeConnection&) {}
    virtual void DoConnected(TCvNamedPipeConnection& connection);
    virtual void DoDisconnected(TCvNamedPipeConnection& connection);
    virtual void DoHandlePipeException(TCvNamedPipeConnection& connection, const std::exception& error, bool& handled);
    virtual void DoDataReceivedB(TCvNamedPipeConnection& connection, std::span<const std::byte> data);
    virtual void DoDataReceivedS(TCvNamedPipeConnection& connection, std::string_view data);
    virtual void DoCmdReceivedB(TCvNamedPipeConnection& connection, std::span<const std::byte> data,
                                std::vector<std::byte>& response);
    virtual void DoCmdReceivedS(TCvNamedPipeConnection& connection, std::string_view data, std::string& response);

private:
    friend TCvNamedPipeConnection;

    void HandleNotice(TCvNamedPipeNotice& notice);
    void HandleException(TCvNamedPipeConnection& connection, const std::exception_ptr& error) noexcept;
    void HandlePowerEvent(std::uintptr_t event) noexcept;
    void DoDataReceived(TCvNamedPipeConnection& connection, std::string_view bytes);
    TCvDataBuffer DoCmdReceived(TCvNamedPipeConnection& connection, std::string_view bytes);
    /// Ends a connection's thread, catches up on its events and lets go of it.
    void Retire(const std::shared_ptr<TCvNamedPipeConnection>& connection);

    std::atomic<TCvNamedPipeReceiveSyncType> FReceiveSyncType = rsSynchronized;
    bool FActiveBeforeSuspend = false;
    std::vector<std::shared_ptr<TCvNamedPipeConnection>> FStarted;
    const std::uint32_t FOwnerThreadID = GetCurrentThreadId();
    std::atomic<bool> FDestroying = false;
    std::optional<THiddenWindow> FWindow;
    const HWND FHWND = FWindow->GetHandle();
};

}  // namespace corvane
