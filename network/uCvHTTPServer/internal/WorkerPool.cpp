#include "network/uCvHTTPServer/internal/WorkerPool.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace corvane {

namespace {

constexpr size_t cMaxWorkerThreadCnt = 128;

}  // namespace

TWorkerPool::~TWorkerPool() {
    Terminate();
    // One worker may still be waking another, so none is freed before all have ended.
    for (const auto& worker : FWorkerThreads)
        worker->WaitFor();
}

void TWorkerPool::ProcessRequest(THttpRequestPtr& request, size_t ready) {
    const auto now = std::chrono::steady_clock::now();
    FRequestsComeSoon.store(now - std::exchange(FLastRequest, now) < FPolicy.Soon, std::memory_order_relaxed);
    FInBurst = ready >= (FInBurst ? 1 : FPolicy.BurstBacklog);
    TCvHTTPServerResponseThread* worker = TakeWorker();
    if (!worker) {
        WakeChain();
        return;
    }
    worker->FRequest = std::move(request);
    // Nobody else looks at an idle worker's link.
    worker->FWakeNext.store(nullptr, std::memory_order_relaxed);
    // The last worker takes this one along unless it has run already.
    TCvHTTPServerResponseThread* expected = nullptr;
    if (FChainLast && FChainLast != worker && FChainLength < FPolicy.MaxChainLength &&
        FChainLast->FWakeNext.compare_exchange_strong(expected, worker, std::memory_order_release,
                                                      std::memory_order_relaxed)) {
        ++FChainLength;
    } else {
        WakeChain();
        FChainFirst = worker;
        FChainLength = 1;
    }
    FChainLast = worker;
    if (!FInBurst || FChainLength == FPolicy.MaxChainLength)
        WakeChain();
    else
        FHoldsChain.store(true, std::memory_order_relaxed);
}

void TWorkerPool::WakeChain() {
    if (FChainFirst)
        FChainFirst->Wake();
    FChainFirst = nullptr;
    FHoldsChain.store(false, std::memory_order_relaxed);
}

/// Only while no worker serves, and when the process may keep more than one processor busy: otherwise a worker that is
/// woken early could take the processor from one that works, or from the listen thread.
void TWorkerPool::Anticipate() {
    // Under load the answer is mostly no, which needs no lock.
    if (FServing.load(std::memory_order_relaxed) > 0)
        return;
    const std::scoped_lock lock(FWorkerThreadLock);
    AnticipateHeld();
}

void TWorkerPool::AnticipateHeld() {
    // The front is the worker that the next request goes to, since only the listen thread takes from the list.
    if (FPolicy.SparesProcessors() && !FHoldsChain.load(std::memory_order_relaxed) && !FTerminated &&
        !FIdleWorkerThreads.empty() && FServing.load(std::memory_order_relaxed) == 0)
        FIdleWorkerThreads.front()->Anticipate();
}

TCvHTTPServerResponseThread* TWorkerPool::TakeWorker() {
    std::unique_lock lock(FWorkerThreadLock);
    if (FIdleWorkerThreads.empty() && FWorkerThreads.size() == cMaxWorkerThreadCnt)
        AwaitIdleWorker(lock);
    if (FTerminated)
        return nullptr;
    TCvHTTPServerResponseThread* worker = nullptr;
    if (FIdleWorkerThreads.empty()) {
        worker = CreateWorker();
    } else {
        worker = FIdleWorkerThreads.front();
        FIdleWorkerThreads.pop_front();
    }
    FServing.fetch_add(worker ? 1 : 0, std::memory_order_relaxed);
    return worker;
}

/// A worker that has sent its reply, or has yet to be scheduled, is not idle, but no reason to refuse a request either.
void TWorkerPool::AwaitIdleWorker(std::unique_lock<std::mutex>& lock) {
    WakeChain();
    const auto isBusy = [](const auto& worker) { return worker->FBusy.load(std::memory_order_relaxed); };
    if (!std::ranges::all_of(FWorkerThreads, isBusy))
        FWorkerIdle.wait_for(lock, FPolicy.IdleGrace, [this] { return FTerminated || !FIdleWorkerThreads.empty(); });
}

TCvHTTPServerResponseThread* TWorkerPool::CreateWorker() {
    if (FWorkerThreads.size() == cMaxWorkerThreadCnt)
        return nullptr;
    try {
        return FWorkerThreads.emplace_back(std::make_unique<TCvHTTPServerResponseThread>(FServer, *this)).get();
    } catch (const EOSError&) {
        return nullptr;
    }
}

void TWorkerPool::AddIdle(TCvHTTPServerResponseThread& worker) {
    const std::scoped_lock lock(FWorkerThreadLock);
    FIdleWorkerThreads.push_back(&worker);
    FServing.fetch_sub(1, std::memory_order_relaxed);
    FWorkerIdle.notify_one();
    // When requests have been coming close together, the next one is likely on its way already.
    if (FRequestsComeSoon.load(std::memory_order_relaxed))
        AnticipateHeld();
}

void TWorkerPool::Terminate() {
    const std::scoped_lock lock(FWorkerThreadLock);
    FTerminated = true;
    FWorkerIdle.notify_one();
    for (const auto& worker : FWorkerThreads)
        worker->Terminate();
}

bool TWorkerPool::IsWorkerThread() {
    const std::scoped_lock lock(FWorkerThreadLock);
    return std::ranges::any_of(FWorkerThreads, &TThread::IsCurrentThread);
}

}  // namespace corvane
