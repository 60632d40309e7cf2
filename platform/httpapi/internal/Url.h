#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::httpapi {

struct TAuthority {
    /// An IPv6 address keeps its brackets.
    std::string_view Host;
    std::optional<std::uint16_t> Port;

    /// Nothing unless the text is host[:port], with a port above 0.
    static std::optional<TAuthority> Parse(std::string_view text);
};

/// A URL of scheme http or https.
struct TAbsoluteUrl {
    bool Secure = false;
    TAuthority Authority;
    std::string_view PathAndQuery;

    static std::optional<TAbsoluteUrl> Parse(std::string_view text);
};

/// Appends a path, which is empty or starts with a slash, decoded once and without backslashes and dot segments.
/// Bytes that are not UTF-8 are taken for ISO-8859-1. False for a bad escape or a control character.
bool AppendCookedPath(std::string& url, std::string_view path);

/// The part of the URL space that a server registers or an account reserves.
struct TUrlPrefix {
    bool Secure = false;
    /// In lower case.
    std::string Host;
    std::uint16_t Port = 0;
    /// Cooked, in lower case, without its final slash.
    std::string Path;

    static std::optional<TUrlPrefix> Parse(std::string_view text);

    bool HasWildcardHost() const { return Host == "+" || Host == "*"; }
    /// Whether a cooked path is this one or lies below it.
    bool CoversPath(std::string_view path) const;

    bool operator==(const TUrlPrefix&) const = default;
};

}  // namespace corvane::httpapi
