#pragma once

#include <cstdint>
#include <string_view>

namespace corvane {

/// `sfOther` stands for every format that has no serializer.
enum TCvDataSerializationFormatType : std::uint8_t { sfJSON, sfXML, sfFormURLEncoded, sfOther };
using TCvSerializeFormat = TCvDataSerializationFormatType;

/// The names of the formats, which are the subtypes of their MIME types.
inline constexpr std::string_view CvDataSerializationFormatType[] = {"JSON", "XML", "X-WWW-FORM-URLENCODED", "OTHER"};

/// By name, ignoring case. No name means JSON, and an unknown one `sfOther`.
TCvDataSerializationFormatType GetDataSerializationFormat(std::string_view name);

/// How deep a document or a value may nest, whether it is read or written.
inline constexpr int cMaxNestingDepth = 200;

inline constexpr std::string_view cXMLSchemaNamespace = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view cXMLSchemaInstanceNamespace = "http://www.w3.org/2001/XMLSchema-instance";

}  // namespace corvane
