/*
 * Gives each thread a queue of work, and windows whose messages run on the thread that made them.
 * PostMessage queues and returns, while SendMessage and Synchronize queue through Send and wait
 * until the work is done or dropped. A waiting thread goes on handling messages sent to it, so two
 * threads that send to each other do not block. Queues and window records are shared, so a late
 * sender still finds valid objects after a window or thread has ended.
 */
#include "platform/rtl/Messages.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "platform/rtl/Application.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"
#include "platform/rtl/Thread.h"
#include "platform/rtl/internal/PerThread.h"

namespace corvane {
namespace {

/// A piece of work for a queue's thread.
struct TDelivery {
    // None for work from Synchronize, which belongs to no window.
    HWND Window = HWND::None;
    std::function<void()> Run;
    /// Set once a sent message has been handled or dropped.
    std::shared_ptr<TEvent> Done;
};

class TQueue {
public:
    /// False when the queue's thread has ended.
    bool Push(TDelivery delivery) {
        const std::scoped_lock lock(FMutex);
        if (FClosed)
            return false;
        (delivery.Done ? FSent : FPosted).push_back(std::move(delivery));
        Arrived.SetEvent();
        // Runs on the pushing thread with FMutex held, so the handler must not post to this queue
        // or wait for its thread.
        if (FWake)
            FWake();
        return true;
    }

    /// Handles what is queued now, so that a window that keeps posting to itself cannot hold the thread.
    void Process(TMessageFilter filter) {
        // With three deliveries queued that each post another, three run and the new ones stay for
        // the next call.
        for (size_t budget = Count(filter); budget > 0; --budget) {
            const TDelivery delivery = Pop(filter);
            // A handler that processed messages itself may have emptied the queue since the count.
            if (!delivery.Run)
                return;
            // Releases the sender even when the handler throws.
            const TScopeGuard release([&] { Finish(delivery); });
            try {
                delivery.Run();
            } catch (const std::exception& error) {
                Application().HandleException(error);
            }
        }
    }

    size_t Count(TMessageFilter filter) {
        const std::scoped_lock lock(FMutex);
        return FSent.size() + (filter == mfAll ? FPosted.size() : 0);
    }

    /// Whether anything was dropped.
    template <class Predicate>
    bool DropIf(Predicate matches) {
        std::vector<TDelivery> dropped;  // destroyed outside the lock, since a payload may post
        const std::scoped_lock lock(FMutex);
        for (auto* list : {&FSent, &FPosted}) {
            const auto tail = std::stable_partition(list->begin(), list->end(), std::not_fn(matches));
            std::move(tail, list->end(), std::back_inserter(dropped));
            list->erase(tail, list->end());
        }
        // Their senders are still waiting and would never wake otherwise.
        std::ranges::for_each(dropped, Finish);
        return !dropped.empty();
    }

    void Close() {
        {
            const std::scoped_lock lock(FMutex);
            // Set before the drop, so that nothing can be pushed behind it and stay there.
            FClosed = true;
        }
        DropIf([](const TDelivery&) { return true; });
    }

    void SetWake(std::function<void()> wake) {
        const std::scoped_lock lock(FMutex);
        FWake = std::move(wake);
    }

    TEvent Arrived{false};

private:
    static void Finish(const TDelivery& delivery) {
        if (delivery.Done)
            delivery.Done->SetEvent();
    }

    TDelivery Pop(TMessageFilter filter) {
        const std::scoped_lock lock(FMutex);
        // Sent messages go first; posted ones have their turn under mfAll once no sent one is
        // left.
        auto& list = FSent.empty() && filter == mfAll ? FPosted : FSent;
        if (list.empty())
            return {};
        TDelivery delivery = std::move(list.front());
        list.pop_front();
        return delivery;
    }

