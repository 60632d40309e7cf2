#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Exception.h"

namespace corvane {

/// A 128-bit identifier, with its bytes in the order in which they are written.
struct TGUID {
    std::array<std::uint8_t, 16> Bytes{};

    friend constexpr auto operator<=>(const TGUID&, const TGUID&) = default;
};

/// Reads "{0000000C-0000-0000-C000-000000000046}". A malformed text does not compile.
consteval TGUID StringToGUID(std::string_view text) {
    constexpr std::string_view cPattern = "{########-####-####-####-############}";
    constexpr std::string_view cDigits = "0123456789ABCDEF";
    if (text.size() != cPattern.size())
        throw EConvertError("A GUID has 38 characters!");
    TGUID guid;
    for (size_t i = 0, count = 0; i < text.size(); ++i) {
        const size_t digit = cDigits.find(text[i]);
        if (cPattern[i] == '#' && digit != std::string_view::npos) {
            std::uint8_t& byte = guid.Bytes[count++ / 2];
            byte = static_cast<std::uint8_t>(byte * 16U + digit);
        } else if (cPattern[i] != text[i]) {
            throw EConvertError("This is not a GUID!");
        }
    }
    return guid;
}

/// In braces and upper case.
std::string GUIDToString(const TGUID& guid);

}  // namespace corvane
