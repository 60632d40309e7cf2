#include "platform/httpapi/internal/Handshakes.h"

#include "platform/httpapi/Scheduling.h"
#include "platform/httpapi/internal/Connection.h"

namespace corvane::httpapi {

class THandshakes::TWorker final : public TThread {
public:
    explicit TWorker(THandshakes& owner) : FOwner(owner) { Start(); }
    ~TWorker() override { WaitFor(); }

protected:
    void Execute() override {
        while (const std::shared_ptr<TConnection> connection = FOwner.Next())
            connection->Handshake();
    }

private:
    THandshakes& FOwner;
};

THandshakes::THandshakes() = default;

THandshakes::~THandshakes() {
    {
        const std::scoped_lock lock(FMutex);
        FEnding = true;
    }
    FArrived.notify_all();
    FWorkers.clear();
}

void THandshakes::Add(std::shared_ptr<TConnection> connection) {
    {
        const std::scoped_lock lock(FMutex);
        FWaiting.push_back(std::move(connection));
        if (FIdle == 0 && FWorkers.size() < SchedulingPolicy().HandshakeThreads()) {
            try {
                FWorkers.push_back(std::make_unique<TWorker>(*this));
            } catch (const EOSError&) {
                // Those that there are will get to it; without any, this thread does.
            }
        }
        if (!FWorkers.empty()) {
            FArrived.notify_one();
            return;
        }
        connection = std::move(FWaiting.back());
        FWaiting.pop_back();
    }
    connection->Handshake();
}

std::shared_ptr<TConnection> THandshakes::Next() {
    std::unique_lock lock(FMutex);
    ++FIdle;
    FArrived.wait(lock, [this] { return FEnding || !FWaiting.empty(); });
    --FIdle;
    if (FEnding)
        return nullptr;
    std::shared_ptr<TConnection> connection = std::move(FWaiting.front());
    FWaiting.pop_front();
    return connection;
}

}  // namespace corvane::httpapi
