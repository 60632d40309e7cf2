#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/com/Dispatch.h"
#include "platform/rtl/FileDescriptor.h"
#include "platform/rtl/Sync.h"

namespace corvane {

/// One end of a connection between two processes of the same build. Either side may call the other's objects, and
/// answers calls while it waits for its own answer. One thread at a time gets through.
///
/// A packet is its size and a list of variants, the first of which says what it is. An object travels as a number: the
/// sender holds it until the receiver's proxy is released.
class TChannel : public std::enable_shared_from_this<TChannel> {
public:
    explicit TChannel(TFileDescriptor socket) : FSocket(std::move(socket)) {}
    virtual ~TChannel() = default;

    /// The object that the other side gave to `Serve`.
    TComPtr<IDispatch> ImportRoot();
    /// Answers calls until the connection ends.
    void Serve(const TComPtr<IDispatch>& root);
    /// Ends the connection when a wait has lasted `interval` and `isAlive` says no.
    void WatchPeer(TMilliSeconds interval, std::function<bool()> isAlive);
    /// The channel of a proxy that it made; null for any other object.
    static std::shared_ptr<TChannel> ChannelOf(IUnknown& object);

protected:
    int GetSocket() const { return FSocket.Get(); }

private:
    class TProxy;
    using TPacket = std::vector<OleVariant>;
    using TObjectID = std::int64_t;

    /// The reply's values.
    TPacket Request(const TPacket& request);
    void Answer(TPacket request);
    TPacket Perform(const TPacket& request);

    void Send(const TPacket& packet);
    /// The packet as it goes out. Raises EOleException with E_INVALIDARG when it is larger than the peer takes.
    std::string Frame(const TPacket& packet);
    void Transmit(std::string_view bytes);
    TPacket Receive();
    std::string ReceiveBytes(size_t count);
    void Encode(std::string& bytes, const OleVariant& value);
    OleVariant Decode(std::string_view& bytes);

    TFileDescriptor FSocket;
    TCvCriticalSection FLock;
    std::map<TObjectID, TComPtr<IDispatch>> FExports;
    TObjectID FLastExport = 0;
    TMilliSeconds FWatchInterval = INFINITE;
    std::function<bool()> FIsPeerAlive;
};

}  // namespace corvane
