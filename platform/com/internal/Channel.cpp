#include "platform/com/internal/Channel.h"

#include "platform/com/LocalServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/core.h>

#include <cerrno>
#include <cstring>

namespace corvane {
namespace {

enum TPacketKind : std::uint8_t {
    pkFindName,  // object, name
    pkInvoke,    // object, member, arguments
    pkRelease,   // object; has no reply
    pkReply,     // result code, then the values or the failure's text
    pkCall,      // object, slot, arguments
};

/// The tags that follow those of TVarType.
constexpr std::uint8_t cBlobTag = 0x80;
constexpr std::uint8_t cObjectTag = 0x81;

constexpr std::int64_t cRootObject = 0;
constexpr std::int64_t cNoObject = -1;

[[noreturn]] void RaiseDisconnected() {
    throw EOleException("The connection to the other process is lost!", RPC_E_DISCONNECTED);
}

template <class T>
void Put(std::string& bytes, T value) {
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutText(std::string& bytes, std::string_view text) {
    Put(bytes, text.size());
    bytes += text;
}

std::string_view TakeBytes(std::string_view& bytes, size_t count) {
    if (count > bytes.size())
        RaiseDisconnected();
    return std::exchange(bytes, bytes.substr(count)).substr(0, count);
}

template <class T>
T Take(std::string_view& bytes) {
    T value;
    std::memcpy(&value, TakeBytes(bytes, sizeof value).data(), sizeof value);
    return value;
}

std::string TakeText(std::string_view& bytes) {
    const auto size = Take<size_t>(bytes);
    return std::string(TakeBytes(bytes, size));
}

void PutScalar(std::string& bytes, const Variant& value) {
    Put(bytes, value.VarType());
    switch (value.VarType()) {
        case varEmpty:
        case varNull: return;
        case varBoolean:
        case varInteger: return Put(bytes, value.AsInt64());
        case varDouble: return Put(bytes, value.AsFloat());
        case varDate: return Put(bytes, value.AsDateTime().Days);
        case varString: return PutText(bytes, value.AsString());
    }
}

Variant TakeScalar(std::string_view& bytes, std::uint8_t tag) {
    switch (tag) {
        case varEmpty: return {};
        case varNull: return Variant::Null();
        case varBoolean: return Take<std::int64_t>(bytes) != 0;
        case varInteger: return Take<std::int64_t>(bytes);
        case varDouble: return Take<double>(bytes);
        case varDate: return TDateTime{Take<double>(bytes)};
        case varString: return TakeText(bytes);
        default: RaiseDisconnected();
    }
}

}  // namespace

/// Stands for an object of the other side.
class TChannel::TProxy final : public TImplements<TInterfacedObject, IDispatch, IRemoteCall> {
public:
    TProxy(std::shared_ptr<TChannel> channel, TObjectID id) : FChannel(std::move(channel)), FID(id) {}

    ~TProxy() override {
        const std::scoped_lock lock(FChannel->FLock);
        try {
            FChannel->Send({pkRelease, FID});
        } catch (const std::exception&) {
            // A process that is gone holds nothing.
        }
    }

    HRESULT GetIDsOfNames(std::string_view name, TDispID& dispId) override {
        return SafeCall([&] { dispId = FChannel->Request({pkFindName, FID, name}).at(0).As<TDispID>(); });
    }

    HRESULT Invoke(TDispID dispId, std::span<const OleVariant> params, OleVariant& result) override {
        return SafeCall([&] { result = FChannel->Request(Packet(pkInvoke, dispId, params)).at(0); });
    }

    HRESULT CallSlot(int slot, std::span<const OleVariant> args, std::vector<OleVariant>& results) override {
        return SafeCall([&] { results = FChannel->Request(Packet(pkCall, slot, args)); });
    }

private:
    TPacket Packet(TPacketKind kind, std::int32_t member, std::span<const OleVariant> values) const {
        TPacket packet{kind, FID, member};
        packet.insert(packet.end(), values.begin(), values.end());
        return packet;
    }

    std::shared_ptr<TChannel> FChannel;
    TObjectID FID;

