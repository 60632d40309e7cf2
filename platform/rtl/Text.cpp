/*
 * Searches, splits, converts and decodes text byte by byte, keeping no state between calls. Number
 * parsing runs through ParseWhole, and the raising variants only add an exception to the optional
 * result. Searching, hashing and ordering without case fold letters with the same ASCII functions
 * as CvSameText, so they agree on which texts are equal. Trimming and tokenizing return views,
 * which last no longer than the caller's text.
 */
#include "platform/rtl/Text.h"

#include <algorithm>
#include <charconv>

#include "platform/rtl/Exception.h"

namespace corvane {
namespace {

// std::from_chars knows only the minus sign.
std::string_view WithoutPlus(std::string_view text) {
    // "+-5" keeps its plus, so that from_chars rejects it instead of reading -5.
    return text.starts_with('+') && !text.starts_with("+-") ? text.substr(1) : text;
}

// Base is one int for integers and empty for double, whose from_chars overload takes no base.
template <class Number, class... Base>
std::optional<Number> ParseWhole(std::string_view text, Base... base) {
    text = WithoutPlus(text);
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base...);
    // from_chars stops quietly at the first foreign character, so "12x" is caught only by the end
    // check. An empty text, or 300 for a std::uint8_t, is caught by the error code.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::string LowerCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = ToLower(c);
    return result;
}

std::string UpperCase(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = ToUpper(c);
    return result;
}

size_t FindText(std::string_view text, std::string_view part, size_t from) {
    // The sizes are compared first because the unsigned subtraction would wrap for a part longer
    // than the text.
    if (part.size() > text.size() || from > text.size() - part.size())
        return std::string_view::npos;
    if (part.empty())
        return from;
    // The first letter is searched for plainly in each of its cases, and only there is the rest compared.
    const char lower = ToLower(part.front());
    const char upper = ToUpper(part.front());
    const std::string_view rest = part.substr(1);
    const size_t last = text.size() - part.size();
    size_t nextLower = text.find(lower, from);
    // A first character without case, such as a digit, needs only one search.
    size_t nextUpper = lower == upper ? std::string_view::npos : text.find(upper, from);
    // Visits the candidates of both cases in ascending order. npos is the largest size_t, so an
    // exhausted search loses to the other, and the loop ends when both are exhausted. For "ab" in
    // "aXAb" the candidates are 0, which fails, and 2, which matches.
    for (size_t at = std::min(nextLower, nextUpper); at <= last; at = std::min(nextLower, nextUpper)) {
        if (CvSameText(text.substr(at + 1, rest.size()), rest))
            return at;
        if (at == nextLower)
            nextLower = text.find(lower, at + 1);
        else
            nextUpper = text.find(upper, at + 1);
    }
    return std::string_view::npos;
}

std::string_view CvTrim(std::string_view text) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and would
    // be trimmed as blanks.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> CvTokenize(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    // The cut that finds no separator still yields the last piece: "a,,b" gives "a", "" and "b",
    // and "a," gives "a" and "".
    for (TCut cut{{}, text, !text.empty()}; cut.Found;) {
        cut = Cut(cut.After, {&separator, 1});
        pieces.push_back(cut.Before);
    }
    return pieces;
}

