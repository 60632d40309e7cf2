#pragma once

// Calls between a program and the session that CvNimbMAPI32 holds for it, by the places of the methods in their
// interfaces. Each side has stubs for the objects that it hands out and proxies for the objects of the other side.
//
// A call carries every argument but an interface pointer that is only given back, and the reply carries every
// argument that is a non-constant reference. An interface travels as its kind and its stub; the session itself never
// travels, since each side already has it.

#include <span>
#include <vector>

#include "platform/com/AutoObject.h"
#include "platform/com/LocalServer.h"
#include "platform/mapi/Slots.h"

namespace corvane {

/// The root object of CvNimbMAPI32.
struct ICvMAPIServer : virtual IDispatch {
    static constexpr TGUID IID = StringToGUID("{C2A3F0D4-5B19-4E7A-9C61-0D8E4B7A2F13}");

    /// The session travels as its stub, since the client has a proxy of its own for it.
    virtual HRESULT CreateSession(ICvMAPISessionDEvents& events, TComPtr<IRemoteCall>& session) = 0;
    /// Ends the server when the process of that id has gone, checking at this interval.
    virtual HRESULT WatchClient(std::uint32_t processID, int checkInterval) = 0;
};

template <>
struct TCvSlots<ICvMAPIServer> {
    using TList = TCvSlotList<ICvMAPIServer, 7, &ICvMAPIServer::CreateSession, &ICvMAPIServer::WatchClient>;
};

/// What the objects of one side of a connection share.
struct TWireContext {
    /// The session that stands for the one of the connection on this side. Null in the server, which needs none.
    ICvMAPISession* Session = nullptr;
};

class TWireWriter {
public:
    explicit TWireWriter(const TWireContext& context) : Context(context) {}

    template <class T>
    void Put(T&& value) {
        Values.emplace_back(std::forward<T>(value));
    }

    const TWireContext& Context;
    std::vector<OleVariant> Values;
};

class TWireReader {
public:
    TWireReader(std::span<const OleVariant> values, const TWireContext& context) : Context(context), FValues(values) {}

    /// Raises when the other side sent fewer values than the method has.
    const OleVariant& Take();

    const TWireContext& Context;

private:
    std::span<const OleVariant> FValues;
    size_t FNext = 0;
};

/// A stub for any object that the wire knows, as the interface that the method declares or one that extends it; a null
/// pointer for null.
void PutObject(TWireWriter& writer, IUnknown* object, const TGUID& declared);
/// The proxy of what `PutObject` sent, as that interface. Raises when it lacks the interface.
TComPtr<IUnknown> TakeObject(TWireReader& reader, const TGUID& iid);

namespace wire {

template <class T>
inline constexpr bool cIsInterface = std::is_base_of_v<IUnknown, T>;

template <class T>
struct TIsComPtr : std::false_type {};
template <class T>
struct TIsComPtr<TComPtr<T>> : std::true_type {
    using TInterface = T;
};

/// How one type of argument crosses. An unsigned 64-bit number goes as its bits, since a variant holds no such number.
template <class T>
struct TCodec {
    static void Put(TWireWriter& writer, const T& value) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8)
            writer.Put(OleVariant(static_cast<std::int64_t>(value)));
        else
            writer.Put(OleVariant(value));
    }
    static void Take(TWireReader& reader, T& value) {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) == 8)
            value = static_cast<T>(reader.Take().template As<std::int64_t>());
        else
            value = reader.Take().template As<T>();
    }
};

template <>
struct TCodec<OleVariant> {
    static void Put(TWireWriter& writer, const OleVariant& value) { writer.Put(value); }
    static void Take(TWireReader& reader, OleVariant& value) { value = reader.Take(); }
};

template <>
struct TCodec<TGUID> {
    static void Put(TWireWriter& writer, const TGUID& value) {
        writer.Put(TBlob{std::string(value.Bytes.begin(), value.Bytes.end())});
    }
    static void Take(TWireReader& reader, TGUID& value);
};