    friend class TChannel;
};

TComPtr<IDispatch> TChannel::ImportRoot() {
    return MakeCom<TProxy>(shared_from_this(), cRootObject);
}

void TChannel::Serve(const TComPtr<IDispatch>& root) {
    FExports[cRootObject] = root;
    try {
        for (;;)
            Answer(Receive());
    } catch (const EOleException&) {
        // The exported objects may hold proxies, which hold this channel.
        std::exchange(FExports, {}).clear();
    }
}

void TChannel::WatchPeer(TMilliSeconds interval, std::function<bool()> isAlive) {
    const std::scoped_lock lock(FLock);
    FWatchInterval = interval;
    FIsPeerAlive = std::move(isAlive);
}

std::shared_ptr<TChannel> TChannel::ChannelOf(IUnknown& object) {
    const auto* proxy = dynamic_cast<TProxy*>(&object);
    return proxy ? proxy->FChannel : nullptr;
}

TChannel::TPacket TChannel::Request(const TPacket& request) {
    const std::scoped_lock lock(FLock);
    Send(request);
    TPacket packet = Receive();
    for (; packet.at(0).As<TPacketKind>() != pkReply; packet = Receive())
        Answer(std::move(packet));
    if (const auto code = packet.at(1).As<HRESULT>(); Failed(code))
        throw EOleException(packet.at(2).As<std::string>(), code);
    packet.erase(packet.begin(), packet.begin() + 2);
    return packet;
}

void TChannel::Answer(TPacket request) {
    if (request.at(0).As<TPacketKind>() == pkRelease) {
        FExports.extract(request.at(1).As<TObjectID>());
        return;
    }
    TPacket values;
    const HRESULT code = SafeCall([&] { values = Perform(request); });
    // The objects that came with the request are let go before the reply, so that the caller may end them afterwards.
    request.clear();
    TPacket reply{pkReply, code};
    if (Failed(code))
        reply.emplace_back(TakeErrorInfo(code));
    else
        reply.insert(reply.end(), values.begin(), values.end());
    std::string bytes;
    if (const HRESULT framed = SafeCall([&] { bytes = Frame(reply); }); Failed(framed))
        bytes = Frame({pkReply, framed, TakeErrorInfo(framed)});
    Transmit(bytes);
}

TChannel::TPacket TChannel::Perform(const TPacket& request) {
    const TComPtr<IDispatch> object = FExports.at(request.at(1).As<TObjectID>());
    const OleVariant& member = request.at(2);
    const std::span args = std::span(request).subspan(3);
    switch (request[0].As<TPacketKind>()) {
        case pkFindName: return {OleCall(object, &IDispatch::GetIDsOfNames, member.As<std::string>())};
        case pkCall: return OleCall(Query<IRemoteCall>(*object), &IRemoteCall::CallSlot, member.As<int>(), args);
        default: return {OleCall(object, &IDispatch::Invoke, member.As<TDispID>(), args)};
    }
}

void TChannel::Send(const TPacket& packet) {
    Transmit(Frame(packet));
}

std::string TChannel::Frame(const TPacket& packet) {
    std::string body;
    for (const OleVariant& value : packet)
        Encode(body, value);
    if (body.size() > cMaxRemotePacketSize)
        throw EOleException(
            fmt::format("A call or reply of {} bytes is larger than the other process takes!", body.size()),
            E_INVALIDARG);
    std::string bytes;
    PutText(bytes, body);
    return bytes;
}

void TChannel::Transmit(std::string_view bytes) {
    for (std::string_view rest = bytes; !rest.empty();) {
        const ssize_t count = TEMP_FAILURE_RETRY(send(FSocket.Get(), rest.data(), rest.size(), MSG_NOSIGNAL));
        if (count < 0)
            RaiseDisconnected();
        rest.remove_prefix(static_cast<size_t>(count));
    }
}

TChannel::TPacket TChannel::Receive() {
    const std::string header = ReceiveBytes(sizeof(size_t));
    std::string_view rest = header;
    const auto size = Take<size_t>(rest);
    // A peer that claims more is broken or hostile, and nothing after it can be read.
    if (size > cMaxRemotePacketSize)
        RaiseDisconnected();
    const std::string body = ReceiveBytes(size);
    TPacket packet;
    for (rest = body; !rest.empty();)
        packet.push_back(Decode(rest));
    return packet;
}

std::string TChannel::ReceiveBytes(size_t count) {
    std::string bytes(count, '\0');
    for (size_t done = 0; done < count;) {
        pollfd readable{FSocket.Get(), POLLIN};
        while (TEMP_FAILURE_RETRY(poll(&readable, 1, static_cast<int>(FWatchInterval))) == 0)
            if (!FIsPeerAlive())
                RaiseDisconnected();
        const ssize_t received = TEMP_FAILURE_RETRY(recv(FSocket.Get(), bytes.data() + done, count - done, 0));
        if (received <= 0)
            RaiseDisconnected();
        done += static_cast<size_t>(received);
    }
    return bytes;
}

void TChannel::Encode(std::string& bytes, const OleVariant& value) {
    if (const Variant* scalar = value.Scalar()) {
        PutScalar(bytes, *scalar);
    } else if (const TBlob* blob = value.Blob()) {
        Put(bytes, cBlobTag);
        PutText(bytes, blob->Bytes);
    } else {
        const TComPtr<IDispatch>& object = *value.Object();
        Put(bytes, cObjectTag);
        Put(bytes, object ? FExports.emplace(++FLastExport, object).first->first : cNoObject);
    }
}

OleVariant TChannel::Decode(std::string_view& bytes) {
    const auto tag = Take<std::uint8_t>(bytes);
    if (tag == cBlobTag)
        return TBlob{TakeText(bytes)};
    if (tag != cObjectTag)
        return TakeScalar(bytes, tag);
    const auto id = Take<TObjectID>(bytes);
    return id == cNoObject ? TComPtr<TProxy>() : MakeCom<TProxy>(shared_from_this(), id);
}

}  // namespace corvane
