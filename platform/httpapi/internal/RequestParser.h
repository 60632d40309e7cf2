#pragma once

// Turns a connection's bytes, in pieces of any size, into requests. Knows nothing of I/O.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/httpapi/HttpTypes.h"
#include "platform/httpapi/internal/Limits.h"
#include "platform/httpapi/internal/Syntax.h"

namespace corvane::httpapi {

/// Empties a buffer that is used again for each request, but gives back the memory of one that grew unusually large.
void EmptyBuffer(std::string& buffer);

/// Takes the framing off a body.
class TBodyDecoder {
public:
    /// Starts out complete: for a request without a body.
    TBodyDecoder() = default;
    static TBodyDecoder OfLength(std::uint64_t length);
    static TBodyDecoder Chunked(const TLimits& limits);

    /// Moves what belongs to the body from the front of `input` to `body`. Returns the status that refuses it, or null.
    const TStatus* Decode(std::string_view& input, std::string& body);

    bool IsComplete() const { return FState == TState::Complete; }
    bool IsChunked() const { return FChunked; }

private:
    enum class TState : std::uint8_t {
        SizeStart,
        Size,
        AfterSize,
        /// After a ";", where a name must come.
        Extension,
        ExtensionName,
        AfterExtensionName,
        /// After a "=", where a value must come.
        ExtensionValue,
        ExtensionToken,
        ExtensionQuoted,
        ExtensionEscape,
        /// Right after a value, where the line may end.
        ExtensionValueEnd,
        /// After white space that follows a value, where only another extension may come.
        AfterExtensionValue,
        Data,
        AfterData,
        TrailerStart,
        TrailerName,
        TrailerValue,
        Complete
    };

    const TStatus* TakeFraming(char c);
    const TStatus* TakeExtension(char c);
    const TStatus* EndLine();
    const TStatus* TakeSizeDigit(int digit);

    /// Of the body, or of the chunk.
    std::uint64_t FRemaining = 0;
    std::uint64_t FBodyAllowance = 0;
    /// For extensions, leading zeros and trailers.
    std::uint64_t FExtrasAllowance = 0;
    TState FState = TState::Complete;
    bool FChunked = false;
    bool FAfterCR = false;
};

/// A request that parses itself. Set `Secure` and `Address` first: the cooked URL is made from them.
class TParsedRequest : public THTTP_REQUEST {
public:
    explicit TParsedRequest(const TLimits& limits) : FLimits(limits) {}

    /// Takes bytes off the front of `input`: all of them, unless the request ends before they do. Returns the status
    /// that refuses the request, after which it must not be called again, or null.
    const TStatus* Parse(std::string_view& input);

    /// Whether more than empty lines has arrived.
    bool HasBegun() const { return !FText.empty(); }
    bool HasHeaders() const { return FHasHeaders; }
    bool IsComplete() const { return FHasHeaders && FDecoder.IsComplete(); }
    bool IsChunked() const { return FDecoder.IsChunked(); }

    bool KeepAlive = false;
    bool ExpectsContinue = false;
    /// Decoded bytes are appended; the reader may take them away.
    std::string Body;

protected:
    /// Makes the record ready for the next request as if it were new, but keeps the memory of buffers that are not
    /// unusually large.
    void Restart();

private:
    class THeadParser;

    const TStatus* CollectHead(std::string_view& input);
    const TStatus* ParseHead();
    const TStatus* ChooseFraming();
    bool CookUrl();

    const TLimits& FLimits;
    std::string FText;
    std::string FUrl;
    std::map<THTTP_HEADER_ID, std::string> FRepeatedHeaders;
    TBodyDecoder FDecoder;
    std::uint64_t FHeadBytes = 0;
    std::uint32_t FLastFourBytes = 0;
    bool FHasHeaders = false;
};

}  // namespace corvane::httpapi
