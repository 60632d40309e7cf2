#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

std::string CvBase64Encode(std::string_view bytes);
/// Skips white space, and accepts missing padding. Raises EConvertError, with the offset, for anything else.
std::string CvBase64Decode(std::string_view text);

/// In lower case.
std::string CvHexEncode(std::string_view bytes);
/// Raises EConvertError.
std::string CvHexDecode(std::string_view text);

struct TURLEncoding {
    /// Percent-encodes "%", the space, control characters, bytes beyond ASCII, what a URL may never hold, and the
    /// characters of `reserved`.
    static std::string Encode(std::string_view text, std::string_view reserved);
    /// A "%" without two hexadecimal digits stays as it is.
    static std::string Decode(std::string_view text, bool plusAsSpace = true);
};

/// Encodes a form value: "+" for the space, and percent-encoding for all but letters, digits and *@._-$!'()
std::string HTTPEncode(std::string_view text);
/// Escapes & < > " and ' for HTML text and attribute values.
std::string HTMLEncode(std::string_view text);

/// The text without one pair of single or double quotes around it.
std::string_view CvStripLiterals(std::string_view text);

enum TCvCharCase : std::uint8_t { ccCapitalize = 6, ccCamelCase = 7 };

/// Joins the words between the separators, each with its first letter in upper case; in camel case the very first
/// letter is in lower case instead. All other letters stay as they are.
std::string CvCharCase(std::string_view text, TCvCharCase mode, std::string_view separator = " ");

}  // namespace corvane
