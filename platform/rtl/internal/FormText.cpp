/*
 * Turns the text of a form into a tree of blocks, assignments and literals, and prints such a tree
 * as text. TParser descends recursively, with one method for each construct, and consumes FRest
 * from the front while FLine follows for the error messages. The first mistake raises EReadError,
 * so no partial tree is returned. TPrinter walks the tree the same way and appends to Output. Only
 * syntax is checked: whether a class or property exists plays no part here.
 */
#include "platform/rtl/internal/FormText.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/rtl/FormStreaming.h"
#include "platform/rtl/Text.h"

namespace corvane::form {
namespace {

using enum TLiteral::TKind;

bool IsNameCharacter(char c) {
    return IsLetter(c) || IsDigit(c) || c == '_' || c == '.';
}

// The additional characters let a number such as -1.5e+3 or a time such as 12:30 pass as one word.
bool IsWordCharacter(char c) {
    return IsNameCharacter(c) || c == '+' || c == '-' || c == ':';
}

// The cast matters where char is signed: the bytes of non-ASCII UTF-8 characters would be negative
// there and count as control characters.
bool IsControl(char c) {
    return static_cast<unsigned char>(c) < ' ';
}

class TParser {
public:
    // A UTF-8 byte order mark takes three bytes and is skipped.
    explicit TParser(std::string_view text) : FRest(text.substr(text.starts_with("\xEF\xBB\xBF") ? 3 : 0)) {}

    TBlock ReadForm() {
        Expect(SkipKeyword("object"), "\"object\"");
        TBlock root = ReadBlock(0);
        SkipSpace();
        Expect(FRest.empty(), "The end of the text");
        return root;
    }

private:
    TBlock ReadBlock(size_t depth) {
        CheckDepth(depth);
        TBlock block{.Line = FLine};
        block.ClassName = ReadName("A class name");
        // The first name is the class unless a colon follows. In "object Button: TButton",
        // "Button" is read as the class, then moves to Name as "TButton" takes its place.
        if (Skip(':'))
            block.Name = std::exchange(block.ClassName, ReadName("A class name"));
        // Assignments and children may alternate in the text, but are stored apart. At the end of
        // the text neither keyword is found, and ReadAssignment raises for the missing name, which
        // ends the loop.
        while (!SkipKeyword("end")) {
            if (SkipKeyword("object"))
                block.Children.push_back(ReadBlock(depth + 1));
            else
                block.Assignments.push_back(ReadAssignment(depth));
        }
        return block;
    }

    TAssignment ReadAssignment(size_t depth) {
        std::string path = ReadName("A property or \"end\"");
        // Taken before "=" and the value, which may stand on later lines.
        const size_t line = FLine;
        // Each dot counts as a level: "Font.Color" in a block at depth 64 is refused, although
        // "Caption" is accepted there.
        CheckDepth(depth + static_cast<size_t>(std::ranges::count(path, '.')));
        Expect(Skip('='), "\"=\"");
        return {line, std::move(path), ReadLiteral(depth)};
    }

    TLiteral ReadLiteral(size_t depth) {
        CheckDepth(depth);
        if (Skip('('))
            return ReadList(depth + 1);
        // The calls of Skip have already passed the white space, so FRest starts with the value
        // itself.
        if (FRest.starts_with('\'') || FRest.starts_with('#'))
            return {Text, ReadText()};
        if (Skip('['))
            return {Word, ReadSet()};
        const std::string_view word = TakeWhile(IsWordCharacter);
        Expect(!word.empty(), "A value");
        return {Word, std::string(word)};
    }

    TLiteral ReadList(size_t depth) {
        TLiteral list{List};
        // Elements have no separator but white space. An item adds no depth of its own, since the
        // list around it has already added one.
        while (!Skip(')'))
            list.Elements.push_back(SkipKeyword("item") ? ReadItem(depth) : ReadLiteral(depth));
        return list;
    }

    TLiteral ReadItem(size_t depth) {
        TLiteral item{Item};
        while (!SkipKeyword("end"))
            item.Assignments.push_back(ReadAssignment(depth));
        return item;
    }

    // Gives the set a uniform spelling: "[ a, b ]" becomes "[a,b]". A comma must precede each name
    // but the first, and one before "]" raises because a name has to follow it.
    std::string ReadSet() {
        std::vector<std::string> names;
        while (!Skip(']')) {
            Expect(names.empty() || Skip(','), "\",\" or \"]\"");
            names.push_back(ReadName("A name"));
        }
        return Concat("[", Join(names, ","), "]");
    }

    std::string ReadText() {
        std::string text;
        for (;;) {
            if (Take('#')) {
                const auto code = TryStrToInt(TakeWhile(IsDigit));
                // Refuses missing digits, numbers that do not convert, and the surrogates, which
                // UTF-8 cannot encode. It must come before the code is dereferenced.
                Expect(code && *code <= 0x10FFFF && (*code < 0xD800 || *code > 0xDFFF), "A character code");
                AppendUTF8(text, static_cast<char32_t>(*code));
            } else if (Take('\'')) {
                // Text cannot run over a line end, so no line break escapes the count in
                // SkipSpace.
                text += TakeWhile([](char c) { return c != '\'' && c != '\n'; });
                Expect(Take('\''), "A closing quote");
                // A quote right after the closing one stands for a quote in the text, and the next
                // round takes it as an opening one. 'a''b' thus gives a, then the quote, then b.
                if (FRest.starts_with('\''))
                    text += '\'';
            } else {
                return text;
            }
        }
    }

