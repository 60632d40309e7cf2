#pragma once

// For .cpp files: this header is slow to compile. Where the text is your own, fmt::format from <fmt/core.h> does.

#include <fmt/printf.h>

#include <string>
#include <string_view>

namespace corvane {

/// Fills in a text with "%s" and "%d" placeholders.
template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
    return fmt::sprintf(format, args...);
}

}  // namespace corvane
