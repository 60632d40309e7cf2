#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/rtl/SystemError.h"
#include "platform/rtl/Thread.h"

namespace corvane::httpapi {

class TConnection;

/// Moves TLS handshakes on, away from the polling thread, so that the key exchange of a new client does not hold up
/// those that are connected already. Its threads are started as handshakes come, up to the policy's number, and are
/// ended with it. Thread-safe.
class THandshakes {
public:
    THandshakes();
    THandshakes(const THandshakes&) = delete;
    THandshakes& operator=(const THandshakes&) = delete;
    ~THandshakes();

    /// The connection has been lent for its handshake, and is given back once the handshake waits for the client, or
    /// has ended. When no thread can be started, the caller's thread moves it on.
    void Add(std::shared_ptr<TConnection> connection);

private:
    class TWorker;

    /// Null once the handshakes end.
    std::shared_ptr<TConnection> Next();

    std::mutex FMutex;
    std::condition_variable FArrived;
    std::deque<std::shared_ptr<TConnection>> FWaiting;
    std::vector<std::unique_ptr<TWorker>> FWorkers;
    size_t FIdle = 0;
    bool FEnding = false;
};

}  // namespace corvane::httpapi
