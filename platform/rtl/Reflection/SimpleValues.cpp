// TValue's conversions between simple types, and between those and text.

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

[[noreturn]] void RaiseInvalidText(std::string_view text, const TCvTypeInfo& type) {
    throw EConvertError(Concat(Quoted(text), " is not a valid ", type.GetName(), " value!"));
}

// Expects dkDateTime, dkDouble or dkSingle; whatever is not one of the first two is treated as
// Single. Infinities and NaN pass the range check, which looks only at finite values. The limit
// itself is refused, because a tie there would round up to infinity.
TValue FromFloat(const TCvTypeInfo& type, double value) {
    if (type.GetDataKind() == dkDateTime)
        return TDateTime{value};
    if (type.GetDataKind() == dkDouble)
        return value;
    // Up to half a step beyond the largest float still rounds to it.
    if (std::isfinite(value) && std::abs(value) >= 0x1.ffffffp127)
        throw EConvertError(FloatToStr(value) + " lies outside the range of Single!");
    return static_cast<float>(value);
}

/// The ordinal of an enumeration value given by name or by number.
std::int64_t ReadEnumeration(const TCvTypeInfo& type, std::string_view text) {
    // Text that reads as a number is taken as an ordinal, not as a name, and it too must belong to
    // a declared value.
    const auto ordinal = TryStrToInt<std::int64_t>(text);
    const TCvEnumValue* value = ordinal ? type.FindEnumValue(*ordinal) : type.FindEnumValue(text);
    if (!value)
        RaiseInvalidText(text, type);
    return value->Ordinal;
}

std::int64_t ReadSet(const TCvTypeInfo& type, std::string_view text) {
    // A plain number is the mask itself and is not compared with the declared values. It is read
    // unsigned so that bit 63 can be given.
    if (const auto mask = TryStrToInt<std::uint64_t>(text))
        return static_cast<std::int64_t>(*mask);
    // Both brackets differ, so matching text has at least two characters and the length cannot
    // wrap around.
    if (text.starts_with('[') && text.ends_with(']'))
        text = CvTrim(text.substr(1, text.size() - 2));
    std::uint64_t mask = 0;
    for (const std::string_view name : CvTokenize(text, ',')) {
        const std::int64_t ordinal = ReadEnumeration(*type.GetElementType(), CvTrim(name));
        // The mask has 64 bits, and shifting by a negative count or by 64 and more is undefined.
        // Ordinals 0 and 2 give 1 | 4 = 5.
        if (ordinal < 0 || ordinal > 63)
            RaiseInvalidText(name, type);
        mask |= std::uint64_t{1} << ordinal;
    }
    return static_cast<std::int64_t>(mask);
}

// The reverse of ReadSet: mask 5 lists the names with the ordinals 0 and 2. Bits without a
// declared value do not appear in the text.
std::string WriteSet(const TCvTypeInfo& type, std::int64_t mask) {
    std::vector<std::string> names;
    for (const TCvEnumValue& value : type.GetElementType()->GetEnumValues())
        if (value.Ordinal >= 0 && value.Ordinal < 64 && (mask >> value.Ordinal & 1) != 0)
            names.push_back(value.Name);
    return Concat("[", Join(names, ","), "]");
}

}  // namespace

TValue TValue::FromVariant(const Variant& value) {
    switch (value.VarType()) {
        case varBoolean: return value.AsBoolean();
        case varInteger: return value.AsInt64();
        case varDouble: return value.AsFloat();
        case varDate: return value.AsDateTime();
        case varString: return value.AsString();
        // A variant of any other kind yields an empty TValue without a type.
        default: return {};
    }
}

