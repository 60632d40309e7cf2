#pragma once

#include <atomic>

#include "network/uCvHTTPServer/internal/Registration.h"
#include "network/uCvHTTPServer/internal/WorkerPool.h"

namespace corvane {

/// One activation of a server. It registers the bindings; once started, it receives requests and hands them to workers.
/// Destroying it stops both, and then takes the bindings back.
class TCvHTTPServerListenThread final : public TThread {
public:
    TCvHTTPServerListenThread(TCvCustomHTTPServer& server, const std::atomic<bool>& acceptRequests);
    ~TCvHTTPServerListenThread() override;

    void Terminate() override;

    TCvHTTPServerSSLModes GetSSLModes() const { return FRegistration.GetSSLModes(); }
    bool IsWorkerThread() { return FWorkers.IsWorkerThread(); }

protected:
    void Execute() override;

private:
    bool ReceiveOne() noexcept;

    const std::atomic<bool>& FAcceptRequests;
    TEvent FTerminateEvent;
    TRegistration FRegistration;
    TWorkerPool FWorkers;
};

}  // namespace corvane
