#pragma once

#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "network/uCvHTTPServer/Request.h"
#include "platform/rtl/Thread.h"

namespace corvane {

/// Beyond this many failures a user is locked out, and gets 429 whatever the password, until the count is forgotten.
constexpr int cMaxAuthFailures = 6;

/// Counts failed logins by address and user, the latter in any case. Its thread forgets a count between one and two
/// `memory` spans after the last failure. Thread-safe.
///
/// A count above `lockedAfter` locks the key out: a success neither clears nor lowers it, only the forgetting does.
///
/// It holds at most `capacity` counts. To make room it forgets the one whose last failure is oldest, but never one
/// above `lockedAfter`, so that made-up user names cannot wipe out the count of a user who is locked out; while all
/// counts are that high, every key that has none is treated as locked out.
class TCvAuthMonitor final : public TThread {
public:
    explicit TCvAuthMonitor(TMilliSeconds memory = 300'000, int lockedAfter = cMaxAuthFailures,
                            size_t capacity = 100'000);
    ~TCvAuthMonitor() override;

    void Terminate() override;

    /// Counts a failure, or forgets the failures on a success, unless the key is locked out. Returns the count, which
    /// is above `lockedAfter` exactly when the key is locked out.
    int ProcessAuthAttempt(std::string_view remoteIPAddress, std::string_view userName, bool authenticated);
    /// Whether an attempt of the key is refused whatever its outcome. Changes no count.
    bool IsLockedOut(std::string_view remoteIPAddress, std::string_view userName);
    TCvHTTPAuthAttempt GetLastAuthAttempt(std::string_view remoteIPAddress, std::string_view userName);

protected:
    void Execute() override;

private:
    struct TEntry {
        std::string Key;
        TCvHTTPAuthAttempt Attempt;
    };
    /// Oldest failure first.
    using TEntries = std::list<TEntry>;

    void Forget(TEntries& entries, TEntries::iterator entry);

    const TMilliSeconds FMemory;
    const int FLockedAfter;
    const size_t FCapacity;
    TEvent FEvent;
    std::mutex FLock;
    TEntries FOpen;
    TEntries FLockedOut;
    /// Into the two lists, whose keys it points to.
    std::unordered_map<std::string_view, TEntries::iterator> FByKey;
};

}  // namespace corvane
