// Each window has a Unix datagram socket with an abstract name under its user's prefix, and a sender finds those in
// the kernel's list of sockets. Anybody can send to such a name, so the receiver checks the sender's credentials.

#include "platform/net/Broadcast.h"

#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/common/Crypto.h"
#include "platform/net/internal/Listener.h"
#include "platform/net/internal/NativeAddress.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/SystemError.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

std::string NamePrefix() {
    return Concat("corvane/window/", std::to_string(getuid()), "/");
}

TFileDescriptor NewSocket() {
    TFileDescriptor datagrams(socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!datagrams)
        RaiseLastOSError("Cannot create a socket for broadcasts");
    return datagrams;
}

TFileDescriptor Listen() {
    TFileDescriptor datagrams = NewSocket();
    const TNativeAddress address(NamePrefix() + CvHashString(CvRandomBytes(16), heHex));
    const int on = 1;
    if (setsockopt(datagrams.Get(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0 ||
        bind(datagrams.Get(), address.Get(), address.Size()) != 0)
        RaiseLastOSError("Cannot listen for broadcasts");
    return datagrams;
}

void Forward(const TFileDescriptor& socket, HWND window) {
    std::uint32_t msg = 0;
    iovec content{&msg, sizeof msg};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];  // with no room for descriptors that a sender may add
    msghdr datagram{.msg_iov = &content, .msg_iovlen = 1, .msg_control = control, .msg_controllen = sizeof control};
    if (recvmsg(socket.Get(), &datagram, MSG_CMSG_CLOEXEC) != sizeof msg)
        return;
    const cmsghdr* credentials = CMSG_FIRSTHDR(&datagram);
    if (!credentials || credentials->cmsg_type != SCM_CREDENTIALS)
        return;
    ucred sender;
    std::memcpy(&sender, CMSG_DATA(credentials), sizeof sender);
    if (sender.uid == getuid())
        PostMessage(window, {.Msg = msg});
}

}  // namespace

void BroadcastMessage(std::uint32_t msg) {
    const TFileDescriptor datagrams = NewSocket();
    const std::string prefix = NamePrefix();
    const std::string sockets = ReadFile("/proc/self/net/unix");
    for (const std::string_view line : CvTokenize(sockets, '\n')) {
        if (const std::string_view name = Cut(line, " @").After; name.starts_with(prefix)) {
            const TNativeAddress address(name);
            sendto(datagrams.Get(), &msg, sizeof msg, MSG_NOSIGNAL, address.Get(), address.Size());
        }
    }
}

TBroadcastWindow::TBroadcastWindow(std::function<void(TMessage&)> procedure)
    : FWindow(std::move(procedure)),
      FListener(std::make_unique<TSocketListener>(
          Listen(), [window = GetHandle()](const TFileDescriptor& socket) { Forward(socket, window); })) {}

TBroadcastWindow::~TBroadcastWindow() = default;

}  // namespace corvane
