#include "platform/httpapi/internal/ReplyHead.h"

#include <fmt/core.h>

#include <algorithm>
#include <ctime>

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

/// Whatever `value` holds, it stays on the one line.
void EndLineWith(std::string& text, std::string_view value) {
    text += value;
    std::replace_if(
        text.end() - std::ssize(value), text.end(), [](char c) { return IsControl(c) && c != '\t'; }, ' ');
    text += "\r\n";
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
        EndLineWith(text.append(name).append(": "), value);
    }
    return given;
}

}  // namespace

std::optional<TReplyHead> TReplyHead::Make(const THTTP_REQUEST& request, const THTTP_RESPONSE& response,
                                           std::optional<std::uint64_t> bodyLength, bool keepAlive) {
    const unsigned status = response.StatusCode >= 200 && response.StatusCode <= 999 ? response.StatusCode : 500;
    const bool statusHasBody = status != 204 && status != 304;
    TReplyHead head{.HasBody = statusHasBody && request.Verb != HttpVerbHEAD};
    std::string& text = head.Text;
    text.reserve(768);
    EndLineWith(text.append("HTTP/1.1 ").append(std::to_string(status)).append(" "), response.Reason);

    const TGivenHeaders given = AppendHeaders(text, response.Headers);
    if (given.Length) {
        head.BodyLength = TryStrToInt<std::uint64_t>(*given.Length);
        if (!head.BodyLength || !IsDigit(given.Length->front()) || given.Repeated || given.Coding)
            return std::nullopt;
    } else if (bodyLength && statusHasBody && !given.Coding) {
        head.BodyLength = bodyLength;
        EndLineWith(text.append("Content-Length: "), std::to_string(*bodyLength));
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
