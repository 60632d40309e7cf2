#pragma once

// HTTP's classes of characters, and the statuses that the service answers with by itself.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/rtl/Text.h"

namespace corvane::httpapi {

constexpr bool IsControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

/// Which bytes have a property, for a class of bytes that is tested one byte at a time.
using TByteTable = std::array<bool, 256>;
template <class Predicate>
constexpr TByteTable ByteTable(Predicate has) {
    TByteTable table{};
    for (int c = 0; c < 256; ++c)
        table[c] = has(static_cast<char>(c));
    return table;
}

/// The bytes that header names and methods are made of.
inline constexpr TByteTable cTokenChars = ByteTable([](char c) {
    return IsLetter(c) || IsDigit(c) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
});

constexpr bool IsTokenChar(char c) {
    return cTokenChars[static_cast<unsigned char>(c)];
}

/// -1 for anything but a hexadecimal digit.
constexpr int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    return ToLower(c) >= 'a' && ToLower(c) <= 'f' ? ToLower(c) - 'a' + 10 : -1;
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
