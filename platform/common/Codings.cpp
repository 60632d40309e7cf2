#include "platform/common/Codings.h"

#include <fmt/core.h>

#include <array>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr std::string_view cBase64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view cHexDigits = "0123456789abcdef";

/// The value of each character as a digit; -1 for those that are none.
constexpr std::array<std::int8_t, 256> ValuesOf(std::string_view digits) {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (size_t i = 0; i < digits.size(); ++i)
        values[static_cast<unsigned char>(digits[i])] = static_cast<std::int8_t>(i);
    return values;
}

int Base64Value(char c) {
    static constexpr auto cValues = ValuesOf(cBase64Digits);
    return cValues[static_cast<unsigned char>(c)];
}

int HexValue(char c) {
    static constexpr auto cValues = ValuesOf(cHexDigits);
    return cValues[static_cast<unsigned char>(ToLower(c))];
}

/// The byte that the first two characters stand for; -1 when they are not two hexadecimal digits.
int HexByte(std::string_view text) {
    if (text.size() < 2 || HexValue(text[0]) < 0 || HexValue(text[1]) < 0)
        return -1;
    return HexValue(text[0]) * 16 + HexValue(text[1]);
}

void AppendPercentEncoded(std::string& text, char c) {
    const auto byte = static_cast<unsigned char>(c);
    text += {'%', ToUpper(cHexDigits[byte >> 4]), ToUpper(cHexDigits[byte & 15])};
}

bool IsAnyOf(char c, std::string_view characters) {
    return characters.find(c) != std::string_view::npos;
}

}  // namespace

std::string CvBase64Encode(std::string_view bytes) {
    std::string text((bytes.size() + 2) / 3 * 4, '=');
    char* out = text.data();
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : bytes) {
        bits = bits << 8 | static_cast<unsigned char>(c);
        for (count += 8; count >= 6; count -= 6)
            *out++ = cBase64Digits[bits >> (count - 6) & 63];
    }
    if (count > 0)
        *out = cBase64Digits[bits << (6 - count) & 63];
    return text;
}

std::string CvBase64Decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t bits = 0;
    int count = 0;
    int padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (const int value = Base64Value(text[i]); value >= 0 && padding == 0) {
            bits = bits << 6 | static_cast<std::uint32_t>(value);
            count += 6;
            if (count >= 8) {
                count -= 8;
                bytes += static_cast<char>(bits >> count);
            }
        } else if (text[i] == '=' && count != 6 && padding < count / 2) {
            ++padding;
        } else if (!IsAnyOf(text[i], " \t\r\n")) {
            throw EConvertError(fmt::format("Invalid Base64 character at offset {}!", i));
        }
    }
    if (count == 6)
        throw EConvertError(fmt::format("The Base64 text ends in the middle of a byte at offset {}!", text.size()));
    return bytes;
}

std::string CvHexEncode(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes)
        text += {cHexDigits[byte >> 4], cHexDigits[byte & 15]};
    return text;
}

std::string CvHexDecode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int byte = HexByte(text.substr(i));
        if (byte < 0)
            throw EConvertError(fmt::format("Two hexadecimal digits are expected at offset {}!", i));
        bytes += static_cast<char>(byte);
    }
    return bytes;
}

std::string TURLEncoding::Encode(std::string_view text, std::string_view reserved) {
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte >= 0x7F || IsAnyOf(c, "%\"<>\\^`{|}") || IsAnyOf(c, reserved))
            AppendPercentEncoded(encoded, c);
        else
            encoded += c;
    }
    return encoded;
}

std::string TURLEncoding::Decode(std::string_view text, bool plusAsSpace) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (const int byte = text[i] == '%' ? HexByte(text.substr(i + 1)) : -1; byte >= 0) {
            decoded += static_cast<char>(byte);
            i += 2;
        } else {
            decoded += text[i] == '+' && plusAsSpace ? ' ' : text[i];
        }
    }
    return decoded;
}

std::string HTTPEncode(std::string_view text) {
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        if (IsLetter(c) || IsDigit(c) || IsAnyOf(c, "*@._-$!'()"))
            encoded += c;
        else if (c == ' ')
            encoded += '+';
        else
            AppendPercentEncoded(encoded, c);
    }
    return encoded;
}

std::string HTMLEncode(std::string_view text) {
    constexpr std::string_view cSpecial = "&<>\"'";
    constexpr std::string_view cEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"};
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        if (const size_t index = cSpecial.find(c); index != std::string_view::npos)
            encoded += cEntities[index];
        else
            encoded += c;
    }
    return encoded;
}

std::string_view CvStripLiterals(std::string_view text) {
    const bool quoted = text.size() >= 2 && text.front() == text.back() && IsAnyOf(text.front(), "\"'");
    return quoted ? text.substr(1, text.size() - 2) : text;
}

std::string CvCharCase(std::string_view text, TCvCharCase mode, std::string_view separator) {
    std::string joined;
    while (!text.empty()) {
        const TCut cut = separator.empty() ? TCut{text, {}, false} : Cut(text, separator);
        if (!cut.Before.empty()) {
            joined += joined.empty() && mode == ccCamelCase ? ToLower(cut.Before[0]) : ToUpper(cut.Before[0]);
            joined += cut.Before.substr(1);
        }
        text = cut.After;
    }
    return joined;
}

}  // namespace corvane
