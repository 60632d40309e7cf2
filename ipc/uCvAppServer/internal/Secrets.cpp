/*
 * Finds secrets in texts of unknown and perhaps broken format and replaces them. `MaskDocument`
 * walks from name to name and masks the value after each secret one; `MaskForm` decodes form
 * fields and uses it for their parts. Both go through `Mask`, which remembers the values in
 * `FKnown`, so `Hide` can find them without a name but has to be called after them. Where the end
 * of a value is unclear, the rest of the text counts as secret.
 */
#include "ipc/uCvAppServer/internal/Secrets.h"

#include <algorithm>
#include <optional>

#include "platform/common/Codings.h"
#include "platform/common/Crypto.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr size_t cNone = std::string_view::npos;
/// These two bound the work of `Hide`.
constexpr size_t cMaxKnownSecrets = 16;
constexpr size_t cComparedLength = 64;

bool IsAlphanumeric(char c) {
    return IsLetter(c) || IsDigit(c);
}

// Wider than `IsAlphanumeric`, so that "old_password" is one name; session ids are looked for with
// the narrower test.
bool IsNameCharacter(char c) {
    return IsAlphanumeric(c) || c == '_' || c == '-';
}

size_t SkipWhile(std::string_view text, size_t from, bool (*test)(char)) {
    while (from < text.size() && test(text[from]))
        ++from;
    return from;
}

/// `End` is `cNone` for a value that runs to the end of the text.
struct TRange {
    size_t Begin;
    size_t End;
};

/// Whether the name that begins here is that of a start tag, with or without a prefix.
bool IsStartTag(std::string_view text, size_t name) {
    if (name > 0 && text[name - 1] == ':')
        for (--name; name > 0 && IsNameCharacter(text[name - 1]);)
            --name;
    return name > 0 && text[name - 1] == '<';
}

// The element's content up to the end tag of the same name, whatever its prefix; end tags of
// nested elements are passed over. An empty element such as "<password/>" gives an empty range.
// Without an end tag the value runs to the end of the text, and as the caller goes on from there,
// the futile search is not repeated.
TRange ElementContent(std::string_view text, std::string_view name, size_t nameEnd) {
    const size_t tagEnd = text.find('>', nameEnd);
    if (tagEnd == cNone)
        return {nameEnd, cNone};
    const size_t begin = tagEnd + 1;
    if (text[tagEnd - 1] == '/')
        return {begin, begin};
    for (size_t end = text.find("</", begin); end != cNone; end = text.find("</", end + 2)) {
        size_t closing = end + 2;
        // `substr` at the very end of the text gives an empty view and does not throw.
        if (const size_t colon = SkipWhile(text, closing, IsNameCharacter); text.substr(colon, 1) == ":")
            closing = colon + 1;
        if (text.substr(closing, SkipWhile(text, closing, IsNameCharacter) - closing) == name)
            return {begin, end};
    }
    return {begin, cNone};
}

/// The value after `name": ` or `name=`; nothing when the name is a mere word.
std::optional<TRange> MemberValue(std::string_view text, size_t nameEnd) {
    // Quotes and backslashes are skipped as well, so the name may be quoted, even inside a JSON
    // string that is itself escaped.
    const size_t separator = text.find_first_not_of("\\\"' \t\r\n", nameEnd);
    if (separator == cNone || (text[separator] != ':' && text[separator] != '='))
        return std::nullopt;
    const size_t begin = text.find_first_not_of(" \t\r\n", separator + 1);
    if (begin == cNone)
        return std::nullopt;
    const char first = text[begin];
    if (first == '"' || first == '\'') {
        size_t end = begin + 1;
        // An escape counts as two characters, so the quote in `"a\"b"` does not end the value,
        // which is `a\"b`. After a final backslash `end` lies one past the text; `MaskDocument`
        // limits it.
        while (end < text.size() && text[end] != first)
            end += text[end] == '\\' ? 2 : 1;
        return TRange{begin + 1, end};
    }
    // Where a nested or escaped value ends is not worth a guess.
    return TRange{begin, first == '{' || first == '[' || first == '\\' ? cNone : text.find_first_of(",}&\r\n", begin)};
}

}  // namespace

std::string HashSessionId(std::string_view sessionId) {
    return CvHashString(sessionId, heBase64);
}

// Goes through runs of letters and digits and replaces those of exactly `cSessionIdLength`
// characters; 39 or 41 stay. Any other character is a step of its own.
std::string HideSessionIds(std::string_view text) {
    std::string hidden;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::max(SkipWhile(text, at, IsAlphanumeric), at + 1);
        std::string_view word = text.substr(at, end - at);
        // The rest of an escape such as %22 or \n is no part of the word.
        const size_t escape = at == 0 ? 0 : text[at - 1] == '%' ? 2 : text[at - 1] == '\\' ? 1 : 0;
        // After "%" the run "22" plus an id has 42 = 40 + 2 characters: the "22" is copied and the
        // id hashed. After a backslash it is 41 = 40 + 1.
        if (word.size() == cSessionIdLength + escape) {
            hidden += word.substr(0, escape);
            word.remove_prefix(escape);
        }
        hidden += word.size() == cSessionIdLength ? HashSessionId(word) : word;
        at = end;
    }
    return hidden;
}