template <>
struct TCodec<TCvMAPIPropDef> {
    static void Put(TWireWriter& writer, const TCvMAPIPropDef& value);
    static void Take(TWireReader& reader, TCvMAPIPropDef& value);
};

template <>
struct TCodec<TStatStg> {
    static void Put(TWireWriter& writer, const TStatStg& value) {
        writer.Put(value.Name);
        writer.Put(value.Size);
    }
    static void Take(TWireReader& reader, TStatStg& value) {
        value.Name = reader.Take().As<std::string>();
        value.Size = reader.Take().As<std::int64_t>();
    }
};

template <class T>
struct TCodec<TComPtr<T>> {
    static void Put(TWireWriter& writer, const TComPtr<T>& value) { PutObject(writer, value.Get(), T::IID); }
    static void Take(TWireReader& reader, TComPtr<T>& value) {
        const TComPtr<IUnknown> object = TakeObject(reader, T::IID);
        value = object ? &dynamic_cast<T&>(*object) : nullptr;
    }
};

/// Each parameter as a method declares it, and what the stub keeps of it.
template <class Param>
struct TParam {
    using TStorage = std::remove_cvref_t<Param>;
    static constexpr bool cSent = true;
    static constexpr bool cReturned =
        std::is_lvalue_reference_v<Param> && !std::is_const_v<std::remove_reference_t<Param>>;

    static void PutArgument(TWireWriter& writer, const TStorage& value) { TCodec<TStorage>::Put(writer, value); }
    static void TakeArgument(TWireReader& reader, TStorage& value) { TCodec<TStorage>::Take(reader, value); }
    static void PutResult(TWireWriter& writer, const TStorage& value) { TCodec<TStorage>::Put(writer, value); }
    static void TakeResult(TWireReader& reader, TStorage& value) { TCodec<TStorage>::Take(reader, value); }
    static Param Pass(TStorage& value) { return static_cast<Param>(value); }
};

/// An interface that the method gives.
template <class T>
struct TParam<TComPtr<T>&> : TParam<TComPtr<T>> {
    static constexpr bool cSent = false;
    static constexpr bool cReturned = true;
    static TComPtr<T>& Pass(TComPtr<T>& value) { return value; }
};

template <>
struct TParam<std::string_view> {
    using TStorage = std::string;
    static constexpr bool cSent = true;
    static constexpr bool cReturned = false;
    static void PutArgument(TWireWriter& writer, std::string_view value) { writer.Put(std::string(value)); }
    static void TakeArgument(TWireReader& reader, std::string& value) { value = reader.Take().As<std::string>(); }
    static std::string_view Pass(std::string& value) { return value; }
};

/// An interface that the method is handed, by reference or by pointer. The session is the one of this side.
template <class T>
    requires cIsInterface<T>
struct TParam<T&> {
    using TStorage = TComPtr<T>;
    static constexpr bool cSent = !std::is_same_v<T, ICvMAPISession>;
    static constexpr bool cReturned = false;
    static void PutArgument(TWireWriter& writer, T& value) { PutObject(writer, &value, T::IID); }
    static void TakeArgument(TWireReader& reader, TComPtr<T>& value) { TCodec<TComPtr<T>>::Take(reader, value); }
    static T& Pass(TComPtr<T>& value) { return *value; }
};

template <class T>
    requires cIsInterface<T>
struct TParam<T*> {
    using TStorage = TComPtr<T>;
    static constexpr bool cSent = true;
    static constexpr bool cReturned = false;
    static void PutArgument(TWireWriter& writer, T* value) { PutObject(writer, value, T::IID); }
    static void TakeArgument(TWireReader& reader, TComPtr<T>& value) { TCodec<TComPtr<T>>::Take(reader, value); }
    static T* Pass(TComPtr<T>& value) { return value.Get(); }
};

