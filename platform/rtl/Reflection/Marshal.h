/*
 * Connects static C++ types with TValue at compile time. The TValue constructor and Share bring
 * values in, Unpack and Take bring them out, and CallMethod uses both directions to run a method
 * on an array of values. MakeOps produces the table of functions through which code that knows
 * only a TCvTypeInfo can copy, destroy, read and change the stored data. Objects are held as a
 * std::shared_ptr, other values directly, and nearly each function here branches on that
 * difference.
 */
#pragma once

// Moves C++ values into TValues and out of them, and calls methods with them.

#include <tuple>
#include <utility>

#include "platform/rtl/Value.h"

namespace corvane {
namespace detail {

/// A pointer, a reference or a smart pointer as a std::shared_ptr, which owns only what a smart pointer owned.
template <class Root, class T>
std::shared_ptr<Root> Share(T&& given) {
    using Held = std::remove_cvref_t<T>;
    using Referred = TPlain<T>;
    // Shares ownership with the caller's pointer; constness is dropped because the stored form has
    // none.
    if constexpr (cIs<Held, std::shared_ptr>)
        return std::const_pointer_cast<Referred>(given);
    else if constexpr (cIs<Held, std::unique_ptr> && !std::is_lvalue_reference_v<T>)
        return std::const_pointer_cast<Referred>(std::shared_ptr<typename Held::element_type>(std::forward<T>(given)));
    else if constexpr (!Referent<Held>)
        return {std::shared_ptr<void>(), const_cast<Referred*>(std::to_address(given))};
    else if constexpr (std::is_lvalue_reference_v<T>)
        return {std::shared_ptr<void>(), const_cast<Referred*>(&given)};
    else
        return std::make_shared<Held>(std::forward<T>(given));
}

[[noreturn]] void RaiseNullArgument(const TCvTypeInfo& type);

/// The C++ form `T` of a value that has been cast to its type: a pointer or reference for objects, and a reference to
/// the stored value for all else.
template <class T>
decltype(auto) Unpack(TValue& value) {
    using Held = std::remove_cvref_t<T>;
    using Plain = TPlain<T>;
    if constexpr (std::same_as<Plain, TValue>) {
        value.GetMutableData();
        // The parentheses make decltype(auto) deduce a reference; without them the caller would
        // get a copy.
        return (value);
    } else if constexpr (!Referent<Plain>) {
        return *static_cast<Plain*>(value.GetMutableData());
    } else {
        static_assert(!cIs<Held, std::unique_ptr>, "Take an object by reference, pointer or std::shared_ptr.");
        const auto& stored = *static_cast<const TStored<Plain>*>(value.GetData());
        // The stored pointer has the type of the root class, so the way down to Plain is checked
        // at run time. Null results both from a null pointer and from an object of another class.
        Plain* const object = dynamic_cast<Plain*>(stored.get());
        if constexpr (cIs<Held, std::shared_ptr>) {
            // Shares the owner of the stored pointer but points to the Plain part, so the object
            // stays alive as long as the result does.
            return Held(stored, object);
        } else if constexpr (std::is_pointer_v<Held>) {
            return static_cast<Held>(object);
        } else {
            // A reference cannot be null, whereas the pointer forms above pass null on.
            if (!object)
                RaiseNullArgument(TypeOf<Plain>());
            return *object;
        }
    }
}

/// A value that refers to a data member or an element in place.
template <class T>
TValue Peek(const T& place) {
    // A TValue inside a container is looked through: the result borrows its content instead of
    // wrapping one value in another. Borrowed data must stay in place as long as the result is
    // used.
    if constexpr (std::same_as<T, TValue>)
        return place.IsEmpty() ? TValue() : TValue::Borrow(*place.GetTypeInfo(), place.GetData());
    else if constexpr (Referent<TPlain<T>> || !std::same_as<TPlain<T>, T>)
        return TValue(place);
    else
        return TValue::Borrow(TypeOf<T>(), &place);
}

/// Like Unpack, for a value that is no longer needed.
template <class T>
decltype(auto) Take(TValue& value) {
    // An object may be shared with others, so it is not moved from. Other values are moved out,
    // which leaves the source with a moved-from content.
    if constexpr (Referent<TPlain<T>>)
        return Unpack<T>(value);
    else
        return std::move(Unpack<T>(value));
}

/// Whether a parameter of this type is written back.
template <class T>
inline constexpr bool cIsOutput = std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>> &&
                                  !Referent<std::remove_reference_t<T>>;

/// One argument for the duration of a call.
template <class T>
class TArgument {
public:
    // Unpack decides what is held: a reference into the value for plain data, so that the method
    // changes it in place, but a copy of the pointer for objects.
    explicit TArgument(TValue& value) : FValue(value), FHeld(Unpack<T>(value)) {}

