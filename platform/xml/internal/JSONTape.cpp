#include "platform/xml/internal/JSONTape.h"

#include <fmt/core.h>

#include <boost/json/basic_parser_impl.hpp>

#include "platform/xml/Formats.h"

namespace corvane::detail {
namespace {

/// Where the token or the closing bracket that begins at a position of valid JSON ends.
size_t EndOfToken(std::string_view json, size_t at) {
    if (std::string_view("[]{}").find(json[at]) != std::string_view::npos)
        return at + 1;
    if (json[at] != '"')
        return std::min(json.find_first_of(" \t\r\n,]}", at), json.size());
    while (json[++at] != '"')
        if (json[at] == '\\')
            ++at;
    return at + 1;
}

}  // namespace

// NOLINTBEGIN(readability-identifier-naming): the parser prescribes these names.
class TJSONTape::THandler {
public:
    using TText = boost::json::string_view;
    using TError = boost::json::error_code;

    static constexpr size_t max_array_size = SIZE_MAX;
    static constexpr size_t max_object_size = SIZE_MAX;
    static constexpr size_t max_string_size = SIZE_MAX;
    static constexpr size_t max_key_size = SIZE_MAX;

    explicit THandler(TJSONTape& tape) : FTape(tape) {}

    bool on_document_begin(TError&) { return true; }
    bool on_document_end(TError&) { return true; }
    bool on_array_begin(TError&) { return Open(jkArray); }
    bool on_array_end(size_t, TError&) { return Close(); }
    bool on_object_begin(TError&) { return Open(jkObject); }
    bool on_object_end(size_t, TError&) { return Close(); }
    bool on_key_part(TText part, size_t, TError&) { return Append(part); }
    bool on_key(TText rest, size_t, TError&) { return Add(jkString, rest); }
    bool on_string_part(TText part, size_t, TError&) { return Append(part); }
    bool on_string(TText rest, size_t, TError&) { return Add(jkString, rest); }
    bool on_number_part(TText part, TError&) { return Append(part); }
    bool on_int64(std::int64_t, TText rest, TError&) { return Add(jkNumber, rest); }
    bool on_uint64(std::uint64_t, TText rest, TError&) { return Add(jkNumber, rest); }
    bool on_double(double, TText rest, TError&) { return Add(jkNumber, rest); }
    bool on_bool(bool value, TError&) { return Add(jkBoolean, value ? "true" : "false"); }
    bool on_null(TError&) { return Add(jkNull, ""); }
    bool on_comment_part(TText, TError&) { return true; }
    bool on_comment(TText, TError&) { return true; }

private:
    TIndex Next() const { return static_cast<TIndex>(FTape.FTokens.size()); }

    bool Append(TText part) {
        FTape.FTexts.append(part.data(), part.size());
        return true;
    }

    bool Add(TCvJSONKind kind, TText rest) {
        Append(rest);
        const auto end = static_cast<TIndex>(FTape.FTexts.size());
        FTape.FTokens.push_back({kind, FTextStart, end - FTextStart, Next() + 1});
        FTextStart = end;
        return true;
    }

    // While a container is open, its End links to the one around it.
    bool Open(TCvJSONKind kind) {
        const TIndex outer = std::exchange(FOpen, Next());
        FTape.FTokens.push_back({kind, 0, 0, outer});
        return true;
    }

    bool Close() {
        FOpen = std::exchange(FTape.FTokens[FOpen].End, Next());
        return true;
    }

    TJSONTape& FTape;
    TIndex FTextStart = 0;
    TIndex FOpen = 0;
};
// NOLINTEND(readability-identifier-naming)

TJSONTape::TJSONTape(std::string_view json) : FSource(json.starts_with("\uFEFF") ? json.substr(3) : json) {
    if (!std::in_range<TIndex>(FSource.size()))
        throw ECvJSONParseError("The JSON text is too large!");
    FTexts.reserve(FSource.size());

    boost::json::parse_options options;
    options.max_depth = cMaxNestingDepth;
    boost::json::basic_parser<THandler> parser(options, *this);
    boost::json::error_code error;
    const size_t parsed = parser.write_some(false, FSource.empty() ? "" : FSource.data(), FSource.size(), error);
    if (!error && parsed < FSource.size())
        error = boost::json::error::extra_data;
    if (error)
        throw ECvJSONParseError(fmt::format("Invalid JSON at offset {}: {}!", parsed, error.message()));
}

// The parser tells no positions, so they are found by counting tokens in the text, which is known to be valid.
std::string_view TJSONTape::SourceOf(TIndex token) {
    if (token < FCursorToken)
        FCursor = FCursorToken = 0;
    const auto nextToken = [&](size_t from) { return FSource.find_first_not_of(" \t\r\n,:]}", from); };
    for (FCursor = nextToken(FCursor); FCursorToken < token; ++FCursorToken)
        FCursor = nextToken(EndOfToken(FSource, FCursor));

    size_t end = FCursor;
    int depth = 0;
    do {
        end = FSource.find_first_not_of(" \t\r\n,:", end);
        depth += FSource[end] == '[' || FSource[end] == '{' ? 1 : 0;
        depth -= FSource[end] == ']' || FSource[end] == '}' ? 1 : 0;
        end = EndOfToken(FSource, end);
    } while (depth > 0);
    return FSource.substr(FCursor, end - FCursor);
}

}  // namespace corvane::detail
