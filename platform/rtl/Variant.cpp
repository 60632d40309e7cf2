/*
 * Converts the scalar in FValue to the type the caller asks for. AsFloat and AsString switch on
 * VarType, the index of the alternative held, so TVarType and the std::variant list must keep the
 * same order. The other conversions treat some kinds themselves and leave the rest to AsFloat, and
 * a value that does not convert ends in CannotConvert.
 */
#include "platform/rtl/Variant.h"

#include <cmath>

#include "platform/rtl/Text.h"

namespace corvane {
namespace {

[[noreturn]] void CannotConvert(const Variant& value, std::string_view type) {
    throw EVariantError(Concat("The value ", Quoted(value.AsString()), " cannot be converted to ", type, "!"));
}

}  // namespace

bool Variant::AsBoolean() const {
    if (const auto* text = std::get_if<std::string>(&FValue)) {
        if (CvSameText(*text, "true") || CvSameText(*text, "false"))
            return CvSameText(*text, "true");
        // Raised here so that the message speaks of a Boolean, where AsFloat would say "a number".
        // Numeric text goes on to the test below: "0" is false, "0.5" is true.
        if (!TryStrToFloat(*text))
            CannotConvert(*this, "a Boolean");
    }
    return AsFloat() != 0;
}

int Variant::AsInteger() const {
    const std::int64_t value = AsInt64();
    if (!std::in_range<int>(value))
        CannotConvert(*this, "a 32-bit integer");
    return static_cast<int>(value);
}

std::int64_t Variant::AsInt64() const {
    // Returned directly, since a detour over double would round integers beyond 2^53.
    if (const auto* value = std::get_if<std::int64_t>(&FValue))
        return *value;
    if (const auto* text = std::get_if<std::string>(&FValue)) {
        if (const auto value = TryStrToInt<std::int64_t>(CvTrim(*text)))
            return *value;
        CannotConvert(*this, "an integer");
    }
    const double rounded = std::nearbyint(AsFloat());
    // Negated so that NaN fails as well. -2^63 fits but 2^63 does not, and casting a double
    // outside the range is undefined.
    if (!(rounded >= -0x1p63 && rounded < 0x1p63))
        CannotConvert(*this, "an integer");
    return static_cast<std::int64_t>(rounded);
}

double Variant::AsFloat() const {
    switch (VarType()) {
        case varBoolean: return std::get<bool>(FValue) ? 1 : 0;
        case varInteger: return static_cast<double>(std::get<std::int64_t>(FValue));
        case varDouble: return std::get<double>(FValue);
        case varDate: return std::get<TDateTime>(FValue).Days;
        case varString:
            if (const auto value = TryStrToFloat(CvTrim(std::get<std::string>(FValue))))
                return *value;
            CannotConvert(*this, "a number");
        default: return 0;
    }
}

TDateTime Variant::AsDateTime() const {
    const auto* text = std::get_if<std::string>(&FValue);
    // A number becomes the Days of the result, so Unassigned and Null give day zero.
    if (!text)
        return {AsFloat()};
    if (const auto value = TryISO8601ToDateTime(CvTrim(*text)))
        return *value;
    CannotConvert(*this, "a date and time");
}

std::string Variant::AsString() const {
    switch (VarType()) {
        case varBoolean: return std::get<bool>(FValue) ? "true" : "false";
        case varInteger: return std::to_string(std::get<std::int64_t>(FValue));
        case varDouble: return FloatToStr(std::get<double>(FValue));
        case varDate: return DateTimeToISO8601(std::get<TDateTime>(FValue));
        case varString: return std::get<std::string>(FValue);
        default: return {};
    }
}

}  // namespace corvane