    std::mutex FMutex;
    std::deque<TDelivery> FSent;
    std::deque<TDelivery> FPosted;
    std::function<void()> FWake;
    bool FClosed = false;
};

struct TWindow {
    std::shared_ptr<TQueue> Queue;
    std::function<void(TMessage&)> Procedure;
    // Held while the procedure runs, and guards Alive. The window's destructor takes it to wait
    // for a running handler.
    TCvCriticalSection Running;
    bool Alive = true;

    void Handle(TMessage& message) {
        const std::scoped_lock lock(Running);
        if (Alive)
            Procedure(message);
    }
};

struct TDesktop {
    std::mutex Mutex;
    std::map<HWND, std::shared_ptr<TWindow>> Windows;
    std::uint64_t LastHandle = 0;
};

TDesktop& Desktop() {
    static TImmortal<TDesktop> desktop;
    return *desktop;
}

struct TThreadQueue {
    const std::shared_ptr<TQueue> Queue = std::make_shared<TQueue>();
    // Work left over is dropped when the thread ends, which releases its senders.
    ~TThreadQueue() { Queue->Close(); }
};

const std::shared_ptr<TQueue>& OwnQueue() {
    return OfThisThread<TThreadQueue>().Queue;
}

std::shared_ptr<TWindow> FindWindow(HWND handle) {
    TDesktop& desktop = Desktop();
    const std::scoped_lock lock(desktop.Mutex);
    const auto found = desktop.Windows.find(handle);
    return found == desktop.Windows.end() ? nullptr : found->second;
}

/// Runs `run` on the queue's thread, unless it is dropped or cancelled first, and waits for that.
void Send(TQueue& queue, HWND window, std::function<void()> run, TEvent* cancel) {
    // A thread that queued work for itself would wait for its own reply. Exceptions from `run`
    // reach the caller directly on this path.
    if (&queue == OwnQueue().get())
        return run();
    const auto done = std::make_shared<TEvent>();
    if (!queue.Push({window, std::move(run), done}))
        return;
    TEvent* const events[] = {done.get(), cancel};
    // A window that ended just now has emptied the queue before the push, and its thread may be waiting for this one.
    const bool orphaned = window != HWND::None && !FindWindow(window);
    // Dropping sets Done, so the wait below returns at once. Work that has already begun is no
    // longer in the queue and cannot be cancelled.
    if (orphaned || (cancel && MsgWaitForMultipleObjects(events, INFINITE, mfSent) != WAIT_OBJECT_0))
        queue.DropIf([&](const TDelivery& delivery) { return delivery.Done == done; });
    // Waits even after a cancel, because `run` refers to variables on the sender's stack. Done
    // must stay set after the first wait, as it may be waited for twice.
    MsgWaitFor(*done, INFINITE, mfSent);
}

}  // namespace

THiddenWindow::THiddenWindow(std::function<void(TMessage&)> procedure) {
    auto window = std::make_shared<TWindow>();
    window->Queue = OwnQueue();
    window->Procedure = std::move(procedure);
    TDesktop& desktop = Desktop();
    const std::scoped_lock lock(desktop.Mutex);
    // Handles count up and are not reused, so a late message cannot reach a newer window.
    FHandle = HWND{++desktop.LastHandle};
    desktop.Windows.emplace(FHandle, std::move(window));
}

THiddenWindow::~THiddenWindow() {
    // The order matters: first no one can find the window, then a running handler finishes and
    // later ones are barred, and last the queued messages are dropped. A post that slips in after
    // that finds Alive false.
    const std::shared_ptr<TWindow> window = FindWindow(FHandle);
    {
        const std::scoped_lock lock(Desktop().Mutex);
        Desktop().Windows.erase(FHandle);
    }
    {
        const std::scoped_lock lock(window->Running);
        window->Alive = false;
    }
    window->Queue->DropIf([&](const TDelivery& delivery) { return delivery.Window == FHandle; });
}

bool THiddenWindow::IsOwnerThread() const {
    return FindWindow(FHandle)->Queue == OwnQueue();
}

bool PostMessage(HWND handle, TMessage message) {
    const std::shared_ptr<TWindow> window = FindWindow(handle);
    // The closure shares the window record, which therefore outlives the window until the message
    // is handled or dropped. True means queued, not handled.
    return window &&
           window->Queue->Push({handle, [window, posted = std::move(message)]() mutable { window->Handle(posted); }});
}

void PostMessageToAll(const TMessage& message) {
    // The handles are copied because PostMessage locks the desktop's mutex itself.
    std::vector<HWND> handles;
    {
        const std::scoped_lock lock(Desktop().Mutex);
        for (const auto& entry : Desktop().Windows)
            handles.push_back(entry.first);
    }
    for (const HWND handle : handles)
        PostMessage(handle, message);
}

std::intptr_t SendMessage(HWND handle, TMessage message, TEvent* cancel) {
    const std::shared_ptr<TWindow> window = FindWindow(handle);
    if (!window)
        return 0;
    // Stays 0 when the message is dropped or cancelled before it is handled.
    message.Result = 0;
    const auto run = [&] { window->Handle(message); };
    Send(*window->Queue, handle, run, cancel);
    return message.Result;
}

std::uint32_t RegisterWindowMessage(std::string_view text) {
    // Equal texts give equal numbers without a table. The top bit is always set: 0x12345678
    // becomes 0x92345678.
    return static_cast<std::uint32_t>(TTextHash()(text)) | 0x80000000;
}

bool Synchronize(const std::function<void()>& procedure, TEvent* cancel) {
    bool began = false;
    std::exception_ptr failure;
    const auto run = [&] {
        began = true;
        try {
            procedure();
        } catch (...) {
            // Carried back to the caller; otherwise the queue would hand it to the application on
            // the main thread.
            failure = std::current_exception();
        }
    };
    Send(*OfMainThread<TThreadQueue>().Queue, HWND::None, run, cancel);
    if (failure)
        std::rethrow_exception(failure);
    // False only when the procedure was dropped or cancelled before it started.
    return began;
}

void ProcessMessages() {
    OwnQueue()->Process(mfAll);
}

std::uint32_t MsgWaitForMultipleObjects(std::span<TEvent* const> events, TMilliSeconds timeOut, TMessageFilter filter) {
    TQueue& queue = *OwnQueue();
    std::vector<TEvent*> all(events.begin(), events.end());
    // Added last, so that the caller's events keep their indexes; a result equal to events.size()
    // means that a message arrived.
    all.push_back(&queue.Arrived);
    const std::uint64_t start = GetTickCount64();
    for (;;) {
        queue.Process(filter);
        const auto elapsed = static_cast<TMilliSeconds>(GetTickCount64() - start);
        // With a timeOut of 100, 30 elapsed leave 70, and 130 leave 0 rather than -30, as a
        // negative time means no limit.
        const TMilliSeconds left = timeOut < 0 ? INFINITE : std::max<TMilliSeconds>(timeOut - elapsed, 0);
        // A nested wait may have used up the signal of a message that it left in the queue.
        const std::uint32_t result = WaitForMultipleObjects(all, queue.Count(filter) > 0 ? 0 : left);
        if (result < events.size())
            return result;
        // `left` dates from before the wait, so a wait that runs out goes round once more and
        // handles what arrived last.
        if (left == 0)
            return WAIT_TIMEOUT;
    }
}

void WaitMessage(TMilliSeconds timeOut) {
    TQueue& queue = *OwnQueue();
    // Reset before counting: a message that arrives in between sets the event again and ends the
    // wait. The other way round, its signal would be lost.
    queue.Arrived.ResetEvent();
    if (queue.Count(mfAll) == 0)
        queue.Arrived.WaitFor(timeOut);
}

void SetMessageWakeHandler(std::function<void()> wake) {
    OwnQueue()->SetWake(std::move(wake));
}

}  // namespace corvane
