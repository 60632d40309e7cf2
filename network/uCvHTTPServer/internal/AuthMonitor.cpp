#include "network/uCvHTTPServer/internal/AuthMonitor.h"

#include "platform/common/Crypto.h"
#include "platform/rtl/Text.h"

namespace corvane {

namespace {

// Anybody can make up user names, of any length, so the keys have a limit too.
constexpr size_t cMaxKeySize = 128;

std::string KeyOf(std::string_view address, std::string_view userName) {
    const std::string key = LowerCase(Concat(address, "-", userName));
    return key.size() <= cMaxKeySize ? key : MD5Hash(key);
}

}  // namespace

TCvAuthMonitor::TCvAuthMonitor(TMilliSeconds memory, int lockedAfter, size_t capacity)
    : FMemory(memory), FLockedAfter(lockedAfter), FCapacity(capacity) {
    FByKey.reserve(std::min<size_t>(capacity, 1024));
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
    auto found = FByKey.find(key);
    if (found == FByKey.end() && FByKey.size() >= FCapacity && FOpen.empty())
        return FLockedAfter + 1;  // with no room to count it, a key is refused as if it were locked out
    if (found != FByKey.end() && found->second->Attempt.Cnt > FLockedAfter) {
        TCvHTTPAuthAttempt& attempt = found->second->Attempt;
        if (!authenticated) {
            attempt.LastAttempt = GetTickCount();
            if (attempt.Cnt < INT32_MAX)
                ++attempt.Cnt;
            FLockedOut.splice(FLockedOut.end(), FLockedOut, found->second);
        }
        return attempt.Cnt;
    }
    if (authenticated) {
        if (found != FByKey.end())
            Forget(FOpen, found->second);
        return 0;
    }

    if (found == FByKey.end()) {
        if (FByKey.size() >= FCapacity)
            Forget(FOpen, FOpen.begin());
        FOpen.push_back({key, {}});
        found = FByKey.emplace(FOpen.back().Key, std::prev(FOpen.end())).first;
    }
    const TEntries::iterator entry = found->second;
    TCvHTTPAuthAttempt& attempt = entry->Attempt;
    attempt.LastAttempt = GetTickCount();
    ++attempt.Cnt;
    // The newest failure goes last, where the oldest is looked for first.
    TEntries& to = attempt.Cnt > FLockedAfter ? FLockedOut : FOpen;
    to.splice(to.end(), FOpen, entry);
    return attempt.Cnt;
}

TCvHTTPAuthAttempt TCvAuthMonitor::GetLastAuthAttempt(std::string_view remoteIPAddress, std::string_view userName) {
    const std::string key = KeyOf(remoteIPAddress, userName);
    const std::scoped_lock lock(FLock);
    const auto found = FByKey.find(key);
    return found != FByKey.end() ? found->second->Attempt : TCvHTTPAuthAttempt();
}

bool TCvAuthMonitor::IsLockedOut(std::string_view remoteIPAddress, std::string_view userName) {
    const std::string key = KeyOf(remoteIPAddress, userName);
    const std::scoped_lock lock(FLock);
    const auto found = FByKey.find(key);
    if (found == FByKey.end())
        return FByKey.size() >= FCapacity && FOpen.empty();
    return found->second->Attempt.Cnt > FLockedAfter;
}

void TCvAuthMonitor::Forget(TEntries& entries, TEntries::iterator entry) {
    FByKey.erase(entry->Key);
    entries.erase(entry);
}

void TCvAuthMonitor::Execute() {
    while (FEvent.WaitFor(FMemory) == wrTimeout) {
        const std::scoped_lock lock(FLock);
        const std::uint32_t now = GetTickCount();
        for (TEntries* entries : {&FOpen, &FLockedOut})
            while (!entries->empty() && now - entries->front().Attempt.LastAttempt > FMemory)
                Forget(*entries, entries->begin());
    }
}

}  // namespace corvane
