#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "network/uCvHTTPServer/Request.h"
#include "platform/rtl/Thread.h"

namespace corvane {

/// Counts failed logins by address and user, the latter in any case. Its thread forgets a count between one and two
/// `memory` spans after the last failure. Thread-safe.
class TCvAuthMonitor final : public TThread {
public:
    explicit TCvAuthMonitor(TMilliSeconds memory = 300'000);
    ~TCvAuthMonitor() override;

    void Terminate() override;

    /// Counts a failure, or forgets the failures on a success. Returns the new count.
    int ProcessAuthAttempt(std::string_view remoteIPAddress, std::string_view userName, bool authenticated);
    TCvHTTPAuthAttempt GetLastAuthAttempt(std::string_view remoteIPAddress, std::string_view userName);

protected:
    void Execute() override;

private:
    const TMilliSeconds FMemory;
    TEvent FEvent;
    std::mutex FLock;
    std::unordered_map<std::string, TCvHTTPAuthAttempt> FAttempts;
};

}  // namespace corvane
