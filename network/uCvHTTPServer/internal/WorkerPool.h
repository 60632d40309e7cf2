#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "network/uCvHTTPServer/ResponseThread.h"
#include "platform/httpapi/Scheduling.h"

namespace corvane {

/// The workers of one activation: created on demand, used again first in, first out, and ended together.
///
/// A wake-up is a system call, and the listen thread that made them all would be busy with little else under load. So
/// it links workers into chains, and wakes only the first of each; a worker wakes the next before it runs its handler.
/// A chain grows while its last worker has yet to run, and in a burst the listen thread wakes it only once it is long.
///
/// A lone request on a quiet server goes the other way: its worker is woken before the request is read, and waits for
/// it awake, as the time a wake-up takes would otherwise come on top of the reply's. When such requests come close
/// together, the worker that has served one wakes the next before the next request is even in.
class TWorkerPool {
public:
    explicit TWorkerPool(TCvCustomHTTPServer& server) : FServer(server) {}
    /// Waits for the workers. No hand-off may be under way.
    ~TWorkerPool();

    /// Gives the request to a worker, or leaves it to the caller when there is none. `ready` more requests follow at
    /// once: until the last of them, or `WakeChain`, the worker may be left asleep. Both are for the listen thread.
    void ProcessRequest(THttpRequestPtr& request, size_t ready);
    void WakeChain();
    /// A lone request is on its way: while the server is quiet, wakes the worker that will get it, so that it is up by
    /// the time the request is handed over. Thread-safe. The HTTP service calls it under its lock, and it takes the
    /// worker lock, in the order that platform/httpapi/Scheduling.h gives.
    void Anticipate();

    /// A worker reports that it has served its request. When requests have been coming close together, this
    /// anticipates the next.
    void AddIdle(TCvHTTPServerResponseThread& worker);
    /// Ends the hand-offs, and asks every worker to end.
    void Terminate();
    bool IsWorkerThread();

private:
    TCvHTTPServerResponseThread* TakeWorker();
    TCvHTTPServerResponseThread* CreateWorker();
    void AwaitIdleWorker(std::unique_lock<std::mutex>& lock);
    /// `Anticipate`, under the worker lock.
    void AnticipateHeld();

    TCvCustomHTTPServer& FServer;

    std::mutex FWorkerThreadLock;
    std::condition_variable FWorkerIdle;
    std::vector<std::unique_ptr<TCvHTTPServerResponseThread>> FWorkerThreads;
    std::deque<TCvHTTPServerResponseThread*> FIdleWorkerThreads;
    bool FTerminated = false;
    /// Workers taken and not yet back in the idle list. Changed under the lock; read without it too.
    std::atomic<size_t> FServing = 0;

    // The listen thread's own: the first of a chain that is still to be woken, the worker that the last request went
    // to, and the length of its chain.
    bool FInBurst = false;
    TCvHTTPServerResponseThread* FChainFirst = nullptr;
    /// Whether the listen thread holds back a chain, for those that anticipate.
    std::atomic<bool> FHoldsChain = false;
    TCvHTTPServerResponseThread* FChainLast = nullptr;
    size_t FChainLength = 0;
    const TSchedulingPolicy& FPolicy = SchedulingPolicy();
    /// When the last request was handed on, and whether it came soon after the one before.
    std::chrono::steady_clock::time_point FLastRequest;
    std::atomic<bool> FRequestsComeSoon = false;
};

}  // namespace corvane