TValue TValue::FromString(const TCvTypeInfo& type, std::string_view text) {
    // The text is read as the element type, and the cast then wraps the result.
    if (type.IsNullable())
        return FromString(*type.GetElementType(), text).Cast(type);
    if (&type == &TypeOf<TValue>())
        return text;

    // Strings, variants and characters use the untrimmed text, since blanks belong to their
    // content; the other kinds parse the token.
    const std::string_view token = CvTrim(text);
    switch (type.FDataKind) {
        case dkString: {
            // Filling a value of the requested type keeps that type, even where it is not
            // std::string itself.
            TValue value = Empty(type);
            *static_cast<std::string*>(value.FData) = text;
            return value;
        }
        case dkVariant: return Variant(text);
        case dkChar:
            // Empty text stands for the character zero, which ToString in turn writes as empty
            // text. Longer text is refused.
            if (text.size() <= 1)
                return text.empty() ? '\0' : text.front();
            break;
        case dkBoolean:
        case dkEnumeration: return FromOrdinal(type, ReadEnumeration(type, token));
        case dkSet: return FromOrdinal(type, ReadSet(type, token));
        case dkDateTime:
            if (const auto value = TryISO8601ToDateTime(token))
                return *value;
            break;
        case dkSingle:
        case dkDouble:
            if (const auto value = TryStrToFloat(token))
                return FromFloat(type, *value);
            break;
        case dkUInt64:
            // Numbers above the Int64 maximum do not fit the signed path below, so they are parsed
            // unsigned and handed on as the same 64 bits.
            if (const auto number = TryStrToInt<std::uint64_t>(token)) {
                TValue value = Empty(type);
                type.FOps->SetOrdinal(value.FData, static_cast<std::int64_t>(*number));
                return value;
            }
            break;
        default:
            if (const auto number = TryStrToInt<std::int64_t>(token); number && type.GetMainTypeKind() == mtkInteger)
                return FromOrdinal(type, *number);
    }
    // Reached by each case that could not read its text; the message quotes the text as given,
    // untrimmed.
    RaiseInvalidText(text, type);
}

std::string TValue::ToString() const {
    if (!FType)
        return {};
    // A nullable without content gives the same text as an empty string, so the two cannot be told
    // apart afterwards.
    if (FType->IsNullable())
        return GetArrayLength() == 0 ? std::string() : PeekArrayElement(0).ToString();
    switch (FType->FDataKind) {
        case dkString: return AsString();
        case dkChar: return std::string(AsOrdinal() == 0 ? 0 : 1, static_cast<char>(AsOrdinal()));
        case dkVariant: return AsVariant().AsString();
        case dkDateTime: return DateTimeToISO8601({AsFloat()});
        case dkDouble: return FloatToStr(AsFloat());
        // Formatting as float gives the shortest text that reads back as the same Single. Through
        // double, 0.1 would show the digits of its rounding error.
        case dkSingle: {
            char text[32];
            return {text, std::to_chars(text, std::end(text), static_cast<float>(AsFloat())).ptr};
        }
        case dkUInt64: return std::to_string(UnsignedOrdinal());
        case dkSet: return WriteSet(*FType, AsOrdinal());
        case dkBoolean:
        case dkEnumeration:
            // An ordinal without a declared name leaves the switch and is written as a number.
            if (const TCvEnumValue* value = FType->FindEnumValue(AsOrdinal()))
                return value->Name;
            break;
        case dkClass: return Concat("(", AsObject() ? AsObject()->ClassName() : "null", ")");
        default:
            if (!FType->GetIsSimpleType())
                return Concat("(", FType->GetName(), ")");
    }
    return std::to_string(AsOrdinal());
}

// Requires a value with a type. Wrappers come off first: a nullable or variant source is replaced
// by its content and cast again, and only then is a nullable or variant target filled.
TValue TValue::ConvertSimple(const TCvTypeInfo& type) const {
    if (FType->IsNullable())
        return GetArrayLength() == 0 ? Empty(type) : PeekArrayElement(0).Cast(type);
    if (FType->FDataKind == dkVariant)
        return FromVariant(AsVariant()).Cast(type);
    if (type.IsNullable()) {
        TValue value = Empty(type);
        value.AppendArrayElement(*this);
        return value;
    }
    if (type.FDataKind == dkVariant)
        return AsVariant();

    const TCvMainTypeKind from = FType->GetMainTypeKind();
    const TCvMainTypeKind to = type.GetMainTypeKind();
    try {
        // Going through text applies the checks that FromString makes for the target type.
        if (from == to && (to == mtkInteger || to == mtkString))
            return FromString(type, ToString());
        // Integers and floats may become floats, but no branch leads from a float to an integer,
        // so that conversion ends in the exception below.
        if (type.GetTypeKind() == tkFloat && (from == mtkInteger || GetKind() == tkFloat))
            return FromFloat(type, AsFloat());
    } catch (const EConvertError& error) {
        // Callers of a cast thus get the same exception class for unreadable content as for
        // unrelated types.
        throw EInvalidCast(error.GetMessage());
    }
    throw EInvalidCast(Concat("Expected ", type.GetName(), ", but the value is ", FType->GetName(), "!"));
}

}  // namespace corvane