    auto& Get() { return FHeld; }

    /// Only a pointer to an object is a copy; everything else was changed in place.
    void WriteBack() {
        // For a parameter of type TFoo*&, the method may have set the held pointer to another
        // object. Only then is the value replaced, so an unchanged argument keeps its ownership.
        if constexpr (cIsOutput<T> && Referent<TPlain<T>>)
            if (FHeld != Unpack<T>(FValue))
                FValue = TValue(FHeld);
    }

private:
    TValue& FValue;
    // Has to follow FValue, which its type expression names.
    decltype(Unpack<T>(FValue)) FHeld;
};

// Takes a method pointer type apart. The const and noexcept forms inherit from the plain one, and
// any other type fails to compile because this primary template has no definition.
template <class Method>
struct TSignature;
template <class R, class C, class... Args>
struct TSignature<R (C::*)(Args...)> {
    using Result = R;
    using Class = C;
    using Parameters = std::type_identity<void(Args...)>;
};
template <class R, class C, class... Args>
struct TSignature<R (C::*)(Args...) const> : TSignature<R (C::*)(Args...)> {};
template <class R, class C, class... Args>
struct TSignature<R (C::*)(Args...) noexcept> : TSignature<R (C::*)(Args...)> {};
template <class R, class C, class... Args>
struct TSignature<R (C::*)(Args...) const noexcept> : TSignature<R (C::*)(Args...)> {};

// The instance must really be a T, as static_cast does not check it, and values must hold one
// element per parameter, each already cast to the parameter's type.
template <class T, class Method, class... Args>
TValue CallMethod(const TMethodCode& code, TObject& instance, [[maybe_unused]] TValue* values) {
    // Outputs are written back after the method has returned; if it throws, no pointer is written
    // back.
    const auto call = [&](TArgument<Args>&... arguments) {
        const auto method = code.As<Method>();
        T& self = static_cast<T&>(instance);
        TValue result;
        if constexpr (std::is_void_v<typename TSignature<Method>::Result>)
            (self.*method)(arguments.Get()...);
        else
            result = TValue((self.*method)(arguments.Get()...));
        (arguments.WriteBack(), ...);
        return result;
    };
    return [&]<size_t... I>(std::index_sequence<I...>) {
        // The inner lambda's parameters give the arguments a name and a lifetime that covers both
        // the call and the writing back.
        return [&](TArgument<Args>... arguments) { return call(arguments...); }(TArgument<Args>(values[I])...);
    }(std::index_sequence_for<Args...>());
}

template <class Stored>
constexpr TValueOps BasicOps() {
    static_assert(std::is_default_constructible_v<Stored> && std::is_copy_constructible_v<Stored>,
                  "A record must have a default constructor and a copy constructor.");
    static_assert(alignof(Stored) <= alignof(std::max_align_t));
    TValueOps ops{};
    ops.Size = sizeof(Stored);
    ops.Construct = [](void* place) { std::construct_at(static_cast<Stored*>(place)); };
    ops.Copy = [](void* place, const void* source) {
        std::construct_at(static_cast<Stored*>(place), *static_cast<const Stored*>(source));
    };
    // Move is set only for types that can be moved without an exception and need no more alignment
    // than a pointer.
    if constexpr (std::is_nothrow_move_constructible_v<Stored> && alignof(Stored) <= alignof(void*))
        ops.Move = [](void* place, void* source) noexcept {
            std::construct_at(static_cast<Stored*>(place), std::move(*static_cast<Stored*>(source)));
        };
    ops.Destroy = [](void* value) noexcept { std::destroy_at(static_cast<Stored*>(value)); };
    ops.IsTrivial = std::is_trivially_copyable_v<Stored>;
    return ops;
}

// The index is not checked here, so callers must keep it below Length.
template <class T>
constexpr void AddArrayOps(TValueOps& ops) {
    using Element = typename T::value_type;
    ops.Length = [](const void* array) { return static_cast<const T*>(array)->size(); };
    // The elements of std::vector<bool> are packed bits without an address, so a bool is copied
    // rather than borrowed.
    ops.Peek = [](const void* array, size_t index) {
        if constexpr (std::same_as<Element, bool>)
            return TValue(static_cast<bool>((*static_cast<const T*>(array))[index]));
        else
            return Peek((*static_cast<const T*>(array))[index]);
    };
    ops.Set = [](void* array, size_t index, TValue& element) {
        (*static_cast<T*>(array))[index] = Take<Element>(element);
    };
    // A std::array has a fixed size and therefore gets no Append.
    if constexpr (cIs<T, std::vector>)
        ops.Append = [](void* array, TValue& element) { static_cast<T*>(array)->push_back(Take<Element>(element)); };
}

// Treats an optional as an array of at most one element: Length is 0 or 1, and Set and Append both
// assign the content. Peek dereferences the optional, so Length must be 1 before it is called.
template <class T>
constexpr void AddNullableOps(TValueOps& ops) {
    using Element = typename T::value_type;
    ops.Length = [](const void* value) -> size_t { return static_cast<const T*>(value)->has_value() ? 1 : 0; };
    ops.Peek = [](const void* value, size_t) { return Peek(**static_cast<const T*>(value)); };
    ops.Set = [](void* value, size_t, TValue& element) { *static_cast<T*>(value) = Take<Element>(element); };
    ops.Append = [](void* value, TValue& element) { *static_cast<T*>(value) = Take<Element>(element); };
}

template <class T>
constexpr TValueOps MakeOps() {
    TValueOps ops = BasicOps<TStored<T>>();
    if constexpr (std::integral<T> || std::is_enum_v<T>) {
        // Ordinals travel as 64-bit signed numbers. The largest UInt64 appears as -1 and regains
        // its value in SetOrdinal.
        ops.GetOrdinal = [](const void* value) { return static_cast<std::int64_t>(*static_cast<const T*>(value)); };
        ops.SetOrdinal = [](void* value, std::int64_t ordinal) { *static_cast<T*>(value) = static_cast<T>(ordinal); };
    } else if constexpr (cIs<T, TCvSet>) {
        ops.GetOrdinal = [](const void* set) { return static_cast<std::int64_t>(static_cast<const T*>(set)->Mask()); };
        ops.SetOrdinal = [](void* set, std::int64_t mask) { *static_cast<T*>(set) = T::FromMask(mask); };
    } else if constexpr (Interface<T>) {
        ops.Implements = [](IInterface* object) { return dynamic_cast<T*>(object) != nullptr; };
    } else if constexpr (cIs<T, std::vector> || cIsStdArray<T>) {
        AddArrayOps<T>(ops);
    } else if constexpr (cIs<T, std::optional>) {
        AddNullableOps<T>(ops);
    }
    return ops;
}

template <class T>
inline constexpr TValueOps cOps = MakeOps<T>();

}  // namespace detail

// TValue itself is excluded so that copying and moving one uses its own constructors instead of
// nesting it.
template <class T>
    requires(!std::is_same_v<std::remove_cvref_t<T>, TValue> && detail::cTravels<T>)
TValue::TValue(T&& value)  // NOLINT(bugprone-forwarding-reference-overload)
    : TValue(TypeOf<T>(), [&](void* place) {
          using Stored = detail::TStored<detail::TPlain<T>>;
          if constexpr (detail::Referent<detail::TPlain<T>>)
              std::construct_at(static_cast<Stored*>(place),
                                detail::Share<typename Stored::element_type>(std::forward<T>(value)));
          else
              std::construct_at(static_cast<Stored*>(place), std::forward<T>(value));
      }) {}

template <class T>
T TValue::As() const {
    // The result would be a view into the local value below, which is gone when the function
    // returns.
    static_assert(!detail::Text<T> || std::derived_from<T, std::string>, "Use AsString for a view of the text.");
    TValue value = Cast(TypeOf<T>());
    return detail::Take<T>(value);
}

}  // namespace corvane
