#pragma once

// Objects that live in another process. Late-bound calls travel in both directions, with every kind of OleVariant.

#include <memory>
#include <string>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/rtl/Sync.h"

namespace corvane {

class TChannel;

/// What an object of the other process answers besides IDispatch: a call of one of its interface's methods, chosen by
/// the method's place in that interface.
struct IRemoteCall : virtual IUnknown {
    static constexpr TGUID IID = StringToGUID("{6C0E3B52-7D11-4F4B-9A4E-3E2C8B0B51D7}");

    /// `args` in the order of the parameters. `results` gets the values that the method gives back.
    virtual HRESULT CallSlot(int slot, std::span<const OleVariant> args, std::vector<OleVariant>& results) = 0;
};

/// The most bytes that one call or one reply between the two processes may carry. A call that would carry more fails
/// with E_INVALIDARG, and a peer that claims to send more is cut off.
inline constexpr size_t cMaxRemotePacketSize = 65 * 1024 * 1024;
/// The most bytes that one buffer within a call may hold, which leaves room for the call's other values.
inline constexpr size_t cMaxRemoteBufferSize = 64 * 1024 * 1024;

/// Starts a server program and returns its root object. The process ends when the last of its objects is released, or
/// with this process. Once it has died, calls fail with RPC_E_DISCONNECTED. Raises EOleException.
TComPtr<IDispatch> CoStartLocalServer(const std::string& programPath);

/// Until this is called, a client waits for its server as long as the server takes. Afterwards, once a wait has lasted
/// `interval`, a server that is stopped (SIGSTOP, a debugger) or gone is killed, and that call and every later one fail
/// with RPC_E_DISCONNECTED. `object` is the root or any other object of that server.
void CoWatchLocalServer(IUnknown& object, TMilliSeconds interval);

/// The server program's side.
class TLocalServer {
public:
    /// Whether the program's arguments say that `CoStartLocalServer` started it.
    static bool IsEmbedded(std::span<const char* const> arguments);

    TLocalServer();

    /// Answers calls until the client has let go or has ended.
    void Run(const TComPtr<IDispatch>& root);
    /// Also checks at this interval that the client lives, since a child that it forked may keep the connection open.
    void WatchClient(std::uint32_t processId, TMilliSeconds interval);

private:
    std::shared_ptr<TChannel> FChannel;
};

}  // namespace corvane
