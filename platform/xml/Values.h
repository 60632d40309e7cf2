#pragma once

// Simple values as XML and JSON text. No conversion depends on the locale, and doubles read back exactly.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/DateTime.h"

namespace corvane {

class TCvTypeInfo;
class TValue;

/// How a local date-time is written: as UTC with "Z", with its offset from UTC, or as it is.
enum TCvTimeZoneFormat : std::uint8_t { tzUTC, tzOffset, tzNone };

std::string CvIntToXML(std::int64_t value);
/// "INF", "-INF" and "NaN" for what is no finite number.
std::string CvDoubleToXML(double value);
/// "true" or "false".
std::string CvBoolToXML(bool value);
std::string CvDateTimeToXML(TDateTime value, TCvTimeZoneFormat format = tzNone);
/// The text of a simple or nullable value, not yet escaped.
std::string CvValueToXML(const TValue& value);

/// These ignore white space around the value, and raise EConvertError when it is none or does not fit.
int CvXMLToInt(std::string_view text);
std::int64_t CvXMLToInt64(std::string_view text);
double CvXMLToDouble(std::string_view text);
bool CvXMLToBool(std::string_view text);
TDateTime CvXMLToDateTime(std::string_view text);
/// The reverse of `CvValueToXML`. A string keeps its white space.
TValue CvXMLToValue(std::string_view text, const TCvTypeInfo& type);

/// Escapes text for XML content and attribute values alike. What XML cannot hold, such as most control characters
/// and malformed UTF-8, becomes U+FFFD.
std::string CvStrToXML(std::string_view text);
/// Escapes text for use between the quotes of a JSON string, in a script too. Malformed UTF-8 becomes U+FFFD.
std::string CvStrToJSON(std::string_view text);

/// What JSON Schema calls a type.
struct TCvJSONType {
    /// "integer", "number", "string", "boolean", "array" or "object"; the schema name of a type that has a model of
    /// its own: an enumeration, a set, a record or a class.
    std::string Name;
    /// "int32", "int64", "float", "double", "date-time", "byte" for a stream, or empty.
    std::string Format;
};
TCvJSONType CvJSONType(const TCvTypeInfo& type);

}  // namespace corvane
