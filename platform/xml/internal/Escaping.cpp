#include "platform/xml/internal/Escaping.h"

#include <array>

#include "platform/rtl/Text.h"

namespace corvane::detail {
namespace {

constexpr std::string_view cReplacement = "\uFFFD";

/// The bytes that need a closer look: the given ones, control characters and all beyond ASCII.
using TByteSet = std::array<bool, 256>;
constexpr TByteSet Suspects(std::string_view special) {
    TByteSet bytes{};
    for (size_t byte = 0; byte < bytes.size(); ++byte)
        bytes[byte] = byte < 0x20 || byte >= 0x80 || special.find(static_cast<char>(byte)) != std::string_view::npos;
    return bytes;
}

/// `escape` gives the text that stands for a character, or none when it may stay.
template <class Escape>
void AppendEscaped(std::string& output, std::string_view text, const TByteSet& suspects, Escape escape) {
    size_t copied = 0;
    for (size_t at = 0; at < text.size();) {
        if (!suspects[static_cast<unsigned char>(text[at])]) {
            ++at;
            continue;
        }
        std::string_view rest = text.substr(at);
        const auto character = TakeUTF8(rest);
        const size_t next = text.size() - rest.size();
        if (const std::string_view escaped = character ? escape(*character) : cReplacement; !escaped.empty()) {
            output.append(text.substr(copied, at - copied)).append(escaped);
            copied = next;
        }
        at = next;
    }
    output.append(text.substr(copied));
}

std::string_view EscapeForXML(char32_t character) {
    switch (character) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&apos;";
        case '\t': return "&#9;";
        case '\n': return "&#10;";
        case '\r': return "&#13;";
        default: return character < 0x20 || character == 0xFFFE || character == 0xFFFF ? cReplacement : "";
    }
}

}  // namespace

void AppendXMLContent(std::string& xml, std::string_view text) {
    static constexpr TByteSet cSuspects = Suspects("&<>");
    AppendEscaped(xml, text, cSuspects, [](char32_t c) { return c == '\t' || c == '\n' ? "" : EscapeForXML(c); });
}

void AppendXMLAttribute(std::string& xml, std::string_view text) {
    static constexpr TByteSet cSuspects = Suspects("&<>\"'");
    AppendEscaped(xml, text, cSuspects, EscapeForXML);
}

void AppendJSONText(std::string& json, std::string_view text) {
    static constexpr TByteSet cSuspects = Suspects("\"\\");
    char control[] = "\\u0000";
    AppendEscaped(json, text, cSuspects, [&](char32_t character) -> std::string_view {
        switch (character) {
            case '"': return "\\\"";
            case '\\': return "\\\\";
            case '\t': return "\\t";
            case '\n': return "\\n";
            case '\r': return "\\r";
            // Older script engines end a line at these two.
            case 0x2028: return "\\u2028";
            case 0x2029: return "\\u2029";
            default: break;
        }
        if (character >= 0x20)
            return {};
        control[4] = static_cast<char>('0' + character / 16);
        control[5] = "0123456789abcdef"[character % 16];
        return control;
    });
}

}  // namespace corvane::detail
