#pragma once

// Window messages between the processes of one user.

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/Messages.h"

namespace corvane {

class TThread;

/// Posts a message from RegisterWindowMessage to every TBroadcastWindow of this user, in this process and in others.
/// It does not wait for any of them.
void BroadcastMessage(std::uint32_t msg);

/// A hidden window that also gets the messages that its user's processes broadcast.
class TBroadcastWindow {
public:
    /// Raises EOSError when the process is out of descriptors or threads.
    explicit TBroadcastWindow(std::function<void(TMessage&)> procedure);
    ~TBroadcastWindow();

    HWND GetHandle() const { return FWindow.GetHandle(); }

private:
    THiddenWindow FWindow;
    std::unique_ptr<TThread> FListener;
};

}  // namespace corvane
