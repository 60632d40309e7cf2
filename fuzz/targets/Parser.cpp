// The input is what a client sends on one connection. It must mean the same however it is split.

#include "fuzz/Target.h"
#include "platform/httpapi/internal/RequestParser.h"

namespace corvane::fuzz {
namespace {

/// Low enough for short inputs to reach.
constexpr httpapi::TLimits cLimits{.MaxHeaderBytes = 700, .MaxBodyBytes = 300};

void CheckPath(std::string_view path) {
    Require(path.starts_with('/'), "a cooked path is absolute", path);
    for (const std::string_view segment : CvTokenize(path, '/'))
        Require(segment != "." && segment != "..", "a cooked path has no dot segment", path);
    for (std::string_view rest = path; !rest.empty();) {
        const bool plain = !httpapi::IsControl(rest.front()) && rest.front() != '\\';
        Require(plain && TakeUTF8(rest), "a cooked path is UTF-8 without backslashes and control characters", path);
    }
}

std::string MeaningOf(const httpapi::TParsedRequest& request) {
    CheckPath(request.CookedUrl.AbsPath);
    Require(request.Body.size() <= cLimits.MaxBodyBytes, "a body keeps to its limit");
    const std::string_view length = request.Headers.KnownHeaders[HttpHeaderContentLength];
    Require(request.IsChunked() ? length.empty() : request.Body.size() == TryStrToInt<size_t>(length).value_or(0),
            "a body has one framing, and keeps to it");

    std::string meaning = Concat(request.Method, " ", request.CookedUrl.FullUrl, request.KeepAlive ? " keep\n" : "\n");
    for (const std::string_view value : request.Headers.KnownHeaders)
        meaning.append(value).append("|");
    for (const auto& [name, value] : request.Headers.UnknownHeaders)
        meaning += Concat(name, "=", value, "|");
    return Concat(meaning, "\n", request.Body, "\n");
}

/// The requests, read in pieces of that size. Which of two faults is found first may depend on the pieces.
std::string Parse(std::string_view input, size_t pieceSize) {
    std::string meanings;
    while (!input.empty()) {
        httpapi::TParsedRequest request(cLimits);
        request.Address = {"::1", "::1", 50'000, 8080};
        while (!request.IsComplete()) {
            if (input.empty())
                return meanings + "incomplete";
            // A buffer of its own, so that a view kept into it is a use after free.
            const std::vector<char> piece(input.begin(), input.begin() + std::min(pieceSize, input.size()));
            std::string_view rest(piece.data(), piece.size());
            if (request.Parse(rest))
                return meanings + "refused";
            Require(rest.empty() || request.IsComplete(), "only the end of a request leaves bytes over");
            input.remove_prefix(piece.size() - rest.size());
        }
        meanings += MeaningOf(request);
    }
    return meanings;
}

}  // namespace

TRun StartParser() {
    return [](std::string_view input) {
        const std::string whole = Parse(input, input.size());
        for (const size_t pieceSize : {size_t{1}, 2 + input.size() % 29})
            Require(Parse(input, pieceSize) == whole, "split input means the same", whole);
    };
}

}  // namespace corvane::fuzz
