/*
 * Parses INI text into a list of sections with their entries, answers lookups from that list and
 * turns it back into text. Lookups and writes go through FindByName, which takes the first match,
 * so a later duplicate is kept and written out but not read while the first one stands.
 * WriteString accepts only what the constructor would read back unchanged, which keeps GetText and
 * the constructor in step. Comments and blank lines are not stored, so GetText does not return
 * them.
 */
#include "platform/rtl/IniFile.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

/// Null when no item has that name.
template <class Items, class Item>
auto* FindByName(Items& items, std::string Item::*field, std::string_view name) {
    const auto found = std::ranges::find_if(items, [&](const Item& item) { return CvSameText(item.*field, name); });
    return found == items.end() ? nullptr : &*found;
}

// Parsing goes line by line and trims, so outer blanks would be lost and a line break would split
// the text. Empty text passes.
bool ReadsBack(std::string_view text) {
    return CvTrim(text) == text && text.find_first_of("\r\n") == std::string_view::npos;
}

// An empty key fails, for the search then finds nothing at position 0. A leading ";", "#" or "["
// would make the line a comment or a header, and \xEF may begin a byte order mark, which is cut
// off at the start of the text.
bool IsKey(std::string_view key) {
    return ReadsBack(key) && key.find_first_not_of(";#[\xEF") == 0 && !Contains(key, "=");
}

[[noreturn]] void RaiseBadValue(std::string_view section, std::string_view key, std::string_view value,
                                std::string_view kind) {
    throw EConvertError(
        fmt::format("The value {} of {} in [{}] is not {}!", Quoted(value), Quoted(key), section, kind));
}

}  // namespace

TIniFile::TIniFile(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    size_t number = 0;
    for (std::string_view line : CvTokenize(text, '\n')) {
        ++number;
        line = CvTrim(line);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // The last bracket closes the header: "[a]b] c" names the section "a]b", and the rest
            // is ignored.
            const size_t end = line.rfind(']');
            if (end == std::string_view::npos)
                throw EConvertError(fmt::format("The section header in line {} has no closing bracket!", number));
            FSections.push_back({std::string(CvTrim(line.substr(1, end - 1)))});
            continue;
        }
        if (FSections.empty())
            FSections.emplace_back();
        const TCut entry = Cut(line, "=");
        FSections.back().Entries.push_back({std::string(CvTrim(entry.Before)), std::string(CvTrim(entry.After))});
    }
}

const TIniFile::TSection* TIniFile::FindSection(std::string_view name) const {
    return FindByName(FSections, &TSection::Name, name);
}

// The view points into the stored value, so use it before the next write or erase.
std::optional<std::string_view> TIniFile::Find(std::string_view section, std::string_view key) const {
    const TSection* found = FindSection(section);
    const TEntry* entry = found ? FindByName(found->Entries, &TEntry::Key, key) : nullptr;
    return entry ? std::optional<std::string_view>(entry->Value) : std::nullopt;
}

std::string TIniFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const {
    return std::string(Find(section, key).value_or(fallback));
}

int TIniFile::ReadInteger(std::string_view section, std::string_view key, int fallback) const {
    const auto value = Find(section, key);
    if (!value)
        return fallback;
    if (const auto number = TryStrToInt(*value))
        return *number;
    RaiseBadValue(section, key, *value, "an integer");
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    constexpr std::pair<std::string_view, bool> cWords[] = {{"1", true},  {"true", true},   {"yes", true},
                                                            {"0", false}, {"false", false}, {"no", false}};
    const auto value = Find(section, key);
    if (!value)
        return fallback;
    for (const auto& [word, meaning] : cWords)
        if (CvSameText(word, *value))
            return meaning;
    // A value that is present but empty ends here too; the fallback covers only a missing key.
    RaiseBadValue(section, key, *value, "a Boolean");
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    // Checked before anything changes, so a refused setting leaves the sections as they were.
    if (!ReadsBack(section) || !IsKey(key) || !ReadsBack(value))
        throw EInvalidArgument(
            fmt::format("The setting {} of {} cannot be stored in an INI file!", Quoted(key), Quoted(section)));
    TSection* target = FindByName(FSections, &TSection::Name, section);
    // A new unnamed section goes to the front, where its entries need no header.
    if (!target)
        target = &*FSections.insert(section.empty() ? FSections.begin() : FSections.end(), {std::string(section)});
    if (TEntry* entry = FindByName(target->Entries, &TEntry::Key, key))
        entry->Value = value;
    else
        target->Entries.push_back({std::string(key), std::string(value)});
}

bool TIniFile::EraseSection(std::string_view name) {
    // Erases every section of that name, or a later duplicate would take the place of the first.
    return std::erase_if(FSections, [&](const TSection& section) { return CvSameText(section.Name, name); }) > 0;
}

std::string TIniFile::GetText() const {
    std::string text;
    for (const TSection& section : FSections) {
        // Only an unnamed section with no text before it goes without a header; further down it is
        // written as "[]".
        if (!section.Name.empty() || !text.empty())
            text += Concat(text.empty() ? "[" : "\n[", section.Name, "]\n");
        for (const TEntry& entry : section.Entries)
            text += Concat(entry.Key, "=", entry.Value, "\n");
    }
    return text;
}

}  // namespace corvane