/// A buffer to fill: its size goes there, and as many of its bytes come back as the callee says that it filled, in the
/// parameter that follows. A buffer larger than the channel may carry is refused on both sides.
template <>
struct TParam<std::span<std::byte>> {
    using TStorage = std::string;
    static constexpr bool cSent = true;
    static constexpr bool cReturned = true;
    static void PutArgument(TWireWriter& writer, std::span<std::byte> value);
    static void TakeArgument(TWireReader& reader, std::string& value);
    static void PutResult(TWireWriter& writer, const std::string& value, size_t filled) {
        writer.Put(TBlob{value.substr(0, std::min(filled, value.size()))});
    }
    /// Returns how many bytes came.
    static size_t TakeResult(TWireReader& reader, std::span<std::byte> value);
    static std::span<std::byte> Pass(std::string& value) { return std::as_writable_bytes(std::span(value)); }
};

/// Whether the parameter at `Index` is a buffer to fill, which the count that the callee filled must follow.
template <class Params, size_t Index>
constexpr bool IsBufferToFill() {
    if constexpr (!std::is_same_v<std::tuple_element_t<Index, Params>, std::span<std::byte>>) {
        return false;
    } else {
        static_assert(
            Index + 1 < std::tuple_size_v<Params> && std::is_same_v<std::tuple_element_t<Index + 1, Params>, size_t&>,
            "A buffer to fill is followed by the count of bytes that the callee filled.");
        return true;
    }
}

template <class Params, size_t Index>
constexpr bool FollowsBufferToFill() {
    if constexpr (Index == 0)
        return false;
    else
        return IsBufferToFill<Params, Index - 1>();
}

/// Raises when the other process says that it filled more of a buffer than it sent.
void CheckFilled(size_t claimed, size_t received);

template <>
struct TParam<std::span<const std::byte>> {
    using TStorage = std::string;
    static constexpr bool cSent = true;
    static constexpr bool cReturned = false;
    static void PutArgument(TWireWriter& writer, std::span<const std::byte> value) {
        writer.Put(TBlob{std::string(reinterpret_cast<const char*>(value.data()), value.size())});
    }
    static void TakeArgument(TWireReader& reader, std::string& value) {
        const TBlob* bytes = reader.Take().Blob();
        if (!bytes)
            throw EOleException("The other process sent no bytes!", DISP_E_TYPEMISMATCH);
        value = bytes->Bytes;
    }
    static std::span<const std::byte> Pass(std::string& value) { return std::as_bytes(std::span(value)); }
};

template <class Method>
struct TMethod;
template <class Class, class... Params>
struct TMethod<HRESULT (Class::*)(Params...)> {
    using TClass = Class;
    using TParams = std::tuple<Params...>;
    static constexpr size_t cCount = sizeof...(Params);
};

/// The client's half of a call.
template <auto Method, class... Args>
void CallRemote(IRemoteCall& remote, int slot, const TWireContext& context, Args&&... args) {
    using TParams = typename TMethod<decltype(Method)>::TParams;
    static_assert(std::tuple_size_v<TParams> == sizeof...(Args), "A call passes every parameter.");
    auto refs = std::forward_as_tuple(args...);
    TWireWriter writer(context);
    [&]<size_t... Index>(std::index_sequence<Index...>) {
        [[maybe_unused]] const auto put = [&]<size_t I>() {
            using P = TParam<std::tuple_element_t<I, TParams>>;
            if constexpr (P::cSent)
                P::PutArgument(writer, std::get<I>(refs));
        };
        (put.template operator()<Index>(), ...);
    }(std::index_sequence_for<Args...>());
    std::vector<OleVariant> results;
    OleCheck(remote.CallSlot(slot, writer.Values, results));
    TWireReader reader(results, context);
    [&]<size_t... Index>(std::index_sequence<Index...>) {
        [[maybe_unused]] size_t received = 0;
        [[maybe_unused]] const auto take = [&]<size_t I>() {
            using P = TParam<std::tuple_element_t<I, TParams>>;
            if constexpr (IsBufferToFill<TParams, I>()) {
                received = P::TakeResult(reader, std::get<I>(refs));
            } else if constexpr (P::cReturned) {
                P::TakeResult(reader, std::get<I>(refs));
                if constexpr (FollowsBufferToFill<TParams, I>())
                    CheckFilled(std::get<I>(refs), received);
            }
        };
        (take.template operator()<Index>(), ...);
    }(std::index_sequence_for<Args...>());
}

