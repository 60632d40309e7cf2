#pragma once

#include <string>
#include <string_view>

namespace corvane::detail {

void AppendXMLContent(std::string& xml, std::string_view text);
/// Also escapes quotes, and the white space that a parser would turn into spaces.
void AppendXMLAttribute(std::string& xml, std::string_view text);
void AppendJSONText(std::string& json, std::string_view text);

inline void AppendJSONString(std::string& json, std::string_view text) {
    json += '"';
    AppendJSONText(json, text);
    json += '"';
}

constexpr bool IsXMLSpace(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace corvane::detail
