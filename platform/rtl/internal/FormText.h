#pragma once

// The syntax of a form, without its meaning.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::form {

/// How deep components, lists and nested objects may go.
inline constexpr size_t cMaxDepth = 64;

struct TAssignment;

struct TLiteral {
    enum class TKind : std::uint8_t {
        /// A number, a name, or a set in its brackets.
        Word,
        /// In single quotes, which are doubled inside; control characters stand outside them, as in 'a'#10'b'.
        Text,
        /// Literals in parentheses.
        List,
        /// Assignments between "item" and "end": a record or an object in a list.
        Item,
    };

    TKind Kind = TKind::Word;
    std::string Text;
    std::vector<TLiteral> Elements;
    std::vector<TAssignment> Assignments;

    bool operator==(const TLiteral&) const;
};

struct TAssignment {
    size_t Line;
    /// Property names with dots between them.
    std::string Path;
    TLiteral Value;

    bool operator==(const TAssignment&) const = default;
};

// Not defaulted: clang 16 crashes on defaulted comparisons that call each other.
inline bool TLiteral::operator==(const TLiteral& other) const {
    return Kind == other.Kind && Text == other.Text && Elements == other.Elements && Assignments == other.Assignments;
}

struct TBlock {
    size_t Line = 0;
    std::string Name;
    std::string ClassName;
    std::vector<TAssignment> Assignments;
    std::vector<TBlock> Children;
};

/// Raises EReadError.
TBlock Parse(std::string_view text);
std::string Print(const TBlock& block);

[[noreturn]] void RaiseReadError(size_t line, std::string_view message);

}  // namespace corvane::form
