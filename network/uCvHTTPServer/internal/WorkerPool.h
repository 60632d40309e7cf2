#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "network/uCvHTTPServer/ResponseThread.h"

namespace corvane {

/// The workers of one activation: created on demand, used again first in, first out, and ended together.
///
/// A wake-up is a system call, and the listen thread that made them all would be busy with little else under load. So
/// a worker handed a request while the one before it has yet to run is woken by that one, which does so first thing.
class TWorkerPool {
public:
    explicit TWorkerPool(TCvCustomHTTPServer& server) : FServer(server) {}
    /// Waits for the workers. No hand-off may be under way.
    ~TWorkerPool();

    /// Gives the request to a worker, or leaves it to the caller when there is none. For the listen thread.
    void ProcessRequest(THttpRequestPtr& request);

    /// A worker reports that it has served its request.
    void AddIdle(TCvHTTPServerResponseThread& worker);
    /// Ends the hand-offs, and asks every worker to end.
    void Terminate();
    bool IsWorkerThread();

private:
    TCvHTTPServerResponseThread* TakeWorker();
    TCvHTTPServerResponseThread* CreateWorker();
    void AwaitIdleWorker(std::unique_lock<std::mutex>& lock);

    TCvCustomHTTPServer& FServer;

    std::mutex FWorkerThreadLock;
    std::condition_variable FWorkerIdle;
    std::vector<std::unique_ptr<TCvHTTPServerResponseThread>> FWorkerThreads;
    std::deque<TCvHTTPServerResponseThread*> FIdleWorkerThreads;
    bool FTerminated = false;

    // The listen thread's own: the worker that the last request went to, and how many were woken before it in turn.
    TCvHTTPServerResponseThread* FChainLast = nullptr;
    size_t FChainLength = 0;
};

}  // namespace corvane
