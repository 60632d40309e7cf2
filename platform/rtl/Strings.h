#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Object.h"

namespace corvane {

/// A list of lines, some of which may have the form "name=value". Searching ignores case.
class TStringList : public TPersistent {
public:
    TStringList() = default;
    TStringList(std::initializer_list<std::string> lines) : Lines(lines) {}

    size_t Count() const { return Lines.size(); }
    bool IsEmpty() const { return Lines.empty(); }
    const std::string& operator[](size_t index) const { return Lines.at(index); }
    auto begin() const { return Lines.begin(); }
    auto end() const { return Lines.end(); }

    void Add(std::string line) { Lines.push_back(std::move(line)); }
    void Delete(size_t index);
    void Clear() { Lines.clear(); }
    /// -1 when there is no such line.
    int IndexOf(std::string_view line) const;
    int IndexOfName(std::string_view name) const;

    /// The value of the first line with that name; empty when there is none.
    std::string_view GetValue(std::string_view name) const;
    /// Replaces or adds the line with that name. An empty value removes it.
    void SetValue(std::string_view name, std::string_view value);

    /// The lines, each followed by CR LF.
    std::string GetText() const;
    /// Takes lines that end in LF or CR LF.
    void SetText(std::string_view text);

    void Assign(const TPersistent& source) override;

    std::vector<std::string> Lines;

    static void Describe(TCvTypeBuilder<TStringList, TPersistent>& type);
};

}  // namespace corvane
