#include "network/uCvHTTPServer/internal/AuthMonitor.h"

#include "platform/common/Crypto.h"
#include "platform/rtl/Text.h"

namespace corvane {

namespace {

// Anybody can make up user names, of any length, so both the keys and their number have a limit.
constexpr size_t cMaxKeySize = 128;
constexpr size_t cMaxEntries = 100'000;

std::string KeyOf(std::string_view address, std::string_view userName) {
    const std::string key = LowerCase(Concat(address, "-", userName));
    return key.size() <= cMaxKeySize ? key : MD5Hash(key);
}

}  // namespace

TCvAuthMonitor::TCvAuthMonitor(TMilliSeconds memory) : FMemory(memory) {
    Start();
}

TCvAuthMonitor::~TCvAuthMonitor() {
    Terminate();
    WaitFor();
}

void TCvAuthMonitor::Terminate() {
    TThread::Terminate();
    FEvent.SetEvent();
}

int TCvAuthMonitor::ProcessAuthAttempt(std::string_view remoteIPAddress, std::string_view userName,
                                       bool authenticated) {
    const std::string key = KeyOf(remoteIPAddress, userName);
    const std::scoped_lock lock(FLock);
    if (authenticated) {
        FAttempts.erase(key);
        return 0;
    }
    if (FAttempts.size() == cMaxEntries && !FAttempts.contains(key))
        FAttempts.erase(FAttempts.begin());
    TCvHTTPAuthAttempt& attempt = FAttempts[key];
    attempt.LastAttempt = GetTickCount();
    if (attempt.Cnt < INT32_MAX)
        ++attempt.Cnt;
    return attempt.Cnt;
}

TCvHTTPAuthAttempt TCvAuthMonitor::GetLastAuthAttempt(std::string_view remoteIPAddress, std::string_view userName) {
    const std::string key = KeyOf(remoteIPAddress, userName);
    const std::scoped_lock lock(FLock);
    const auto found = FAttempts.find(key);
    return found != FAttempts.end() ? found->second : TCvHTTPAuthAttempt();
}

void TCvAuthMonitor::Execute() {
    while (FEvent.WaitFor(FMemory) == wrTimeout) {
        const std::scoped_lock lock(FLock);
        const std::uint32_t now = GetTickCount();
        std::erase_if(FAttempts, [&](const auto& entry) { return now - entry.second.LastAttempt > FMemory; });
    }
}

}  // namespace corvane
