#pragma once

// Operations on UTF-8 text. None depends on the locale; "ignoring case" means the letters of ASCII.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool IsLetter(char c) {
    return IsUpper(c) || IsLower(c);
}
constexpr char ToLower(char c) {
    return IsUpper(c) ? static_cast<char>(c + ('a' - 'A')) : c;
}
constexpr char ToUpper(char c) {
    return IsLower(c) ? static_cast<char>(c - ('a' - 'A')) : c;
}

std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);

/// Compares ignoring case.
constexpr bool CvSameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ToLower(a[i]) != ToLower(b[i]))
            return false;
    return true;
}

/// These four ignore case.
constexpr bool StartsText(std::string_view text, std::string_view prefix) {
    return CvSameText(text.substr(0, prefix.size()), prefix);
}
constexpr bool EndsText(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && CvSameText(text.substr(text.size() - suffix.size()), suffix);
}
size_t FindText(std::string_view text, std::string_view part, size_t from = 0);
inline bool ContainsText(std::string_view text, std::string_view part) {
    return FindText(text, part) != std::string_view::npos;
}

constexpr bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

/// Without the spaces and control characters at both ends.
std::string_view CvTrim(std::string_view text);

/// A text cut at the first occurrence of a separator. Without one, all of the text is `Before`.
struct TCut {
    std::string_view Before;
    std::string_view After;
    bool Found;
};
constexpr TCut Cut(std::string_view text, std::string_view separator) {
    const size_t at = text.find(separator);
    if (at == std::string_view::npos)
        return {text, {}, false};
    return {text.substr(0, at), text.substr(at + separator.size()), true};
}

/// The pieces between the separators, empty ones included; none for an empty text. They point into `text`.
std::vector<std::string_view> CvTokenize(std::string_view text, char separator);
std::string Join(std::span<const std::string> pieces, std::string_view separator);
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

/// The pieces, one after the other, in one allocation.
template <class... Pieces>
std::string Concat(const Pieces&... pieces) {
    std::string text;
    text.reserve((std::string_view(pieces).size() + ...));
    (text.append(pieces), ...);
    return text;
}

/// The whole text as a number with an optional sign; nothing when it is no such number or does not fit.
/// For the standard integer types.
template <class Integer = int>
std::optional<Integer> TryStrToInt(std::string_view text, int base = 10);
/// The whole text as plain decimal digits, with no sign; nothing for any other text, or for a value beyond the type.
/// Quicker than TryStrToInt, for numbers that a protocol writes that way.
template <class Integer>
std::optional<Integer> DecimalValue(std::string_view digits) {
    Integer value{};
    const char* const end = digits.data() + digits.size();
    if (digits.empty() || !IsDigit(digits.front()) ||
        std::from_chars(digits.data(), end, value) != std::from_chars_result{end, {}})
        return std::nullopt;
    return value;
}
std::optional<double> TryStrToFloat(std::string_view text);
/// These two raise EConvertError instead.
int StrToInt(std::string_view text);
double CvStrToFloat(std::string_view text);
/// The shortest text that reads back as the same number.
std::string FloatToStr(double value);

/// The text in double quotes for an error message, cut short when it is long.
std::string Quoted(std::string_view text);

inline constexpr char32_t cReplacementCharacter = 0xFFFD;
/// Takes one character off the front of a text that is not empty. For a malformed sequence it takes one byte and
/// returns nothing.
std::optional<char32_t> TakeUTF8(std::string_view& text);
void AppendUTF8(std::string& text, char32_t character);

inline std::span<const std::byte> AsBytes(std::string_view text) {
    return std::as_bytes(std::span(text));
}
inline std::string_view AsText(std::span<const std::byte> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

/// For unordered containers keyed by std::string that are searched with a std::string_view.
struct TStringHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>()(text); }
};

/// For containers whose keys ignore case.
struct TTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept;
};
struct TTextEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept { return CvSameText(a, b); }
};
struct TTextLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
};

}  // namespace corvane
