/*
 * Takes URLs apart and brings paths into one form, so that registered prefixes and requested paths
 * can be compared. SplitUrl does the common work but leaves the host unchecked, because a prefix
 * may have a wildcard there that an absolute URL may not. AppendCookedPath decodes a path and
 * resolves its dot segments; prefixes are also put in lower case and lose a final slash.
 */
#include "platform/httpapi/internal/Url.h"

#include <algorithm>

#include "platform/httpapi/internal/Address.h"
#include "platform/httpapi/internal/Syntax.h"

namespace corvane::httpapi {
namespace {

constexpr size_t cMaxHostLength = 255;

constexpr TByteTable cHostChars = ByteTable(
    [](char c) { return IsLetter(c) || IsDigit(c) || std::string_view(".-_~").find(c) != std::string_view::npos; });

bool IsHost(std::string_view host) {
    if (host.starts_with('['))
        return host.ends_with(']') && ParseAddress(host);
    return !host.empty() && host.size() <= cMaxHostLength &&
           std::ranges::all_of(host, [](char c) { return cHostChars[static_cast<unsigned char>(c)]; });
}

std::optional<TAuthority> SplitAuthority(std::string_view text) {
    // In brackets the search starts at the closing one, past the colons of the address: [::1]:8080
    // splits into [::1] and 8080. Without a closing bracket no port is found, and IsHost refuses
    // the host later.
    const size_t colon = text.find(':', text.starts_with('[') ? text.find(']') : 0);
    TAuthority authority{text.substr(0, colon)};
    if (colon != std::string_view::npos) {
        const std::string_view digits = text.substr(colon + 1);
        const auto port = DecimalValue<int>(digits);
        // Port 0 still passes here; the Parse functions refuse it.
        if (!port || *port > 0xFFFF)
            return std::nullopt;
        authority.Port = static_cast<std::uint16_t>(*port);
    }
    return authority;
}

/// Leaves the host unchecked.
std::optional<TAbsoluteUrl> SplitUrl(std::string_view text) {
    const auto [scheme, rest, found] = Cut(text, "://");
    const bool secure = CvSameText(scheme, "https");
    // Without a path or query, everything after the scheme is the authority.
    const size_t pathStart = std::min(rest.find_first_of("/?"), rest.size());
    const auto authority = SplitAuthority(rest.substr(0, pathStart));
    if (!found || !(secure || CvSameText(scheme, "http")) || !authority)
        return std::nullopt;
    return TAbsoluteUrl{secure, *authority, rest.substr(pathStart)};
}

/// The bytes that a path may hold as they are.
constexpr TByteTable cPlainInPath = ByteTable([](char c) { return c > ' ' && c < 0x7F && c != '%' && c != '\\'; });

/// Whether a path needs no decoding and has no dot segment, in one pass.
bool IsPlain(std::string_view path) {
    char previous = 0;
    for (const char c : path) {
        // Errs on the side of the slow way: /.well-known has no dot segment but is decoded all the
        // same, as are bytes outside ASCII.
        if (!cPlainInPath[static_cast<unsigned char>(c)] || (c == '.' && previous == '/'))
            return false;
        previous = c;
    }
    return true;
}

std::optional<std::string> Decode(std::string_view path) {
    std::string decoded;
    decoded.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        char c = path[i];
        if (c == '%') {
            // The length is tested first, so that a path ending in % or %4 is refused without
            // reading past its end.
            if (path.size() - i < 3 || HexValue(path[i + 1]) < 0 || HexValue(path[i + 2]) < 0)
                return std::nullopt;
            // For example, %41 gives 4 * 16 + 1 = 65, the letter A. The result is not decoded
            // again: %2541 becomes %41.
            c = static_cast<char>(HexValue(path[i + 1]) * 16 + HexValue(path[i + 2]));
            i += 2;
        }
        // Tested after decoding, so %00 is refused like a bare control character.
        if (IsControl(c))
            return std::nullopt;
        decoded += c == '\\' ? '/' : c;
    }
    return decoded;
}

void AppendAsUTF8(std::string& url, std::string_view text) {
    while (!text.empty()) {
        // Read beforehand, because TakeUTF8 takes its bytes off the text. A byte that is not valid
        // UTF-8 stands for the code point of its value: E9 becomes U+00E9, written as C3 A9.
        const auto byte = static_cast<unsigned char>(text.front());
        AppendUTF8(url, TakeUTF8(text).value_or(byte));
    }
}

}  // namespace

std::optional<TAuthority> TAuthority::Parse(std::string_view text) {
    const auto authority = SplitAuthority(text);
    // A missing port passes, since an empty optional is unequal to 0.
    return authority && IsHost(authority->Host) && authority->Port != 0 ? authority : std::nullopt;
}

std::optional<TAbsoluteUrl> TAbsoluteUrl::Parse(std::string_view text) {
    const auto url = SplitUrl(text);
    return url && IsHost(url->Authority.Host) && url->Authority.Port != 0 ? url : std::nullopt;
}

bool AppendCookedPath(std::string& url, std::string_view path) {
    if (IsPlain(path)) {
        url += path.empty() ? "/" : path;
        return true;
    }
    const auto decoded = Decode(path);
    // The URL is still untouched when this fails.
    if (!decoded)
        return false;
    const size_t root = url.size();
    // Decoding came first, so %2F separates segments and %2e%2e is a dot segment like any other.
    // /a/../b/ grows to /a, shrinks to nothing, then becomes /b and /b/.
    for (TCut step = Cut(*decoded, "/"); step.Found;) {
        step = Cut(step.After, "/");
        const bool isDots = step.Before == "." || step.Before == "..";
        // Segments are added with their slash in front, so cutting at the last slash removes
        // exactly one. The size test keeps .. from eating into what the URL held before the path.
        if (step.Before == ".." && url.size() > root)
            url.resize(url.rfind('/'));
        // A dot segment at the very end leaves a slash: /a/.. becomes / and not an empty path.
        if (!isDots || !step.Found)
            url += '/';
        if (!isDots)
            AppendAsUTF8(url, step.Before);
    }
    return true;
}

std::optional<TUrlPrefix> TUrlPrefix::Parse(std::string_view text) {
    const auto url = SplitUrl(text);
    if (!url || url->PathAndQuery.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    TUrlPrefix prefix{url->Secure, LowerCase(url->Authority.Host),
                      url->Authority.Port.value_or(url->Secure ? 443 : 80)};
    if (prefix.Port == 0 || !(prefix.HasWildcardHost() || IsHost(prefix.Host)) ||
        !AppendCookedPath(prefix.Path, url->PathAndQuery))
        return std::nullopt;
    // Only now, as decoding can bring in new capitals. The root path becomes empty, which lets it
    // cover whatever begins with a slash.
    prefix.Path = LowerCase(prefix.Path);
    if (prefix.Path.ends_with('/'))
        prefix.Path.pop_back();
    return prefix;
}

bool TUrlPrefix::CoversPath(std::string_view path) const {
    // The prefix has to end where a segment ends: /app covers /app and /app/x, but not /apple.
    return StartsText(path, Path) && (path.size() == Path.size() || path[Path.size()] == '/');
}

}  // namespace corvane::httpapi
