#pragma once

// Counted interfaces. An interface derives virtually from IUnknown and has a constant `IID`. Its methods return an
// HRESULT and give their result in a last reference parameter; `OleCall` makes an ordinary call of that.

#include <atomic>
#include <concepts>
#include <cstddef>
#include <tuple>
#include <utility>

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

namespace corvane {

/// Holds one reference to a counted object.
template <class T>
class TComPtr {
public:
    TComPtr() = default;
    TComPtr(std::nullptr_t) {}
    TComPtr(T* object) : FObject(object) {
        if (FObject)
            FObject->AddRef();
    }
    TComPtr(const TComPtr& other) : TComPtr(other.FObject) {}
    TComPtr(TComPtr&& other) noexcept : FObject(std::exchange(other.FObject, nullptr)) {}
    template <std::derived_from<T> Derived>
    TComPtr(const TComPtr<Derived>& other) : TComPtr(other.Get()) {}
    TComPtr& operator=(TComPtr other) noexcept {
        std::swap(FObject, other.FObject);
        return *this;
    }
    ~TComPtr() {
        if (FObject)
            FObject->Release();
    }

    T* Get() const { return FObject; }
    /// These two raise EOleException when the pointer is null.
    T& operator*() const { return *operator->(); }
    T* operator->() const {
        if (!FObject)
            throw EOleException("An interface that is nil was used!", E_POINTER);
        return FObject;
    }
    explicit operator bool() const { return FObject != nullptr; }
    friend bool operator==(const TComPtr&, const TComPtr&) = default;

private:
    T* FObject = nullptr;
};

struct IUnknown {
    static constexpr TGUID IID = StringToGUID("{00000000-0000-0000-C000-000000000046}");

    /// Gives the object that implements the interface, which need not be this one; or null and E_NOINTERFACE.
    virtual HRESULT QueryInterface(const TGUID& iid, TComPtr<IUnknown>& object) = 0;
    /// Both return the new count.
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

    IUnknown() = default;
    IUnknown(const IUnknown&) = delete;
    IUnknown& operator=(const IUnknown&) = delete;
    virtual ~IUnknown() = default;
};

/// An object that lives as its owner says. It must outlive every reference to it.
class TUncountedObject : public virtual IUnknown {
public:
    HRESULT QueryInterface(const TGUID& iid, TComPtr<IUnknown>& object) override;
    std::uint32_t AddRef() override { return 1; }
    std::uint32_t Release() override { return 1; }
};

/// An object that ends with its last reference. Make it with `MakeCom`.
class TInterfacedObject : public virtual IUnknown {
public:
    HRESULT QueryInterface(const TGUID& iid, TComPtr<IUnknown>& object) override;
    std::uint32_t AddRef() final { return ++FCount; }
    std::uint32_t Release() final;

private:
    std::atomic<std::uint32_t> FCount = 1;  // MakeCom's own, so that a constructor may hand out `this`
};

template <std::derived_from<TInterfacedObject> T, class... Args>
TComPtr<T> MakeCom(Args&&... args) {
    TComPtr<T> object(std::make_unique<T>(std::forward<Args>(args)...).release());
    object->Release();
    return object;
}

/// `Base` with more interfaces, each of which QueryInterface answers.
template <class Base, class... Interfaces>
class TImplements : public Base, public virtual Interfaces... {
public:
    using Base::Base;

    HRESULT QueryInterface(const TGUID& iid, TComPtr<IUnknown>& object) override {
        if (((iid != Interfaces::IID) && ...))
            return Base::QueryInterface(iid, object);
        object = this;
        return S_OK;
    }
};

/// The object's interface; null when it has none.
template <class Interface>
TComPtr<Interface> Supports(IUnknown& object) {
    TComPtr<IUnknown> found;
    object.QueryInterface(Interface::IID, found);
    return dynamic_cast<Interface*>(found.Get());
}

/// The object's interface; raises EOleException when it does not give it.
template <class Interface>
TComPtr<Interface> Query(IUnknown& object) {
    TComPtr<IUnknown> found;
    OleCheck(object.QueryInterface(Interface::IID, found));
    return &dynamic_cast<Interface&>(*found);
}

/// Calls an interface method and raises its failure. When the last argument is left out, its value is returned:
/// `int rows = OleCall(table, &ICvMAPITable::Get_RowCount);`
template <class T, class Interface, class... Params, class... Args>
auto OleCall(const TComPtr<T>& object, HRESULT (Interface::*method)(Params...), Args&&... args) {
    Interface& target = *object;
    if constexpr (sizeof...(Args) == sizeof...(Params)) {
        OleCheck((target.*method)(std::forward<Args>(args)...));
    } else {
        std::remove_reference_t<std::tuple_element_t<sizeof...(Args), std::tuple<Params...>>> result{};
        OleCheck((target.*method)(std::forward<Args>(args)..., result));
        return result;
    }
}

/// The body of a getter or a setter that only copies a value.
template <class Target, class Value>
HRESULT SafeAssign(Target& target, Value&& value) {
    return SafeCall([&] { target = std::forward<Value>(value); });
}

}  // namespace corvane
