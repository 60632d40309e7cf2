#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

/// Sections of "key=value" lines, in memory. Names ignore case, and the first of a name counts. Blank lines and lines
/// that begin with ";" or "#" are skipped, as is a byte order mark; keys and values are trimmed.
class TIniFile {
public:
    struct TEntry {
        std::string Key;
        /// Empty for a line without "=".
        std::string Value;
    };
    struct TSection {
        /// Empty for the lines before the first header.
        std::string Name;
        std::vector<TEntry> Entries;
    };

    TIniFile() = default;
    /// Raises EConvertError, with the line number, for a section header without its closing bracket.
    explicit TIniFile(std::string_view text);

    const std::vector<TSection>& GetSections() const { return FSections; }
    const TSection* FindSection(std::string_view name) const;

    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback = {}) const;
    /// These two raise EConvertError for a value of another kind. Booleans are 1, 0, true, false, yes or no.
    int ReadInteger(std::string_view section, std::string_view key, int fallback) const;
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

    /// Raises EInvalidArgument for a name or value that would not read back, such as one with a line break.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    /// Whether there was such a section.
    bool EraseSection(std::string_view name);
    std::string GetText() const;

private:
    std::vector<TSection> FSections;
};

}  // namespace corvane
