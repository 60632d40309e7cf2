#pragma once

#include <boost/container/small_vector.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/JSON.h"

namespace corvane::detail {

/// A parsed JSON text as a flat list of tokens, which lets a reader look ahead at a small cost in memory. Token 0 is
/// the root. A container's content follows it, each member of an object as a string for its name and then its value.
class TJSONTape {
public:
    using TIndex = std::uint32_t;

    /// The text must outlive the tape. Raises ECvJSONParseError.
    explicit TJSONTape(std::string_view json);

    size_t Count() const { return FTokens.size(); }
    TCvJSONKind KindOf(TIndex token) const { return FTokens[token].Kind; }
    bool IsContainer(TIndex token) const { return KindOf(token) >= jkArray; }
    /// A string without its quotes and escapes, another scalar as it is written, and nothing for null.
    std::string_view TextOf(TIndex token) const { return {FTexts.data() + FTokens[token].Offset, FTokens[token].Size}; }
    /// A value exactly as it is written. Fast when the tokens are asked for in their order.
    std::string_view SourceOf(TIndex token);

    /// Calls `visit(name, token)` for each member or item.
    template <class Visit>
    void ForEach(TIndex container, Visit visit) const {
        const bool named = KindOf(container) == jkObject;
        for (TIndex token = container + 1; token < FTokens[container].End; token = FTokens[token].End) {
            const std::string_view name = named ? TextOf(token++) : std::string_view();
            visit(name, token);
        }
    }

private:
    class THandler;

    struct TToken {
        TCvJSONKind Kind;
        TIndex Offset;
        TIndex Size;
        /// The token after this value.
        TIndex End;
    };

    std::string_view FSource;
    /// A call's arguments are a handful of tokens, which then need no memory of their own.
    boost::container::small_vector<TToken, 16> FTokens;
    std::string FTexts;
    /// How far `SourceOf` has come.
    TIndex FCursorToken = 0;
    size_t FCursor = 0;
};

}  // namespace corvane::detail
