/*
 * Converts simple values to and from their XML text and names their JSON Schema types. Reading
 * goes through TValue::FromString with the wanted type, so all the readers share its rules and
 * errors. Writing takes its own path only for date-times, nullables, variants and numbers that are
 * not finite.
 */
#include "platform/xml/Values.h"

#include <fmt/core.h>

#include <cmath>

#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"
#include "platform/xml/internal/Escaping.h"

namespace corvane {
namespace {

template <class T>
T Read(std::string_view text) {
    return TValue::FromString(TypeOf<T>(), text).template As<T>();
}

// The difference in days becomes minutes, rounded because the fraction is inexact: 0.22916667 * 24
// * 60 gives 330, written +05:30. The sign is written apart from the hours, or -30 minutes would
// lose it, as -30 / 60 is 0.
std::string OffsetFromUTC(TDateTime local) {
    const long minutes = std::lround((local.Days - CvLocalToUTC(local).Days) * 24 * 60);
    return fmt::format("{}{:02}:{:02}", minutes < 0 ? '-' : '+', std::abs(minutes) / 60, std::abs(minutes) % 60);
}

}  // namespace

std::string CvIntToXML(std::int64_t value) {
    return std::to_string(value);
}

std::string CvDoubleToXML(double value) {
    if (std::isfinite(value))
        return FloatToStr(value);
    // Must come before the sign test: NaN > 0 is false, so it would be written as -INF.
    if (std::isnan(value))
        return "NaN";
    return value > 0 ? "INF" : "-INF";
}

std::string CvBoolToXML(bool value) {
    return value ? "true" : "false";
}

std::string CvDateTimeToXML(TDateTime value, TCvTimeZoneFormat format) {
    switch (format) {
        case tzUTC: return DateTimeToISO8601(CvLocalToUTC(value)) + 'Z';
        case tzOffset: return DateTimeToISO8601(value) + OffsetFromUTC(value);
        default: return DateTimeToISO8601(value);
    }
}

std::string CvValueToXML(const TValue& value) {
    // A nullable is read as an array of at most one element, whose text stands for it. One without
    // a value goes on to the switch.
    if (!value.IsEmpty() && value.GetTypeInfo()->IsNullable() && value.GetArrayLength() != 0)
        return CvValueToXML(value.PeekArrayElement(0));
    switch (value.GetDataKind()) {
        case dkSingle:
        // Finite numbers keep to ToString, because CvDoubleToXML would widen a single to a double,
        // where 0.1 is 0.10000000149.
        case dkDouble: return std::isfinite(value.AsFloat()) ? value.ToString() : CvDoubleToXML(value.AsFloat());
        case dkVariant: return CvValueToXML(TValue::FromVariant(value.AsVariant()));
        default: return value.ToString();
    }
}

int CvXMLToInt(std::string_view text) {
    return Read<int>(text);
}

std::int64_t CvXMLToInt64(std::string_view text) {
    return Read<std::int64_t>(text);
}

double CvXMLToDouble(std::string_view text) {
    return Read<double>(text);
}

bool CvXMLToBool(std::string_view text) {
    return Read<bool>(text);
}

TDateTime CvXMLToDateTime(std::string_view text) {
    return Read<TDateTime>(text);
}

TValue CvXMLToValue(std::string_view text, const TCvTypeInfo& type) {
    return TValue::FromString(type, text);
}

std::string CvStrToXML(std::string_view text) {
    std::string xml;
    detail::AppendXMLAttribute(xml, text);
    return xml;
}

std::string CvStrToJSON(std::string_view text) {
    std::string json;
    detail::AppendJSONText(json, text);
    return json;
}

TCvJSONType CvJSONType(const TCvTypeInfo& type) {
    if (type.IsNullable())
        return CvJSONType(*type.GetElementType());
    switch (type.GetSchemaDataType()) {
        case sdtByte:
        case sdtUnsignedByte:
        case sdtShort:
        case sdtUnsignedShort:
        case sdtInt: return {"integer", "int32"};
        // An unsigned 32-bit value reaches 4294967295, past the int32 limit of 2147483647, so it
        // needs int64; an unsigned short still fits int32.
        case sdtUnsignedInt:
        case sdtLong:
        case sdtUnsignedLong: return {"integer", "int64"};
        case sdtFloat: return {"number", "float"};
        case sdtDouble: return {"number", "double"};
        case sdtBoolean: return {"boolean"};
        case sdtString: return {"string"};
        case sdtDateTime: return {"string", "date-time"};
        case sdtBase64Binary: return {"string", "byte"};
        case sdtAny:
        case sdtAnyType: return {"object"};
        case sdtNone: break;
    }
    // Reached by types without a simple schema type. Those that are neither arrays nor interfaces
    // go by their schema name.
    switch (type.GetDataKind()) {
        case dkArray:
        case dkDynArray: return {"array"};
        case dkInterface: return {"object"};
        default: return {type.SchemaName()};
    }
}

}  // namespace corvane