std::string Join(std::span<const std::string> pieces, std::string_view separator) {
    std::string text;
    for (const std::string& piece : pieces) {
        // Compares addresses, not contents, so an empty first piece is still followed by a
        // separator.
        if (&piece != pieces.data())
            text += separator;
        text += piece;
    }
    return text;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` would be found at position 0 each time, and the loop would never advance.
    CvAssert(!from.empty());
    std::string result;
    // Goes on behind each match, so inserted text is not searched again: "aaa" with "aa" replaced
    // by "a" gives "aa".
    for (TCut cut = Cut(text, from);; cut = Cut(cut.After, from)) {
        result += cut.Before;
        if (!cut.Found)
            return result;
        result += to;
    }
}

template <class Integer>
std::optional<Integer> TryStrToInt(std::string_view text, int base) {
    return ParseWhole<Integer>(text, base);
}

// The template's body is visible only here, so another integer type needs its own line or fails to
// link.
template std::optional<std::uint8_t> TryStrToInt(std::string_view, int);
template std::optional<std::uint16_t> TryStrToInt(std::string_view, int);
template std::optional<std::int32_t> TryStrToInt(std::string_view, int);
template std::optional<std::uint32_t> TryStrToInt(std::string_view, int);
template std::optional<std::int64_t> TryStrToInt(std::string_view, int);
template std::optional<std::uint64_t> TryStrToInt(std::string_view, int);

std::optional<double> TryStrToFloat(std::string_view text) {
    return ParseWhole<double>(text);
}

int StrToInt(std::string_view text) {
    if (const auto value = TryStrToInt(text))
        return *value;
    throw EConvertError(Quoted(text) + " is not a valid integer value!");
}

double CvStrToFloat(std::string_view text) {
    if (const auto value = TryStrToFloat(text))
        return *value;
    throw EConvertError(Quoted(text) + " is not a valid floating point value!");
}

std::string FloatToStr(double value) {
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room.
    char text[32];
    return {text, std::to_chars(text, std::end(text), value).ptr};
}

std::string Quoted(std::string_view text) {
    constexpr size_t cLimit = 80;
    if (text.size() <= cLimit)
        return Concat("\"", text, "\"");
    size_t end = cLimit;
    // Steps back over continuation bytes so that no character is split: one that occupies bytes 79
    // to 81 is dropped whole.
    while (end > 0 && (text[end] & 0xC0) == 0x80)
        --end;
    return Concat("\"", text.substr(0, end), "...\"");
}

std::optional<char32_t> TakeUTF8(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text.front());
    // Only the lead byte is taken until the whole sequence has proved valid, so a failure lets the
    // caller resume at the next byte.
    text.remove_prefix(1);
    if (lead < 0x80)
        return lead;

    const size_t trailing = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    if (lead < 0xC0 || lead > 0xF4 || text.size() < trailing)
        return std::nullopt;
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three trailing
    // bytes. E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
    char32_t character = lead & (0x3F >> trailing);
    for (const char c : text.substr(0, trailing)) {
        if ((c & 0xC0) != 0x80)
            return std::nullopt;
        character = character << 6 | (c & 0x3F);
    }
    // The smallest character for each length. C0 80 would decode to 0, which fits in one byte, so
    // it is refused as overlong.
    constexpr char32_t cShortest[] = {0, 0x80, 0x800, 0x10000};
    if (character < cShortest[trailing] || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF))
        return std::nullopt;
    text.remove_prefix(trailing);
    return character;
}

void AppendUTF8(std::string& text, char32_t character) {
    const int trailing = character < 0x80 ? 0 : character < 0x800 ? 1 : character < 0x10000 ? 2 : 3;
    constexpr char32_t cLead[] = {0, 0xC0, 0xE0, 0xF0};
    // The reverse of TakeUTF8: 0x20AC has two trailing bytes, so its top bits, 2, join 0xE0 to
    // make E2.
    text += static_cast<char>(cLead[trailing] | character >> 6 * trailing);
    for (int i = trailing - 1; i >= 0; --i)
        text += static_cast<char>(0x80 | (character >> 6 * i & 0x3F));
}

size_t TTextHash::operator()(std::string_view text) const noexcept {
    size_t hash = 0xCBF29CE484222325;  // FNV-1a
    // Folds before hashing, since keys that TTextEqual holds equal must have equal hashes.
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(ToLower(c))) * 0x100000001B3;
    return hash;
}

bool TTextLess::operator()(std::string_view a, std::string_view b) const noexcept {
    // Folding to lower case puts characters between 'Z' and 'a', such as '_', before the letters.
    return std::ranges::lexicographical_compare(a, b, {}, ToLower, ToLower);
}

}  // namespace corvane
