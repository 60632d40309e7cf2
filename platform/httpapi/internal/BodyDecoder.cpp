/*
 * Decodes a request body that arrives in pieces, either of a known length or chunked. `Decode`
 * copies runs of data in bulk and gives every other byte to `TakeFraming`, which passes size
 * digits, extensions and line ends on to the functions below it. All progress is kept in the
 * decoder, so the input may be split at any byte. `FRemaining` first collects the size of a chunk
 * and then counts down the data still to copy.
 */
#include <algorithm>

#include "platform/httpapi/internal/RequestParser.h"

namespace corvane::httpapi {

TBodyDecoder TBodyDecoder::OfLength(std::uint64_t length) {
    TBodyDecoder decoder;
    decoder.FRemaining = length;
    // An empty body is complete from the start, since the loop in `Decode` does nothing until a
    // byte arrives.
    decoder.FState = length == 0 ? TState::Complete : TState::Data;
    return decoder;
}

TBodyDecoder TBodyDecoder::Chunked(const TLimits& limits) {
    TBodyDecoder decoder;
    decoder.FBodyAllowance = limits.MaxBodyBytes;
    decoder.FExtrasAllowance = limits.MaxHeaderBytes;
    decoder.FState = TState::SizeStart;
    decoder.FChunked = true;
    return decoder;
}

const TStatus* TBodyDecoder::Decode(std::string_view& input, std::string& body) {
    // Stops right behind the body, so that what follows stays in `input` for the caller.
    while (!input.empty() && !IsComplete()) {
        if (FState != TState::Data) {
            if (const TStatus* refusal = TakeFraming(input.front()))
                return refusal;
            input.remove_prefix(1);
            continue;
        }
        const size_t count = std::min<std::uint64_t>(FRemaining, input.size());
        body += input.substr(0, count);
        input.remove_prefix(count);
        FRemaining -= count;
        if (FRemaining == 0)
            FState = FChunked ? TState::AfterData : TState::Complete;
    }
    return nullptr;
}

const TStatus* TBodyDecoder::TakeFraming(char c) {
    using enum TState;
    // A CR is accepted in any framing state, and `EndLine` decides whether the line may end there.
    // A bare LF never gets that far: it is refused below as a control character.
    if (FAfterCR) {
        FAfterCR = false;
        return c == '\n' ? EndLine() : &cBadRequest;
    }
    if (c == '\r') {
        FAfterCR = true;
        return nullptr;
    }
    if (FState == SizeStart && HexValue(c) >= 0) {
        FState = Size;
        return TakeSizeDigit(HexValue(c));
    }
    // Digits behind a nonzero value are free, as `TakeSizeDigit` bounds their number. In "005" the
    // second 0 and the 5 are charged to the allowance, so endless zeros are refused in the end.
    if (FState == Size && HexValue(c) >= 0 && FRemaining > 0)
        return TakeSizeDigit(HexValue(c));

    if (IsControl(c) && c != '\t')
        return &cBadRequest;
    // An allowance of n lets n such bytes through, over all chunks and trailers together, and
    // refuses the next.
    if (FExtrasAllowance-- == 0)
        return &cHeadersTooLarge;
    switch (FState) {
        case Size:
            if (HexValue(c) >= 0)
                return TakeSizeDigit(HexValue(c));
            [[fallthrough]];
        case AfterSize:
            // Once white space has followed the size only more of it or ";" may come, so "5 5" is
            // refused and not read as 55.
            FState = c == ';' ? Extension : AfterSize;
            return Contains("; \t", {&c, 1}) ? nullptr : &cBadRequest;
        case TrailerStart: FState = TrailerName; return IsTokenChar(c) ? nullptr : &cBadRequest;
        case TrailerName:
            if (c == ':')
                FState = TrailerValue;
            return c == ':' || IsTokenChar(c) ? nullptr : &cBadRequest;
        // Trailers are checked for form and dropped; nothing of them reaches `body`.
        case TrailerValue: return nullptr;
        default: return TakeExtension(c);
    }
}

/// Extensions are `;name`, `;name=token` or `;name="quoted"`, with white space only before ";" and around "=": what
/// one reader might skip and another take for part of the size is refused.
const TStatus* TBodyDecoder::TakeExtension(char c) {
    using enum TState;
    const bool space = c == ' ' || c == '\t';
    const auto next = [this](TState state) -> const TStatus* {
        FState = state;
        return nullptr;
    };
    switch (FState) {
        case Extension:
            if (space)
                return nullptr;
            return IsTokenChar(c) ? next(ExtensionName) : &cBadRequest;
        case ExtensionName:
        case AfterExtensionName:
            if (c == ';')
                return next(Extension);
            if (c == '=')
                return next(ExtensionValue);
            if (space)
                return next(AfterExtensionName);
            // After white space only ";" or "=" may follow a name, so ";a b" is refused.
            return FState == ExtensionName && IsTokenChar(c) ? nullptr : &cBadRequest;
        case ExtensionValue:
            if (space)
                return nullptr;
            if (c == '"')
                return next(ExtensionQuoted);
            return IsTokenChar(c) ? next(ExtensionToken) : &cBadRequest;
        case ExtensionToken:
        case ExtensionValueEnd:
        case AfterExtensionValue:
            if (c == ';')
                return next(Extension);
            if (space)
                return next(AfterExtensionValue);
            return FState == ExtensionToken && IsTokenChar(c) ? nullptr : &cBadRequest;
        case ExtensionQuoted:
            if (c == '"')
                return next(ExtensionValueEnd);
            // The byte after a backslash is skipped unseen, so an escaped quote does not end the
            // string.
            return c == '\\' ? next(ExtensionEscape) : nullptr;
        case ExtensionEscape: return next(ExtensionQuoted);
        default: return &cBadRequest;
    }
}

const TStatus* TBodyDecoder::TakeSizeDigit(int digit) {
    // From 2^59 on no further digit is taken, which keeps the size below 2^63: 7 and fifteen Fs
    // pass, 8 and fifteen zeros do not.
    if (FRemaining >> 59 != 0)
        return &cBadRequest;
    FRemaining = FRemaining * 16 + digit;
    return nullptr;
}

const TStatus* TBodyDecoder::EndLine() {
    using enum TState;
    switch (FState) {
        case Size:
        case ExtensionName:
        case ExtensionToken:
        case ExtensionValueEnd:
            // Checked before any data of the chunk is copied. With 10 bytes allowed, a chunk of 6
            // leaves 4, and a next one of 5 is refused at its size line.
            if (FRemaining > FBodyAllowance)
                return &cBodyTooLarge;
            FBodyAllowance -= FRemaining;
            // Data earns room for extras, so that a long body of padded or annotated chunks gets through.
            FExtrasAllowance += std::min<std::uint64_t>(FRemaining, 256);
            FState = FRemaining == 0 ? TrailerStart : Data;
            return nullptr;
        case AfterData: FState = SizeStart; return nullptr;
        case TrailerValue: FState = TrailerStart; return nullptr;
        // An empty line ends the body, so "0\r\n\r\n" is the shortest ending.
        case TrailerStart: FState = Complete; return nullptr;
        // No line may end after white space that follows a size or an extension, inside a quoted
        // string, without a size, or in a trailer name: "5 \r\n" is refused.
        default: return &cBadRequest;
    }
}

}  // namespace corvane::httpapi
