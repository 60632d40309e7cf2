#include "network/uCvNamedPipes/internal/ClientConnection.h"
#include "network/uCvIPHelper/Ping.h"
#include "platform/rtl/Library.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr TMilliSeconds cPingTimeOut = 1000;
constexpr TMilliSeconds cWaitForFreeInstance = 1000;
constexpr TMilliSeconds cPauseAfterLogOn = 100;

template <class Function, class... Args>
TErrorCode Call(std::string_view libraryName, std::string_view name, Args&&... args) {
    const TLibrary library(libraryName);
    Function* const function = library.GetProcAddress<Function>(name);
    return function ? function(std::forward<Args>(args)...) : ERROR_NOT_SUPPORTED;
}

[[noreturn]] void RaiseConnectError(TErrorCode code, std::string_view target) {
    throw ECvNamedPipeConnectError(code, Concat("Failed to connect to the specified ", target, "!\r\n",
                                                SysErrorMessage(code), "\r\nCheck if the server is running."));
}

bool CallsForLogOn(TErrorCode code) {
    return code == ERROR_LOGON_FAILURE || code == ERROR_ACCESS_DENIED || code == ERROR_INVALID_PASSWORD;
}

}  // namespace

void WNetAddConnection2(std::string_view serverName, std::string_view userName, std::string_view password) {
    const std::string remoteName = Concat(R"(\\)", serverName);
    if (const auto error = Call<TWNetAddConnection2>("Mpr.dll", "WNetAddConnection2W", remoteName, password, userName))
        throw ECvNamedPipe(error);
}

void WNetCancelConnection2W(std::string_view serverName) {
    Call<TWNetCancelConnection2>("Mpr.dll", "WNetCancelConnection2W", Concat(R"(\\)", serverName));
}

TCvNamedPipeClientConnection::TCvNamedPipeClientConnection(TCvNamedPipeClient& owner)
    : TCvNamedPipeConnection(owner),
      FServerName(owner.GetServerName().empty() ? "." : owner.GetServerName()),
      FUserName(owner.UserName),
      FPassword(owner.Password),
      FAutoReconnect(owner.AutoReconnect),
      FMinWaitBeforeReconnect(owner.MinWaitBeforeReconnect) {}

bool TCvNamedPipeClientConnection::WaitUntilConnected(TMilliSeconds timeOut) {
    FFirstAttempt.WaitFor(timeOut);
    return GetConnected();
}

void TCvNamedPipeClientConnection::Run() {
    do {
        if (TryConnect())
            RunSession();
        LogOff();
        if (FAutoReconnect)
            Pause(FMinWaitBeforeReconnect);
    } while (FAutoReconnect && !GetTerminated());
}

bool TCvNamedPipeClientConnection::TryConnect() {
    FConnecting = true;
    try {
        ConnectToServer();
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception&) {
        LogOff();
        FFirstAttempt.SetEvent();
        ReportException();
        return false;
    }
    FConnecting = false;
    SetConnected();
    FFirstAttempt.SetEvent();
    return true;
}

void TCvNamedPipeClientConnection::ConnectToServer() {
    const bool remote = FServerName != ".";
    if (remote && !FUserName.empty())
        LogOn();
    TErrorCode error = OpenPipeHandle();
    if (remote && !FLoggedOn && CallsForLogOn(error)) {
        LogOn();
        Pause(cPauseAfterLogOn);
        error = OpenPipeHandle();
    }
    FErrorCode = error;
    if (error == ERROR_OPERATION_ABORTED)
        throw EAbort();
    if (error == ERROR_PIPE_BUSY)
        throw ECvNamedPipeConnectError(error,
                                       "Failed to connect to the given pipe!\r\nCheck if the server is running.");
    if (error)
        RaiseConnectError(error, "named pipe");
}

TErrorCode TCvNamedPipeClientConnection::OpenPipeHandle() {
    return Call<TOpenNamedPipe>("Kernel32.dll", "OpenNamedPipe", FPipe, FPipeName, cWaitForFreeInstance);
}

void TCvNamedPipeClientConnection::LogOn() {
    Ping(FServerName, cPingTimeOut, ipV4);  // wakes the route to it; a machine need not answer
    try {
        WNetAddConnection2(FServerName, FUserName, FPassword);
    } catch (const ECvNamedPipe& error) {
        RaiseConnectError(error.GetErrorCode(), "server");
    }
    FLoggedOn = true;
}

void TCvNamedPipeClientConnection::LogOff() {
    if (std::exchange(FLoggedOn, false))
        WNetCancelConnection2W(FServerName);
}

}  // namespace corvane
