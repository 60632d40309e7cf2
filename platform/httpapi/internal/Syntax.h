#pragma once

// HTTP's classes of characters, and the statuses that the service answers with by itself.

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/rtl/Text.h"

namespace corvane::httpapi {

constexpr bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

/// The bytes that header names and methods are made of, as a table, since they are tested one at a time.
inline constexpr auto cTokenChars = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = IsLetter(static_cast<char>(c)) || IsDigit(static_cast<char>(c)) ||
                   std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    return table;
}();

constexpr bool IsTokenChar(char c) {
    return cTokenChars[static_cast<unsigned char>(c)];
}

/// -1 for anything but a hexadecimal digit.
constexpr int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    return ToLower(c) >= 'a' && ToLower(c) <= 'f' ? ToLower(c) - 'a' + 10 : -1;
}

/// The value of a string of decimal digits: nothing for any other text, or for a value beyond the type.
template <class Number>
std::optional<Number> DecimalValue(std::string_view digits) {
    Number value{};
    const char* const end = digits.data() + digits.size();
    if (digits.empty() || !IsDigit(digits.front()) ||
        std::from_chars(digits.data(), end, value) != std::from_chars_result{end, {}})
        return std::nullopt;
    return value;
}

struct TStatus {
    std::uint16_t Code = 0;
    std::string_view Reason;
};

inline constexpr TStatus cBadRequest{400, "Bad Request"};
inline constexpr TStatus cNotFound{404, "Not Found"};
inline constexpr TStatus cRequestTimeout{408, "Request Timeout"};
inline constexpr TStatus cBodyTooLarge{413, "Content Too Large"};
inline constexpr TStatus cExpectationFailed{417, "Expectation Failed"};
inline constexpr TStatus cHeadersTooLarge{431, "Request Header Fields Too Large"};
inline constexpr TStatus cNotImplemented{501, "Not Implemented"};
inline constexpr TStatus cUnavailable{503, "Service Unavailable"};
inline constexpr TStatus cVersionNotSupported{505, "HTTP Version Not Supported"};

}  // namespace corvane::httpapi
