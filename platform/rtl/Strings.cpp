/*
 * Searches and edits a list of lines held in a vector, reading lines that contain "=" as a name
 * and a value. Lookups scan from the front, so the first match counts; SetValue finds its line in
 * the same way as GetValue.
 */
#include "platform/rtl/Strings.h"

#include <algorithm>

#include "platform/rtl/Text.h"

namespace corvane {
namespace {

template <class Predicate>
int IndexWhere(const std::vector<std::string>& lines, Predicate matches) {
    const auto found = std::ranges::find_if(lines, matches);
    return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

}  // namespace

void TStringList::Delete(size_t index) {
    CvAssert(index < Lines.size(), "The list has no such line!");
    Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(index));
}

int TStringList::IndexOf(std::string_view line) const {
    return IndexWhere(Lines, [&](std::string_view candidate) { return CvSameText(candidate, line); });
}

int TStringList::IndexOfName(std::string_view name) const {
    return IndexWhere(Lines, [&](std::string_view line) {
        const TCut pair = Cut(line, "=");
        return pair.Found && CvSameText(pair.Before, name);
    });
}

std::string_view TStringList::GetValue(std::string_view name) const {
    const int index = IndexOfName(name);
    // The view points into the stored line and lasts only until that changes.
    return index < 0 ? std::string_view() : Cut(Lines[index], "=").After;
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
    const int index = IndexOfName(name);
    // Only the first line of that name goes: from "A=1" and "A=2", removing "a" leaves "A=2",
    // which GetValue then finds.
    if (index >= 0 && value.empty())
        Delete(index);
    else if (index >= 0)
        Lines[index] = Concat(name, "=", value);
    else if (!value.empty())
        Add(Concat(name, "=", value));
}

std::string TStringList::GetText() const {
    return Lines.empty() ? std::string() : Join(Lines, "\r\n") + "\r\n";
}

void TStringList::SetText(std::string_view text) {
    // Gathered aside, since text may point into the present lines. "a\r\n\nb" gives "a", "" and
    // "b"; a line end at the very end adds no empty line.
    std::vector<std::string> lines;
    while (!text.empty()) {
        const TCut line = Cut(text, "\n");
        lines.emplace_back(line.Before.substr(0, line.Before.size() - (line.Before.ends_with('\r') ? 1 : 0)));
        text = line.After;
    }
    Lines = std::move(lines);
}

void TStringList::Assign(const TPersistent& source) {
    if (const auto* list = dynamic_cast<const TStringList*>(&source))
        Lines = list->Lines;
    else
        TPersistent::Assign(source);
}

}  // namespace corvane