bool IsPasswordName(std::string_view name) {
    return ContainsText(name, "password") || ContainsText(name, "passwd") || ContainsText(name, "pwd");
}

bool IsSecretName(std::string_view name) {
    return IsPasswordName(name) || EndsText(name, "sessionId");
}

std::string TSecrets::Mask(std::string_view name, std::string_view value) {
    // An empty value must not be remembered: `Hide` would find it at every position, remove
    // nothing and loop forever.
    if (value.empty())
        return {};
    const bool isPassword = IsPasswordName(name);
    FHasPassword |= isPassword;
    std::string replacement = isPassword ? std::string(cMask) : HashSessionId(value);
    // Lets in one more than the limit. That 17th entry tells `Hide` that the list may be
    // incomplete.
    if (FKnown.size() <= cMaxKnownSecrets)
        FKnown.push_back({std::string(value), replacement});
    return replacement;
}

std::string TSecrets::MaskDocument(std::string_view text) {
    std::string masked;
    size_t copied = 0;
    // `copied` is where the text not yet written begins. In `{"pwd": "abc"}` all up to the second
    // opening quote is copied, "***" follows, and the search goes on at the closing quote, so a
    // value is not itself searched for names.
    for (size_t at = 0; at < text.size();) {
        const size_t nameEnd = std::max(SkipWhile(text, at, IsNameCharacter), at + 1);
        const std::string_view name = text.substr(at, nameEnd - at);
        std::optional<TRange> value;
        if (IsSecretName(name))
            value = IsStartTag(text, at) ? ElementContent(text, name, nameEnd) : MemberValue(text, nameEnd);
        at = nameEnd;
        if (!value)
            continue;
        at = std::min(value->End, text.size());
        masked += text.substr(copied, value->Begin - copied);
        masked += Mask(name, text.substr(value->Begin, at - value->Begin));
        copied = at;
    }
    masked += text.substr(copied);
    return HideSessionIds(masked);
}

std::string TSecrets::MaskForm(std::string_view text) {
    // Text without secrets keeps its original encoding; otherwise the decoded, masked text is
    // shown.
    const auto maskEncoded = [&](std::string_view encoded) {
        const std::string decoded = TURLEncoding::Decode(encoded);
        std::string masked = MaskDocument(decoded);
        return masked == decoded ? std::string(encoded) : masked;
    };
    // Three characters are enough for an encoded brace, "%7B". JSON is masked as a whole, since an
    // "&" within it does not separate fields.
    if (const std::string start = TURLEncoding::Decode(text.substr(0, 3)); start.find_first_of("{[") == 0)
        return maskEncoded(text);

    // Field by field: a list of them could take sixty times the memory of the text.
    std::string form;
    for (TCut field{.After = text, .Found = true}; field.Found;) {
        field = Cut(field.After, "&");
        const auto [name, value, hasValue] = Cut(field.Before, "=");
        // "user=a&pwd=x%26y" becomes "user=a&pwd=***". The value is decoded before it is
        // remembered, so `Hide` looks for "x&y".
        if (const std::string decoded = TURLEncoding::Decode(name); hasValue && IsSecretName(decoded))
            form += Concat(maskEncoded(name), "=", Mask(decoded, TURLEncoding::Decode(value)));
        else if (!field.Before.empty())
            form += maskEncoded(field.Before);
        if (field.Found)
            form += '&';
    }
    return form;
}

std::string TSecrets::Hide(std::string_view text) const {
    // With too many secrets to remember them all, the whole text is withheld.
    if (FKnown.size() > cMaxKnownSecrets)
        return std::string(cMask);
    std::string hidden;
    while (!text.empty()) {
        // Comparing a prefix may hide more than the secret, but not less: once the first 64
        // characters match, the secret's full length is dropped, or what is left of the text if
        // that is shorter.
        const auto secret = std::ranges::find_if(FKnown, [&](const TSecret& known) {
            return text.starts_with(std::string_view(known.Text).substr(0, cComparedLength));
        });
        const bool found = secret != FKnown.end();
        hidden += found ? secret->Replacement : text.substr(0, 1);
        text.remove_prefix(found ? std::min(secret->Text.size(), text.size()) : 1);
    }
    return HideSessionIds(hidden);
}

std::string MaskValue(std::string_view name, std::string_view value) {
    TSecrets secrets;
    if (IsSecretName(name))
        return secrets.Mask(name, value);
    // A URL may have a password among its path arguments.
    if (const auto [scheme, rest, isUrl] = Cut(value, "://"); isUrl)
        return Concat(secrets.MaskDocument(scheme), "://", cMask);
    return secrets.MaskDocument(value);
}

}  // namespace corvane
