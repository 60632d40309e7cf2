#pragma once

// Every thread has a queue of messages for the hidden windows that it created.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "platform/rtl/Sync.h"

namespace corvane {

/// Names a window. It is never reused, so a handle whose window is gone is harmless.
enum class HWND : std::uint64_t { None };

/// The first message number that is free for a window's own use.
inline constexpr std::uint32_t WM_USER = 0x400;

struct TMessage {
    std::uint32_t Msg = 0;
    std::uintptr_t WParam = 0;
    std::intptr_t LParam = 0;
    /// Whatever must stay alive until the message is handled or dropped.
    std::shared_ptr<void> Payload;
    /// Set by the window; the sender of a sent message gets it.
    std::intptr_t Result = 0;
};

/// Receives messages on the thread that created it, whenever that thread processes its messages.
/// Its procedure may destroy it. Messages that are still queued at its end are dropped.
class THiddenWindow {
public:
    explicit THiddenWindow(std::function<void(TMessage&)> procedure);
    THiddenWindow(const THiddenWindow&) = delete;
    THiddenWindow& operator=(const THiddenWindow&) = delete;
    /// On another thread than the window's own, this waits for a running call of the procedure.
    ~THiddenWindow();

    HWND GetHandle() const { return FHandle; }
    /// Whether the calling thread is the one that created the window.
    bool IsOwnerThread() const;

private:
    HWND FHandle;
};

/// Queues a message. False when there is no such window. Thread-safe.
bool PostMessage(HWND window, TMessage message);
/// Queues a message for every window of this process.
void PostMessageToAll(const TMessage& message);
/// Has the window handle a message, ahead of the posted ones, and returns its result. While it waits, the calling
/// thread handles the messages sent to its own windows. Returns 0 when the window or its thread is gone, and when
/// `cancel` is set before the window has begun to handle it.
std::intptr_t SendMessage(HWND window, TMessage message, TEvent* cancel = nullptr);

/// The message number for this text: the same in every process, and outside the range of WM_USER.
std::uint32_t RegisterWindowMessage(std::string_view text);

/// Runs the procedure on the main thread as a sent message, and rethrows what it throws. False when `cancel` was set
/// before it began.
bool Synchronize(const std::function<void()>& procedure, TEvent* cancel = nullptr);

/// Handles the messages that are queued for the calling thread. What a window procedure throws goes to the
/// application's exception handler.
void ProcessMessages();

enum TMessageFilter : std::uint8_t { mfSent, mfAll };

/// As WaitForMultipleObjects, but handles the calling thread's messages, or only the sent ones, while it waits.
std::uint32_t MsgWaitForMultipleObjects(std::span<TEvent* const> events, TMilliSeconds timeOut, TMessageFilter filter);
inline TWaitResult MsgWaitFor(TEvent& event, TMilliSeconds timeOut, TMessageFilter filter) {
    TEvent* const events[] = {&event};
    return MsgWaitForMultipleObjects(events, timeOut, filter) == WAIT_OBJECT_0 ? wrSignaled : wrTimeout;
}
/// Returns when the calling thread has a message to handle, or after the time-out.
void WaitMessage(TMilliSeconds timeOut);

/// For a thread that runs another event loop. `wake` is called, on any thread and under a lock, whenever a message is
/// queued for the calling thread; it should make that loop call `ProcessMessages`. Null removes it.
void SetMessageWakeHandler(std::function<void()> wake);

}  // namespace corvane