/// The server's half: runs the method on the object with the arguments of the call, and gives back the results.
template <auto Method, class Object>
std::vector<OleVariant> RunLocal(Object& object, std::span<const OleVariant> args, const TWireContext& context) {
    using TParams = typename TMethod<decltype(Method)>::TParams;
    return [&]<size_t... Index>(std::index_sequence<Index...>) {
        std::tuple<typename TParam<std::tuple_element_t<Index, TParams>>::TStorage...> storage;
        TWireReader reader(args, context);
        [[maybe_unused]] const auto take = [&]<size_t I>() {
            using P = TParam<std::tuple_element_t<I, TParams>>;
            if constexpr (std::is_same_v<std::tuple_element_t<I, TParams>, ICvMAPISession&>) {
                CvAssert(context.Session != nullptr, "This side has no session to hand to the method!");
                std::get<I>(storage) = context.Session;
            } else if constexpr (P::cSent) {
                P::TakeArgument(reader, std::get<I>(storage));
            }
        };
        (take.template operator()<Index>(), ...);
        OleCheck((object.*Method)(TParam<std::tuple_element_t<Index, TParams>>::Pass(std::get<Index>(storage))...));
        TWireWriter writer(context);
        [[maybe_unused]] const auto put = [&]<size_t I>() {
            using P = TParam<std::tuple_element_t<I, TParams>>;
            if constexpr (IsBufferToFill<TParams, I>())
                P::PutResult(writer, std::get<I>(storage), std::get<I + 1>(storage));
            else if constexpr (P::cReturned)
                P::PutResult(writer, std::get<I>(storage));
        };
        (put.template operator()<Index>(), ...);
        return std::move(writer.Values);
    }(std::make_index_sequence<TMethod<decltype(Method)>::cCount>());
}

}  // namespace wire

/// The side of a proxy that calls the other process.
template <class Interface>
class TRemoteEnd {
public:
    TRemoteEnd(TComPtr<IRemoteCall> remote, TWireContext context) : FRemote(std::move(remote)), FContext(context) {}

protected:
    /// Calls the method of that place over there.
    template <auto Method, class... Args>
    HRESULT Remote(Args&&... args) const {
        return SafeCall([&] {
            wire::CallRemote<Method>(*FRemote, SlotOf<Interface, Method>(), FContext, std::forward<Args>(args)...);
        });
    }

    const TWireContext& Context() const { return FContext; }
    void SetRemote(TComPtr<IRemoteCall> remote) { FRemote = std::move(remote); }

private:
    TComPtr<IRemoteCall> FRemote;
    TWireContext FContext;
};

/// Answers the calls of the other process for one object.
template <class Interface>
class TSlotStub final : public TImplements<TAutoObject, IRemoteCall> {
public:
    TSlotStub(TComPtr<Interface> object, TWireContext context) : FObject(std::move(object)), FContext(context) {}

    HRESULT CallSlot(int slot, std::span<const OleVariant> args, std::vector<OleVariant>& results) override {
        return SafeCall([&] {
            bool found = false;
            TCvSlots<Interface>::TList::ForEach([&]<auto Method>(int place) {
                if (place == slot) {
                    found = true;
                    results = wire::RunLocal<Method>(static_cast<Interface&>(*FObject), args, FContext);
                }
            });
            if (!found)
                throw EOleException("The interface has no method at that place!", DISP_E_MEMBERNOTFOUND);
        });
    }

private:
    TComPtr<Interface> FObject;
    TWireContext FContext;
};

/// Starts a CvNimbMAPI32 process and returns its root.
TComPtr<ICvMAPIServer> StartMAPIServer(const std::string& programPath, const TWireContext& context);

}  // namespace corvane
