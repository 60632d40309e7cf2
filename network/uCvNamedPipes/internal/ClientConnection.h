#pragma once

#include <atomic>
#include <string>

#include "network/uCvNamedPipes/Client.h"

namespace corvane {

class TCvNamedPipeClientConnection final : public TCvNamedPipeConnection {
public:
    explicit TCvNamedPipeClientConnection(TCvNamedPipeClient& owner);

    bool GetConnecting() const { return FConnecting; }
    /// Whether the first attempt succeeded in time.
    bool WaitUntilConnected(TMilliSeconds timeOut);

private:
    void Run() override;
    /// False when the attempt failed, which it has reported.
    bool TryConnect();
    void ConnectToServer();
    TErrorCode OpenPipeHandle();
    void LogOn();
    void LogOff();

    const std::string FServerName;
    const std::string FUserName;
    const std::string FPassword;
    const bool FAutoReconnect;
    const TMilliSeconds FMinWaitBeforeReconnect;
    std::atomic<bool> FConnecting = true;
    bool FLoggedOn = false;
    TEvent FFirstAttempt;
};

}  // namespace corvane