    std::string ReadName(std::string_view what) {
        SkipSpace();
        const std::string_view name = TakeWhile(IsNameCharacter);
        Expect(!name.empty(), what);
        return std::string(name);
    }

    /// A keyword that is followed by "=" is the name of a property.
    bool SkipKeyword(std::string_view keyword) {
        SkipSpace();
        // Looks ahead on a copy, so that a mismatch consumes nothing but white space. Whole names
        // are compared: "Endpoint" is not "end", and "End = 5" is an assignment.
        TParser ahead = *this;
        if (!CvSameText(ahead.TakeWhile(IsNameCharacter), keyword) || ahead.Skip('='))
            return false;
        FRest.remove_prefix(keyword.size());
        return true;
    }

    bool Skip(char c) {
        SkipSpace();
        return Take(c);
    }

    void SkipSpace() {
        const std::string_view space =
            TakeWhile([](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
        FLine += static_cast<size_t>(std::ranges::count(space, '\n'));
    }

    bool Take(char c) {
        const bool found = FRest.starts_with(c);
        FRest.remove_prefix(found ? 1 : 0);
        return found;
    }

    // Does not count lines, so only SkipSpace may pass it a test that accepts line breaks.
    std::string_view TakeWhile(bool (*belongs)(char)) {
        const std::string_view taken(FRest.begin(), std::ranges::find_if_not(FRest, belongs));
        FRest.remove_prefix(taken.size());
        return taken;
    }

    /// What stands there instead is not quoted, since it may be a password.
    void Expect(bool found, std::string_view what) const {
        if (!found)
            RaiseReadError(FLine, Concat(what, " is expected!"));
    }

    void CheckDepth(size_t depth) const {
        if (depth > cMaxDepth)
            RaiseReadError(FLine, "The form is nested too deeply!");
    }

    std::string_view FRest;
    size_t FLine = 1;
};

class TPrinter {
public:
    // Assignments come before children, whatever their order in the text that was parsed. Names
    // and words are written as they are, so they must already be valid syntax.
    void PrintBlock(const TBlock& block, size_t depth) {
        Output += Concat("object ", block.Name, block.Name.empty() ? "" : ": ", block.ClassName);
        PrintAssignments(block.Assignments, depth + 1);
        for (const TBlock& child : block.Children) {
            NewLine(depth + 1);
            PrintBlock(child, depth + 1);
        }
        NewLine(depth);
        Output += "end";
    }

    std::string Output;

private:
    void PrintAssignments(const std::vector<TAssignment>& assignments, size_t depth) {
        for (const TAssignment& assignment : assignments) {
            NewLine(depth);
            Output += assignment.Path + " = ";
            PrintLiteral(assignment.Value, depth);
        }
    }

    void PrintLiteral(const TLiteral& literal, size_t depth) {
        switch (literal.Kind) {
            case Word: Output += literal.Text; break;
            case Text: PrintText(literal.Text); break;
            case List:
                Output += '(';
                for (const TLiteral& element : literal.Elements) {
                    NewLine(depth + 1);
                    PrintLiteral(element, depth + 1);
                }
                // NewLine goes before each element, not after it, so the parenthesis closes on the
                // line of the last one and an empty list is "()".
                Output += ')';
                break;
            case Item:
                Output += "item";
                PrintAssignments(literal.Assignments, depth + 1);
                NewLine(depth);
                Output += "end";
        }
    }

    void PrintText(std::string_view text) {
        // Without the quotes nothing would follow the "=".
        if (text.empty())
            Output += "''";
        while (!text.empty()) {
            const std::string_view plain(text.begin(), std::ranges::find_if(text, IsControl));
            // The plus turns the character into an int, so that its code is printed. Quoted runs
            // always have a control character between them; side by side, their quotes would read
            // as a doubled one.
            Output +=
                plain.empty() ? fmt::format("#{}", +text.front()) : Concat("'", ReplaceAll(plain, "'", "''"), "'");
            // When a control character comes first, plain is empty and that one character is
            // removed; otherwise the loop would not advance.
            text.remove_prefix(std::max<size_t>(plain.size(), 1));
        }
    }

    void NewLine(size_t depth) { Output.append(1, '\n').append(2 * depth, ' '); }
};

}  // namespace

TBlock Parse(std::string_view text) {
    return TParser(text).ReadForm();
}

std::string Print(const TBlock& block) {
    TPrinter printer;
    printer.PrintBlock(block, 0);
    return printer.Output + '\n';
}

void RaiseReadError(size_t line, std::string_view message) {
    throw EReadError(fmt::format("Line {}: {}", line, message));
}

}  // namespace corvane::form
