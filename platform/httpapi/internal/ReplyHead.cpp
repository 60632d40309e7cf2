#include "platform/httpapi/internal/ReplyHead.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <ctime>
#include <limits>

namespace corvane::httpapi {
namespace {

std::string_view DateLine() {
    constexpr std::string_view cDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    constexpr std::string_view cMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    thread_local std::time_t second = 0;
    thread_local std::string line;
    if (const std::time_t now = std::time(nullptr); now != second) {
        std::tm utc{};
        gmtime_r(&now, &utc);
        line = fmt::format("Date: {}, {:02} {} {} {:02}:{:02}:{:02} GMT\r\n", cDays[utc.tm_wday], utc.tm_mday,
                           cMonths[utc.tm_mon], utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
        second = now;
    }
    return line;
}

/// The bytes that would end a line or make it ambiguous.
constexpr TByteTable cBreaksLine = ByteTable([](char c) { return IsControl(c) && c != '\t'; });

/// Whether one of the eight bytes is a control byte, a tab included; exactly, not as a guess.
constexpr bool MayBreakLine(std::uint64_t word) {
    constexpr std::uint64_t cOnes = 0x0101010101010101;
    constexpr std::uint64_t cHighBits = 0x8080808080808080;
    // A byte below 0x20 borrows into its high bit when 0x20 is taken from it, and so does 0x7F once it is made zero.
    const std::uint64_t deleted = word ^ (0x7F * cOnes);
    return (((word - 0x20 * cOnes) & ~word) | ((deleted - cOnes) & ~deleted)) & cHighBits;
}

/// The offset of the first byte in `value` that would break its line; its size when there is none. Headers are read
/// a word at a time, as they seldom hold such a byte.
size_t FindLineBreak(std::string_view value) {
    size_t at = 0;
    for (std::uint64_t word; at + sizeof word <= value.size(); at += sizeof word) {
        std::memcpy(&word, value.data() + at, sizeof word);
        if (MayBreakLine(word))
            break;
    }
    while (at < value.size() && !cBreaksLine[static_cast<unsigned char>(value[at])])
        ++at;
    return at;
}

/// Appends `start`, `separator` and `value` as one line: whatever `value` holds, it stays on that line.
template <size_t SeparatorSize>
void AppendLine(std::string& text, std::string_view start, const char (&separator)[SeparatorSize],
                std::string_view value) {
    constexpr size_t cSeparatorLength = SeparatorSize - 1;
    const size_t lineStart = text.size();
    text.resize(lineStart + start.size() + cSeparatorLength + value.size() + 2);
    char* const line = text.data() + lineStart;
    std::memcpy(line, start.data(), start.size());
    std::memcpy(line + start.size(), separator, cSeparatorLength);
    char* const valueStart = line + start.size() + cSeparatorLength;
    std::memcpy(valueStart, value.data(), value.size());
    for (size_t at = FindLineBreak(value); at < value.size(); ++at)
        if (cBreaksLine[static_cast<unsigned char>(value[at])])
            valueStart[at] = ' ';
    std::ranges::copy(std::string_view("\r\n"), valueStart + value.size());
}

/// What the caller's own headers say about the things that the service would otherwise add.
struct TGivenHeaders {
    std::optional<std::string_view> Length;
    bool Repeated = false;
    bool Date = false;
    bool Coding = false;
    bool Close = false;
};

TGivenHeaders AppendHeaders(std::string& text, std::span<const THTTP_HEADER> headers) {
    TGivenHeaders given;
    for (const auto& [name, value] : headers) {
        if (name.empty() || !std::ranges::all_of(name, IsTokenChar))
            continue;
        if (CvSameText(name, "Connection")) {
            given.Close |= ContainsText(value, "close");
            continue;
        }
        if (CvSameText(name, "Content-Length")) {
            given.Repeated |= given.Length.has_value();
            given.Length = value;
        }
        given.Date |= CvSameText(name, "Date");
        given.Coding |= CvSameText(name, "Transfer-Encoding");
        AppendLine(text, name, ": ", value);
    }
    return given;
}

}  // namespace

std::optional<TReplyHead> TReplyHead::Make(const THTTP_REQUEST& request, const THTTP_RESPONSE& response,
                                           std::optional<std::uint64_t> bodyLength, bool keepAlive, std::string& text) {
    const unsigned status = response.StatusCode >= 200 && response.StatusCode <= 999 ? response.StatusCode : 500;
    const bool statusHasBody = status != 204 && status != 304;
    TReplyHead head{.HasBody = statusHasBody && request.Verb != HttpVerbHEAD};
    text.reserve(768);
    char code[3];
    std::to_chars(std::begin(code), std::end(code), status);
    text = "HTTP/1.1 ";
    AppendLine(text, {code, std::size(code)}, " ", response.Reason);

    const TGivenHeaders given = AppendHeaders(text, response.Headers);
    if (given.Length) {
        head.BodyLength = DecimalValue<std::uint64_t>(*given.Length);
        if (!head.BodyLength || given.Repeated || given.Coding)
            return std::nullopt;
    } else if (bodyLength && statusHasBody && !given.Coding) {
        head.BodyLength = bodyLength;
        char digits[std::numeric_limits<std::uint64_t>::digits10 + 1];
        AppendLine(text, "Content-Length", ": ",
                   {digits, std::to_chars(std::begin(digits), std::end(digits), *bodyLength).ptr});
    }
    if (!given.Date)
        text += DateLine();

    head.KeepAlive = keepAlive && !given.Close && (head.BodyLength || !head.HasBody);
    if (!head.KeepAlive)
        text += "Connection: close\r\n";
    else if (request.Version == HTTP_VERSION_1_0)
        text += "Connection: keep-alive\r\n";
    text += "\r\n";
    return head;
}

std::string RefusalText(const TStatus& status) {
    return fmt::format("HTTP/1.1 {} {}\r\nContent-Length: 0\r\n{}Connection: close\r\n\r\n", status.Code, status.Reason,
                       DateLine());
}

}  // namespace corvane::httpapi
