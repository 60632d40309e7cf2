#pragma once

// Late binding: calling an object's members by name.

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/com/Unknown.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Variant.h"

namespace corvane {

class OleVariant;

using TDispID = std::int32_t;

struct IDispatch : virtual IUnknown {
    static constexpr TGUID IID = StringToGUID("{00020400-0000-0000-C000-000000000046}");

    /// Ignores case.
    virtual HRESULT GetIDsOfNames(std::string_view name, TDispID& dispId) = 0;
    /// `params` holds the arguments last first. A property is read with no argument and written with one.
    virtual HRESULT Invoke(TDispID dispId, std::span<const OleVariant> params, OleVariant& result) = 0;
};

/// Bytes that are not text.
struct TBlob {
    std::string Bytes;

    friend bool operator==(const TBlob&, const TBlob&) = default;
};

/// What a late-bound call carries: a scalar, bytes or an object.
class OleVariant {
public:
    OleVariant() = default;
    template <std::convertible_to<Variant> T>
        requires(!std::is_enum_v<T>)
    OleVariant(T scalar) : FValue(Variant(std::move(scalar))) {}
    template <class Enum>
        requires std::is_enum_v<Enum>
    OleVariant(Enum value) : OleVariant(static_cast<std::underlying_type_t<Enum>>(value)) {}
    template <class Enum>
    OleVariant(TCvSet<Enum> set) : OleVariant(set.Mask()) {}
    OleVariant(TBlob bytes) : FValue(std::move(bytes)) {}
    template <std::derived_from<IDispatch> T>
    OleVariant(const TComPtr<T>& object) : FValue(TComPtr<IDispatch>(object)) {}

    bool IsEmpty() const { return *this == OleVariant(); }
    /// Each is null when the variant holds something else.
    const Variant* Scalar() const { return std::get_if<Variant>(&FValue); }
    const TBlob* Blob() const { return std::get_if<TBlob>(&FValue); }
    const TComPtr<IDispatch>* Object() const { return std::get_if<TComPtr<IDispatch>>(&FValue); }

    /// The value as a Boolean, an integer, an enumeration, a set, a text or a TComPtr<IDispatch>. Raises when it is
    /// none.
    template <class T>
    T As() const {
        if constexpr (std::same_as<T, OleVariant>)
            return *this;
        else if constexpr (std::same_as<T, TComPtr<IDispatch>>)
            return Required(Object());
        else if constexpr (std::same_as<T, bool>)
            return Required(Scalar()).AsBoolean();
        else if constexpr (std::integral<T> || std::is_enum_v<T>)
            return static_cast<T>(Required(Scalar()).AsInt64());
        else if constexpr (requires { T::FromMask(0); })
            return T::FromMask(As<std::uint64_t>());
        else
            return Required(Scalar()).AsString();
    }

    /// Calls a method or a property of the object that the variant holds. Raises EOleException.
    template <class... Args>
    OleVariant Call(std::string_view name, const Args&... args) const {
        return CallByName(name, std::array<OleVariant, sizeof...(Args)>{OleVariant(args)...});
    }

    friend bool operator==(const OleVariant&, const OleVariant&) = default;

private:
    template <class T>
    static const T& Required(const T* value) {
        if (!value)
            throw EOleException("The variant holds a value of another type!", DISP_E_TYPEMISMATCH);
        return *value;
    }
    OleVariant CallByName(std::string_view name, std::span<const OleVariant> args) const;

    std::variant<Variant, TBlob, TComPtr<IDispatch>> FValue;
};

}  // namespace corvane
