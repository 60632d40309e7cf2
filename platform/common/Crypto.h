#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

/// In lower-case hexadecimal digits.
std::string MD5Hash(std::string_view bytes);

enum TCvHashEncoding : std::uint8_t { heBase64, heHex };

/// The SHA-1 digest.
std::string CvHashString(std::string_view bytes, TCvHashEncoding encoding);

/// Bytes from the system's secure source.
std::string CvRandomBytes(size_t count);

/// Compares in a time that depends on the lengths alone.
bool CvSameSecret(std::string_view a, std::string_view b);

}  // namespace corvane
