/*
 * Feeds requests to the parser in pieces of various sizes and compares either the refusing status
 * or a one-line summary of what was understood. Valid requests must give the same summary at every
 * split, and malformed ones the same status. The table of malformed requests serves twice:
 * directly against the parser, and through a real connection, where the refusal must also close
 * it. To the malformed ones a second request is appended, which must never be answered.
 */
#include <fmt/core.h>

#include "platform/httpapi/internal/RequestParser.h"
#include "tests/platform/httpapi/Fixture.h"

namespace corvane::test {
namespace {

using namespace std::string_literals;

/// Feeds a request in pieces; gives the refusing status, or what was understood and what was left over.
std::string Parse(std::initializer_list<std::string_view> pieces) {
    const httpapi::TLimits limits;
    httpapi::TParsedRequest request(limits);
    request.Address = {"::1", "::1", 50'000, 8080};
    std::string rest;
    for (std::string_view piece : pieces) {
        // Parse moves the start of the piece past what it has used. The first refusal ends the
        // feeding, so later pieces cannot change the status.
        if (const httpapi::TStatus* refusal = request.Parse(piece))
            return std::to_string(refusal->Code);
        // Whatever the parser did not take belongs to the next request. Gathering it over all
        // pieces shows bytes that were swallowed or left behind too early.
        rest += piece;
    }
    if (!request.IsComplete())
        return "incomplete";
    // Only the cookie and the unknown headers enter the summary; the other known headers have a
    // test by id further down.
    std::string headers(request.Headers.KnownHeaders[HttpHeaderCookie]);
    for (const auto& [name, value] : request.Headers.UnknownHeaders)
        headers += Concat("<", name, "=", value, ">");
    return fmt::format("{} {}|{}|{}|{}|{}", request.Method, request.CookedUrl.FullUrl,
                       request.KeepAlive ? "keep" : "close", headers, request.Body, rest);
}

// The middle piece is a single byte, so at each offset the parser has to stop and resume both
// before and after that byte. At offset 0 the first piece is empty, which must do no harm.
TEST(RequestParser, ValidRequestsMeanTheSameWhereverTheyAreSplit) {
    // Blank lines before a request are skipped, and an absolute target outranks the Host header.
    // Cookies are joined with "; ", while repeated unknown headers stay apart and lose only their
    // outer blanks. Of the PATCH body, the five bytes counted are two line breaks and "x", so
    // "next" is left over. Chunk sizes are hexadecimal: "02" and "A" give 2 + 10 = 12 bytes. Chunk
    // extensions and the trailing Cookie and X-Sum leave no trace in the summary.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"GET /a?b=%20 HTTP/1.1\r\nHost: h\r\n\r\nGET", "GET http://h:80/a?b=%20|keep|||GET"},
        {"\r\n\r\nHEAD / HTTP/1.0\r\n\r\n", "HEAD http://[::1]:8080/|close|||"},
        {"GET /a HTTP/1.1\r\nHost: shop.example:9999\r\n\r\n", "GET http://shop.example:9999/a|keep|||"},
        {"GET /\xC3\xA4/%C3%A4?\xE2\x82\xAC HTTP/1.1\r\nHost: h\r\n\r\n", "GET http://h:80/ä/ä?€|keep|||"},
        {"PUT / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n"
         "1 ; a = \"b\\\";c\" ;d;e=f\t;g\r\nx\r\n0;h\r\n\r\n",
         "PUT http://h:80/|keep||x|"},
        {"GET / HTTP/1.0\r\nConnection: Keep-Alive\r\nHost: [::1]:1\r\n\r\n", "GET http://[::1]:1/|keep|||"},
        {"GET HTTP://far:81?q HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n", "GET http://far:81/?q|close|||"},
        {"OPTIONS * HTTP/1.1\r\nHost: h\r\nCookie: a=1\r\nX-A:\r\ncookie: b=2\r\nX-A: \t v\tw \r\n\r\n",
         "OPTIONS http://h:80/|keep|a=1; b=2<X-A=><X-A=v\tw>||"},
        {"PATCH / HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\n\r\n\r\nxnext",
         "PATCH http://h:80/|keep||\r\n\r\nx|next"},
        {"BREW / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: Chunked\r\n\r\n"
         "02 ;a=\"b\"\r\nab\r\nA\r\n0123456789\r\n000\r\nCookie: late\r\nX-Sum: 1\r\n\r\nnext",
         "BREW http://h:80/|keep||ab0123456789|next"},
    };
    for (const auto& [text, meaning] : cases)
        for (size_t at = 0; at < text.size(); ++at)
            ASSERT_EQ(Parse({text.substr(0, at), text.substr(at, 1), text.substr(at + 1)}), meaning)
                << "split at " << at;
}

TEST(RequestParser, FindsEachKnownHeaderUnderItsIdInAnyCase) {
    // The position in this table is the header's id, so the order has to follow the enumeration.
    // The mixed case is part of the test.
    constexpr std::string_view cNames[HttpHeaderRequestMaximum] = {"cache-control",
                                                                   "CONNECTION",
                                                                   "Date",
                                                                   "keep-alive",
                                                                   "Pragma",
                                                                   "TRAILER",
                                                                   "Transfer-Encoding",
                                                                   "upgrade",
                                                                   "Via",
                                                                   "Warning",
                                                                   "Allow",
                                                                   "content-length",
                                                                   "Content-Type",
                                                                   "CONTENT-ENCODING",
                                                                   "Content-Language",
                                                                   "content-location",
                                                                   "Content-MD5",
                                                                   "Content-Range",
                                                                   "Expires",
                                                                   "last-modified",
                                                                   "Accept",
                                                                   "ACCEPT-CHARSET",
                                                                   "Accept-Encoding",
                                                                   "Accept-Language",
                                                                   "Authorization",
                                                                   "cookie",
                                                                   "Expect",
                                                                   "From",
                                                                   "Host",
                                                                   "If-Match",
                                                                   "if-modified-since",
                                                                   "If-None-Match",
                                                                   "If-Range",
                                                                   "If-Unmodified-Since",
                                                                   "max-forwards",
                                                                   "Proxy-Authorization",
                                                                   "Referer",
                                                                   "RANGE",
                                                                   "te",
                                                                   "TRANSLATE",
                                                                   "User-Agent"};
    // Origin is known to the parser but not to us. Framing and expectations have tests of their own.
    std::string head = "POST / HTTP/1.1\r\nOrigin: o\r\nX-Known: no\r\n";
    // Each header carries its own id as its value, such as "Via: 8", so that two swapped entries
    // show. Content-Length must be 0, or the parser would wait for a body. Transfer-Encoding is
    // left out because it is refused beside a Content-Length, and Expect because a value like "26"
    // is refused too.
    for (size_t id = 0; id < std::size(cNames); ++id)
        if (id != HttpHeaderTransferEncoding && id != HttpHeaderExpect)
            head += fmt::format("{}: {}\r\n", cNames[id], id == HttpHeaderContentLength ? "0" : std::to_string(id));
    head += "\r\n";

    const httpapi::TLimits limits;
    httpapi::TParsedRequest request(limits);
    request.Address = {"::1", "::1", 50'000, 8080};
    // Parse advances this view, not the string behind it, which has to stay alive as long as the
    // view is read.
    std::string_view input = head;
    ASSERT_EQ(request.Parse(input), nullptr);
    ASSERT_TRUE(request.IsComplete());
    for (size_t id = 0; id < std::size(cNames); ++id) {
        const std::string_view value = request.Headers.KnownHeaders[id];
        // A header that was not sent has a null data pointer, which tells it from one sent with an
        // empty value.
        if (id == HttpHeaderTransferEncoding || id == HttpHeaderExpect)
            EXPECT_EQ(value.data(), nullptr) << cNames[id];
        else
            EXPECT_EQ(value, id == HttpHeaderContentLength ? "0" : std::to_string(id)) << cNames[id];
    }
    // Unknown headers keep the order and the spelling in which they arrived.
    EXPECT_THAT(request.Headers.UnknownHeaders, testing::ElementsAre(testing::Field(&THTTP_HEADER::Name, "Origin"),
                                                                     testing::Field(&THTTP_HEADER::Name, "X-Known")));
}

TEST(RequestParser, RefusesABadHeadWhereverItIsSplit) {
    // In turn: a bare line feed, two carriage returns, a carriage return inside a value, a
    // continued line that starts with a tab, a DEL byte, and a carriage return too many before the
    // end of the head. A parser that looks for line ends within one piece only could miss some of
    // these when the pair is torn apart.
    const std::string_view cases[] = {
        "GET / HTTP/1.1\r\nHost: h\nA: b\r\n\r\n",      "GET / HTTP/1.1\r\nHost: h\r\rA: b\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: h\r\nA: b\rc\r\n\r\n", "GET / HTTP/1.1\r\nHost: h\r\n\tb\r\n\r\n",
        "GET / HTTP/1.1\r\nHost: h\r\nA: \x7F\r\n\r\n", "GET / HTTP/1.1\r\nHost: h\r\n\r\r\n",
    };
    // The splits are those of the valid requests, so a refusal may not depend on seeing the bad
    // byte together with its neighbours.
    for (const std::string_view text : cases)
        for (size_t at = 0; at < text.size(); ++at)
            ASSERT_EQ(Parse({text.substr(0, at), text.substr(at, 1), text.substr(at + 1)}), "400")
                << "split at " << at << " of " << text;
}

TEST(RequestParser, CooksThePath) {
    // Escapes are decoded once and before dot segments are resolved, so "%2e%2E" climbs, while
    // "%252e" becomes the plain text "%2e". Backslashes, "%5c" and "%2f" count as slashes:
    // "/a\..\..%5cb%2f..%2fc" is read as "/a/../../b/../c" and ends as "/c". Climbing stops at the
    // root. An escaped question mark stays in the path, and the query after the real one is left
    // as it came, even "%zz". Escaped bytes that are not valid UTF-8 are read as Latin-1, so
    // "%c0%ae" gives two letters and never a dot.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/a/./b/../c", "/a/c"},
        {"/a/b/..", "/a/"},
        {"/../../etc/passwd", "/etc/passwd"},
        {"/a/%2e%2E/%2e/b", "/b"},
        {"/a\\..\\..%5cb%2f..%2fc", "/c"},
        {"/%252e%252e/a", "/%2e%2e/a"},
        {"/a//b/.../.c", "/a//b/.../.c"},
        {"/a%3Fb%23c+d?x=/../%zz", "/a?b#c+d?x=/../%zz"},
        {"/%C3%A4%E4", "/ää"},
        {"/%c0%ae%c0%ae/a", "/À®À®/a"},
    };
    // A Host without a port means port 80, not the 8080 of the local address.
    for (const auto& [target, cooked] : cases)
        EXPECT_EQ(Parse({Get(target)}), Concat("GET http://localhost:80", cooked, "|keep|||"));
}

/// Requests that a front end and this service might read two ways, each with the status that refuses it.
std::vector<std::pair<std::string, int>> MalformedRequests() {
    // Ends inside the head, so that each case can add header lines and close the head itself.
    const std::string post = "POST / HTTP/1.1\r\nHost: h\r\n";
    // The head is closed here, and what a case appends is read as chunks.
    const std::string chunked = post + "Transfer-Encoding: chunked\r\n\r\n";
    // Two numbers are chosen to wrap: 18446744073709551617 and the chunk size 10000000000000001
    // are both 2^64 + 1, which would pass for 1 in 64 bits. 268435457 and the chunk size 10000001
    // are the same number, one above 256 MiB, and give 413 because they are well formed but too
    // large. Repeated lengths are refused even when they agree. A method with a forbidden
    // character gives 400, one of 33 letters 501. The value with a zero byte needs the s suffix,
    // or the text would end there.
    return {
        {post + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
        {post + "Content-Length: 1\r\nContent-Length: 1\r\n\r\n", 400},
        {post + "Content-Length: 1, 1\r\n\r\n", 400},
        {post + "Content-Length: -1\r\n\r\n", 400},
        {post + "Content-Length: +1\r\n\r\n", 400},
        {post + "Content-Length: 0x1\r\n\r\n", 400},
        {post + "Content-Length:\r\n\r\n", 400},
        {post + "Content-Length: 18446744073709551617\r\n\r\n", 400},
        {post + "Content-Length: 268435457\r\n\r\n", 413},
        {post + "Content-Length : 1\r\n\r\n", 400},
        {post + "Content-Length: 1\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {post + "Transfer-Encoding: chunked\r\nContent-Length: 1\r\n\r\n", 400},
        {post + "Transfer-Encoding: gzip, chunked\r\n\r\n", 400},
        {post + "Transfer-Encoding: identity\r\n\r\n", 400},
        {post + "Transfer-Encoding:\r\n\r\n", 400},
        {post + "Transfer-Encoding:\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {"POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n", 400},
        {post + "Expect: miracles\r\n\r\n", 417},
        {chunked + "x\r\n", 400},
        {chunked + "\r\n", 400},
        {chunked + "-1\r\n", 400},
        {chunked + "1 1\r\n", 400},
        {chunked + "1\na\r\n0\r\n\r\n", 400},
        {chunked + "1;a\nb\r\n", 400},
        {chunked + "1\r\nab\r\n0\r\n\r\n", 400},
        {chunked + "10000000000000001\r\n", 400},
        {chunked + "10000001\r\n", 413},
        {chunked + "0\r\nGET / HTTP/1.1\r\n\r\n", 400},
        {chunked + "0\r\nA B: c\r\n\r\n", 400},
        {chunked + "0\r\nA: \x01\r\n\r\n", 400},
        {chunked + "1;" + std::string(70'000, 'x'), 431},
        {"GET / HTTP/1.1\r\n\r\n", 400},
        {Get("/", "Host: localhost\r\n"), 400},
        {"GET / HTTP/1.1\r\nHost:\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: a/b\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: u@h\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: h:65536\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: h:0\r\n\r\n", 400},
        {"GET http://h:0/ HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"GET / HTTP/1.1\r\nHost: [h]\r\n\r\n", 400},
        {"GET / HTTP/1.1\nHost: h\n\n", 400},
        {Get("/", "A: b\r\n c\r\n"), 400},
        {Get("/", "A: b\rc\r\n"), 400},
        {Get("/", "A: b\0c\r\n"s), 400},
        {Get("/", ": b\r\n"), 400},
        {Get("/", "A(b): c\r\n"), 400},
        {Get("/", "A: " + std::string(65'536, 'x') + "\r\n"), 431},
        {Get("/a\x7F"), 400},
        {Get("/a\tb"), 400},
        {Get("/a b"), 400},
        {Get("/a%00"), 400},
        {Get("/a%0D%0A"), 400},
        {Get("/a%2"), 400},
        {Get("/a#b"), 400},
        {Get("a"), 400},
        {Get("*"), 400},
        {Get("ftp://h/"), 400},
        {"GET http://u@h/ HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"GET /\r\n\r\n", 400},
        {"GET / HTTP/2.0\r\n\r\n", 505},
        {"\x16\x03\x01\x02", 400},
        {"GET  / HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"G@T / HTTP/1.1\r\nHost: h\r\n\r\n", 400},
        {"GET / HTTP/0.9\r\nHost: h\r\n\r\n", 505},
        {chunked + "1;\r\na\r\n0\r\n\r\n", 400},
        {chunked + "1;;a\r\na\r\n0\r\n\r\n", 400},
        {chunked + "1;[a]\r\na\r\n0\r\n\r\n", 400},
        {chunked + "1;a[b\r\na\r\n0\r\n\r\n", 400},
        {chunked + "1;a=\r\na\r\n0\r\n\r\n", 400},
        {chunked + "1;a b\r\na\r\n0\r\n\r\n", 400},
        {chunked + "1;a=b c\r\na\r\n0\r\n\r\n", 400},
        {chunked + "1;a=\"b\" c\r\na\r\n0\r\n\r\n", 400},
        {chunked + "1;a=\"b\r\na\r\n0\r\n\r\n", 400},
        {chunked + "1;a=b=c\r\na\r\n0\r\n\r\n", 400},
        {chunked + "1;a \r\na\r\n0\r\n\r\n", 400},
        {std::string(33, 'G') + " / HTTP/1.1\r\nHost: h\r\n\r\n", 501},
        {std::string(70'000, 'G') + " / HTTP/1.1\r\nHost: h\r\n\r\n", 501},
        {Get("/a\xC0\xAF"), 400},
        {Get("/\xE4"), 400},
        {Get("/?q=\xFF"), 400},
        {Get("/\xED\xA0\x80"), 400},
        {post + "Content-Length: 268435457\r\n\r\nabc", 413},
    };
}

TEST(RequestParser, RefusesMalformedRequestsWhereverTheyAreSplit) {
    for (const auto& [malformed, status] : MalformedRequests()) {
        // The added request gives the parser something to run on into: if it took the malformed
        // one as complete, the summary would appear in place of the status.
        const std::string text = malformed + Get("/smuggled");
        // Below 1024 bytes the loop tries each offset. In the cases of 65'536 bytes and more it
        // takes steps of 997 through the middle, since each split parses the text anew.
        const std::string_view whole = text;
        // Every offset near where the request begins and ends, and some in between.
        for (size_t at = 0; at < whole.size(); at += at < 512 || whole.size() - at < 512 ? 1 : 997)
            ASSERT_EQ(Parse({whole.substr(0, at), whole.substr(at, 1), whole.substr(at + 1)}), std::to_string(status))
                << "split at " << at << " of " << Quoted(text);
    }
}

TEST(HttpService, RefusesMalformedRequestsAndCloses) {
    TTestServer server;
    server.Listen();
    for (const auto& [text, status] : MalformedRequests()) {
        // Some cases are tens of thousands of bytes long, so only their start is shown on failure.
        SCOPED_TRACE(text.substr(0, 100));
        // Each case needs a new connection, because a refusal ends the one it came on.
        TRawConnection client(server.Port);
        client.Send(text + Get("/smuggled"));
        // Returns at the end of the connection, so it also shows that the server closes it.
        const std::string replies = client.ReadToEnd();
        EXPECT_THAT(replies, StartsWith(fmt::format("HTTP/1.1 {} ", status)));
        EXPECT_THAT(replies, EndsWith("Connection: close\r\n\r\n"));
        // Searches from 1 because the refusal itself begins with "HTTP/" at 0; a second match
        // would be another reply.
        EXPECT_EQ(replies.find("HTTP/", 1), std::string::npos) << "The smuggled request was answered.";
    }
}

}  // namespace
}  // namespace corvane::test
