#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

namespace corvane {

class EVariantError : public Exception {
public:
    using Exception::Exception;
};

enum TVarType : std::uint8_t { varEmpty, varNull, varBoolean, varInteger, varDouble, varDate, varString };

/// A scalar whose type is known only at run time, and which converts to the others where that makes sense.
class Variant {
public:
    /// The unassigned value.
    Variant() = default;
    template <std::integral T>
    Variant(T value) {
        if constexpr (std::same_as<T, bool>)
            FValue = value;
        else if (std::in_range<std::int64_t>(+value))
            FValue = static_cast<std::int64_t>(value);
        else
            FValue = static_cast<double>(value);
    }
    Variant(double value) : FValue(value) {}
    Variant(TDateTime value) : FValue(value) {}
    Variant(std::string value) : FValue(std::move(value)) {}
    Variant(std::string_view value) : FValue(std::string(value)) {}
    Variant(const char* value) : FValue(std::string(value)) {}

    static Variant Null() {
        Variant value;
        value.FValue = nullptr;
        return value;
    }

    TVarType VarType() const { return static_cast<TVarType>(FValue.index()); }
    bool IsEmpty() const { return VarType() == varEmpty; }
    bool IsNull() const { return VarType() == varNull; }

    /// Each raises EVariantError when the value does not convert or does not fit. Unassigned and Null give false,
    /// zero and the empty text.
    bool AsBoolean() const;
    int AsInteger() const;
    std::int64_t AsInt64() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    std::string AsString() const;

    /// Equal in type and in value.
    friend bool operator==(const Variant&, const Variant&) = default;

private:
    std::variant<std::monostate, std::nullptr_t, bool, std::int64_t, double, TDateTime, std::string> FValue;
};

}  // namespace corvane
