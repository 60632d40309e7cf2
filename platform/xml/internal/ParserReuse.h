#pragma once

#include <cstdint>

namespace corvane::detail {

/// How many expat parsers this thread has made. Each thread keeps one between documents, unless the last document was
/// large or named many elements and attributes; tests use this to see which.
std::uint64_t XMLParsersMade();

}  // namespace corvane::detail
