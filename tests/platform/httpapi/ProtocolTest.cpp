/*
 * Tests the service from both ends: a client sends raw bytes over a connection, while a handler on
 * the server's worker thread inspects the request and answers it. Two tests call the builder of
 * reply heads directly, with no server. What a handler captures by reference is declared before
 * the server, whose destructor joins the worker, so it outlives the last call. Where both sides
 * have to meet, events or repeated checks set the order.
 */
#include <fmt/core.h>
#include <sys/socket.h>

#include "platform/httpapi/internal/ReplyHead.h"
#include "platform/httpapi/internal/RequestParser.h"
#include "platform/rtl/Streams.h"
#include "tests/platform/httpapi/Fixture.h"

namespace corvane::test {
namespace {

using namespace std::string_view_literals;

TEST(HttpService, DescribesTheRequest) {
    TTestServer server([](THTTP_REQUEST& request) {
        EXPECT_EQ(request.Verb, HttpVerbPROPPATCH);
        EXPECT_EQ(request.Address.RemoteAddress, "127.0.0.1");
        // Large, but still under the size at which the parser answers 431.
        EXPECT_EQ(request.Headers.KnownHeaders[HttpHeaderUserAgent].size(), 60'000u);
        Reply(request, fmt::format("{}|{}|{}|{}", request.Method, request.RawUrl, request.CookedUrl.AbsPath,
                                   request.CookedUrl.QueryString));
    });
    server.Listen();
    const std::string reply =
        server.Ask("PATCH /a%3Fb?c%20 HTTP/1.1\r\nHost: h\r\nuser-agent: " + std::string(60'000, 'x') + "\r\n\r\n");
    // RawUrl keeps the escapes. In AbsPath "%3F" has become a question mark, while the query keeps
    // its "%20" and its leading "?".
    EXPECT_THAT(reply, EndsWith("PATCH|/a%3Fb?c%20|/a?b|?c%20"));
    EXPECT_THAT(reply,
                testing::ContainsRegex("Date: [A-Z][a-z]{2}, [0-9]{2} [A-Z][a-z]{2} 2[0-9]{3} [0-9:]{8} GMT\r\n"));
}

TEST(HttpService, DescribesEachRequestOfAConnectionByItselfAlone) {
    TTestServer server([](THTTP_REQUEST& request) {
        const THTTP_REQUEST_HEADERS& headers = request.Headers;
        Reply(request,
              fmt::format("{}|{}|{}|{}|{}", request.Method, headers.KnownHeaders[HttpHeaderAccept],
                          headers.UnknownHeaders.size(), request.CookedUrl.QueryString, ReceiveBody(request).Bytes));
    });
    server.Listen();
    // Rich and poor requests alternate, so that a header, query or body left over from the one
    // before would show in the next description. The two Accept lines arrive as one value, "x, y".
    const struct {
        std::string Request;
        std::string Description;
    } cases[] = {
        {"POST /a?q=1 HTTP/1.1\r\nHost: h\r\nAccept: x\r\nAccept: y\r\nX-A: 1\r\nX-B: 2\r\n"
         "Content-Length: 4\r\n\r\nbody",
         "POST|x, y|2|?q=1|body"},
        {"GET /b HTTP/1.1\r\nHost: h\r\n\r\n", "GET||0||"},
        {"PUT /c?r HTTP/1.1\r\nHost: h\r\nX-C: 3\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n",
         "PUT||1|?r|ok"},
        {"GET /d HTTP/1.1\r\nHost: h\r\n\r\n", "GET||0||"},
    };
    TRawConnection client(server.Port);
    // With several rounds on one connection, the first request also follows the last.
    for (int round = 0; round < 3; ++round) {
        for (const auto& [request, description] : cases) {
            client.Send(request);
            ASSERT_THAT(client.ReadHttpReply(), EndsWith("\r\n\r\n" + description)) << request;
        }
    }
}

TEST(HttpService, AnswersPipelinedRequestsInOrderEvenAfterTheClientHasFinishedSending) {
    TTestServer server;
    server.Listen();
    TRawConnection client(server.Port);
    // The body is larger than one read of the handler's buffer, and the requests behind it already
    // wait on the connection.
    std::string requests = "HEAD /head HTTP/1.1\r\nHost: h\r\n\r\n" + Post(Pattern(70'000), 70'000);
    for (int i = 0; i < 300; ++i)
        requests += Get(fmt::format("/{}", i));
    client.Send(requests);
    // Closes only the sending side; the replies must still arrive.
    shutdown(client.GetHandle(), SHUT_WR);

    // The reply to HEAD announces the 5 bytes of "/head" without sending them, so it is read just
    // up to the blank line.
    EXPECT_THAT(client.ReadUntil("\r\n\r\n"), HasSubstr("Content-Length: 5\r\n"));
    EXPECT_THAT(client.ReadHttpReply(), testing::AllOf(StartsWith("HTTP/1.1 200"), EndsWith(Pattern(70'000))));
    for (int i = 0; i < 300; ++i)
        ASSERT_THAT(client.ReadHttpReply(), EndsWith(fmt::format("\r\n\r\n/{}", i)));
    // Nothing may follow the last reply, and the server has to close the connection by itself.
    EXPECT_EQ(client.ReadToEnd(), "");
}

TEST(HttpService, KeepsAnOldClientsConnectionOnlyWhenAsked) {
    TTestServer server;
    server.Listen();
    TRawConnection client(server.Port);
    // HTTP/1.0 closes by default. The second request does not ask to stay, so reading to the end
    // finishes there.
    client.Send("GET /a HTTP/1.0\r\nConnection: keep-alive\r\n\r\n");
    EXPECT_THAT(client.ReadHttpReply(), EndsWith("Connection: keep-alive\r\n\r\n/a"));
    client.Send("GET /b HTTP/1.0\r\n\r\n");
    EXPECT_THAT(client.ReadToEnd(), EndsWith("Connection: close\r\n\r\n/b"));
}

TEST(HttpService, InvitesABodyOnlyWhenItIsWelcome) {
    TTestServer server;
    // Only "/in/" is registered, which makes "/out/" the address that is not welcome.
    ASSERT_EQ(server.Add("localhost", server.Port, "/in/"), NO_ERROR);
    constexpr std::string_view cRest = " HTTP/1.1\r\nHost: h\r\nExpect: 100-continue\r\nContent-Length: 2\r\n\r\n";
    TRawConnection client(server.Port);
    client.Send(Concat("PUT /in/", cRest));
    EXPECT_EQ(client.ReadUntil("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
    // The body is sent only after the invitation, as a client that expects one would do.
    client.Send("ok");
    EXPECT_THAT(client.ReadHttpReply(), EndsWith("/in/ok"));
    // The two bytes of the body are never sent, so the 404 must come without waiting for them and
    // without a "100 Continue" first.
    EXPECT_THAT(server.Ask(Concat("PUT /out/", cRest)), StartsWith("HTTP/1.1 404"));
}

TEST(HttpService, NeverTakesAnUnreadBodyForARequest) {
    // Answers without reading the body, so the service has to deal with what is left.
    TTestServer server([](THTTP_REQUEST& request) { Reply(request, request.CookedUrl.AbsPath); });
    server.Listen();
    TRawConnection client(server.Port);
    const std::string inner = Get("/smuggled");
    // The body is itself a complete request. The service has to skip exactly its length to find
    // "/next" behind it.
    client.Send(Post(inner, inner.size()) + Get("/next"));
    EXPECT_THAT(client.ReadHttpReply(), EndsWith("\r\n/"));
    EXPECT_THAT(client.ReadHttpReply(), EndsWith("/next"));

    std::string large;
    // This much unread data is not skipped; the connection is closed after the reply instead.
    while (large.size() < 300'000)
        large += inner;
    client.Send(Post(large, large.size()));
    EXPECT_THAT(client.ReadToEnd(), EndsWith("Connection: close\r\n\r\n/"));
}

TEST(HttpService, ReportsALargeBodyThatGoesWrong) {
    const std::string start = Pattern(200'000);
    // 30d40 is 200'000 in hexadecimal, the size of the pattern.
    const std::string chunked =
        Concat("POST / HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n30d40\r\n", start, "\r\n");
    // The first two bodies break off, one by 50'000 bytes and one before its last chunk, and get
    // no reply. "junk" is not a chunk size. The last case announces 400'000 bytes in all, over the
    // limit of 300'000. The handler never replies, so the statuses come from the service.
    const std::tuple<std::string, TErrorCode, std::string_view> cases[] = {
        {Post(start, 250'000), ERROR_HANDLE_EOF, ""},
        {chunked, ERROR_CONNECTION_INVALID, ""},
        {chunked + "junk", ERROR_CONNECTION_INVALID, "HTTP/1.1 400"},
        {chunked + "30d40\r\n", ERROR_CONNECTION_INVALID, "HTTP/1.1 413"},
    };
    std::atomic<TErrorCode> result = NO_ERROR;
    TTestServer server([&](THTTP_REQUEST& request) { result = ReceiveBody(request).Result; }, "MaxBodyBytes = 300000");
    server.Listen();
    for (const auto& [text, expected, status] : cases) {
        TRawConnection client(server.Port);
        client.Send(text);
        shutdown(client.GetHandle(), SHUT_WR);
        EXPECT_EQ(client.ReadToEnd().substr(0, 12), status);
        // The connection may end before the worker has stored its result. Waiting for a change
        // works because ReceiveBody never returns NO_ERROR.
        ASSERT_TRUE(Eventually([&] { return result != NO_ERROR; }));
        // Resets the result, or the next case would take this one for its own.
        EXPECT_EQ(result.exchange(NO_ERROR), expected);
    }
}

TEST(HttpService, KeepsLineBreaksInHeadersOffTheWire) {
    TTestServer server([](THTTP_REQUEST& request) {
        // The sv suffix keeps the zero byte and the "x" after it in the value.
        const THTTP_HEADER headers[] = {{"A", "1\r\nEvil: 1\0x"sv}, {"B\r\nEvil", "2"}, {"Date", "today"}};
        std::uint64_t sent = 0;
        HttpSendHttpResponse(request, 0, {204, "Fine\r\nEvil: 3", headers}, sent);
    });
    server.Listen();
    // Each breaking byte in a value or reason becomes one space, hence two for "\r\n". The header
    // with a break in its name is dropped whole.
    EXPECT_EQ(server.Ask(Get("/")), "HTTP/1.1 204 Fine  Evil: 3\r\nA: 1  Evil: 1 x\r\nDate: today\r\n\r\n");
}

TEST(ReplyHead, TakesThePlaceOfWhatItsBufferHeld) {
    const httpapi::TLimits limits;
    httpapi::TParsedRequest request(limits);
    request.Verb = HttpVerbGET;
    request.Version = HTTP_VERSION_1_1;
    const std::string longValue(2'000, 'x');
    const THTTP_HEADER headers[] = {{"Date", "today"}, {"X-Long", longValue}};
    // Both calls use this string. The second head is shorter, so any rest of the first would show
    // at its end.
    std::string text;
    ASSERT_TRUE(httpapi::TReplyHead::Make(request, {200, "OK", headers}, 5, true, text));
    EXPECT_EQ(text, "HTTP/1.1 200 OK\r\nDate: today\r\nX-Long: " + longValue + "\r\nContent-Length: 5\r\n\r\n");
    // Takes only the first of the two headers. A 204 has no body, so no Content-Length is written.
    ASSERT_TRUE(httpapi::TReplyHead::Make(request, {204, "No", {headers, 1}}, 0, true, text));
    EXPECT_EQ(text, "HTTP/1.1 204 No\r\nDate: today\r\n\r\n");
}

TEST(ReplyHead, KeepsEveryValueOnItsOwnLine) {
    const httpapi::TLimits limits;
    httpapi::TParsedRequest request(limits);
    request.Verb = HttpVerbGET;
    request.Version = HTTP_VERSION_1_1;
    std::string allBytes;
    for (int c = 0; c < 256; ++c)
        allBytes += static_cast<char>(c);
    // Every byte at every place in a word, and a breaking byte as the last of values of every length.
    std::vector<std::pair<std::string, std::string>> cases;
    // Eight shifts put each byte at each offset of an eight-byte word, in case the value is
    // scanned by words.
    for (size_t shift = 0; shift < 8; ++shift) {
        std::string expected = std::string(shift, 'x') + allBytes;
        for (char& c : expected)
            if (httpapi::IsControl(c) && c != '\t')
                c = ' ';
        cases.emplace_back(std::string(shift, 'x') + allBytes, expected);
    }
    for (size_t length = 0; length < 20; ++length)
        for (const char breaking : {'\r', '\n', '\0', '\x7F'})
            cases.emplace_back(std::string(length, 'y') + breaking, std::string(length, 'y') + ' ');
    for (const auto& [value, expected] : cases) {
        // A Date given here is used in place of the current time, which keeps the expected text
        // fixed.
        const THTTP_HEADER headers[] = {{"Date", "today"}, {"X-Value", value}};
        std::string text;
        ASSERT_TRUE(httpapi::TReplyHead::Make(request, {200, "OK", headers}, 0, true, text));
        EXPECT_EQ(text, "HTTP/1.1 200 OK\r\nDate: today\r\nX-Value: " + expected + "\r\nContent-Length: 0\r\n\r\n")
            << testing::PrintToString(value);
    }
}

TEST(HttpService, SendsABodyInPartsAndHoldsItToItsLength) {
    const TTempDir folder;
    const TFileStream file(folder.Write("file", "0123456789"), fmOpenRead);
    const std::vector<THTTP_DATA_CHUNK> many(70'000, "x");
    TTestServer server([&](THTTP_REQUEST& request) {
        // Five bytes remain from offset 5 of the ten-byte file, so asking for 6 is refused. The
        // refusals must leave the request open for the reply below.
        EXPECT_EQ(Reply(request, THTTP_FILE_CHUNK{file.GetHandle(), 5, 6}), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(Reply(request, THTTP_FILE_CHUNK{}), ERROR_INVALID_PARAMETER);
        // The path chooses the length to declare: "/70005" gives 70005, and "/" gives an empty
        // value, for which no header is sent.
        const THTTP_HEADER length{"Content-Length", request.CookedUrl.AbsPath.substr(1)};
        // "12" from offset 1, "-", and "89" from offset 8 to the end: 5 bytes, which with the
        // 70'000 before them make 70'005.
        const THTTP_DATA_CHUNK last[] = {THTTP_FILE_CHUNK{file.GetHandle(), 1, 2}, "-",
                                         THTTP_FILE_CHUNK{file.GetHandle(), 8}};
        std::uint64_t sent = 0;
        HttpSendHttpResponse(request, HTTP_SEND_RESPONSE_FLAG_MORE_DATA, {.Headers = {&length, !length.Value.empty()}},
                             sent);
        HttpSendResponseEntityBody(request, HTTP_SEND_RESPONSE_FLAG_MORE_DATA, many, sent);
        HttpSendResponseEntityBody(request, 0, last, sent);
    });
    server.Listen();
    TRawConnection client(server.Port);
    // The second request declares one byte more than the handler sends, so its connection ends and
    // the third stays unanswered.
    client.Send(Get("/70005") + Get("/70006") + Get("/70005"));
    const std::string body = "\r\n\r\n" + std::string(70'000, 'x');
    EXPECT_TRUE(client.ReadHttpReply().ends_with(body + "12-89"));
    EXPECT_EQ(Cut(client.ReadToEnd(), body).After, "12-89") << "a reply that falls short ends the connection";

    // With 70'004 declared, the last part would be one byte too long and none of it is sent.
    // Without a length, everything arrives and the end of the connection ends the body.
    for (const auto& [target, end] : {std::pair("/70004", ""), std::pair("/", "12-89")}) {
        TRawConnection other(server.Port);
        other.Send(Get(target));
        EXPECT_TRUE(other.ReadToEnd().ends_with(body + end)) << target;
    }
}

TEST(HttpService, ReportsADisconnectToTheWaitOfThatRequestOnly) {
    TEvent earlier;
    TEvent waiting;
    TEvent done;
    TTestServer server([&](THTTP_REQUEST& request) {
        if (request.RawUrl == "/answered") {
            // This wait is still pending when its request is answered, and the later disconnect
            // must not set its event.
            EXPECT_EQ(HttpWaitForDisconnect(request, &earlier), ERROR_IO_PENDING);
            Reply(request, "");
            return;
        }
        TEvent gone;
        EXPECT_EQ(HttpWaitForDisconnect(request, &gone), ERROR_IO_PENDING);
        waiting.SetEvent();
        EXPECT_EQ(gone.WaitFor(cPatience), wrSignaled);
        // The connection is already gone, so a new wait fails at once instead of staying pending.
        EXPECT_EQ(HttpWaitForDisconnect(request, &gone), ERROR_CONNECTION_INVALID);
        done.SetEvent();
    });
    server.Listen();
    TRawConnection client(server.Port);
    client.Send(Get("/answered") + Get("/poll"));
    ASSERT_EQ(waiting.WaitFor(cPatience), wrSignaled);
    client.Close();
    // By now the disconnect has been reported, so the check of the earlier event does not come too
    // soon.
    ASSERT_EQ(done.WaitFor(cPatience), wrSignaled);
    EXPECT_FALSE(earlier.IsSet());
}

TEST(HttpService, HintsAtARequestThatBeginsAloneOnAConnectionBetweenRequests) {
    std::atomic<int> served = 0;
    TTestServer server([&](THTTP_REQUEST& request) {
        // Counted before the reply, so a client that has its answer can rely on the number.
        ++served;
        Echo(request);
    });
    server.Listen();
    // Each hint notes how many requests had been served by then.
    TCvThreadSafeObject<std::vector<int>> hints;
    ASSERT_EQ(HttpSetArrivalHint(server.Queue, [&] { hints.Lock()->push_back(served); }), NO_ERROR);
    const auto given = [&] { return *hints.Lock(); };

    TRawConnection client(server.Port);
    const std::string request = Get("/a");
    client.Send(request);
    ASSERT_THAT(client.ReadHttpReply(), EndsWith("/a"));
    EXPECT_THAT(given(), testing::IsEmpty()) << "a new connection is not known to lead to the queue";
    client.Send(request);
    ASSERT_THAT(client.ReadHttpReply(), EndsWith("/a"));
    EXPECT_THAT(given(), testing::ElementsAre(1)) << "the hint comes before the request is received";

    // Only the start of the request line is sent. The hint has to come now, not when the head is
    // complete.
    client.Send(request.substr(0, 5));
    ASSERT_TRUE(Eventually([&] { return given().size() == 2; }));
    client.Send(request.substr(5));
    ASSERT_THAT(client.ReadHttpReply(), EndsWith("/a"));
    // The second request is already there when the first is done, so the pair gives one hint, at a
    // count of 3.
    client.Send(request + request);
    client.ReadHttpReply();
    ASSERT_THAT(client.ReadHttpReply(), EndsWith("/a"));
    EXPECT_THAT(given(), testing::ElementsAre(1, 2, 3)) << "once for a head in pieces, once for requests in a row";

    // Also needed because the list is declared after the server and destroyed before it.
    ASSERT_EQ(HttpSetArrivalHint(server.Queue, {}), NO_ERROR);
    client.Send(request);
    ASSERT_THAT(client.ReadHttpReply(), EndsWith("/a"));
    EXPECT_EQ(given().size(), 3u);

    EXPECT_EQ(HttpSetArrivalHint(server.Queue + 1000, [] {}), ERROR_INVALID_HANDLE);
    ASSERT_EQ(HttpShutdownRequestQueue(server.Queue), NO_ERROR);
    // A queue that is shut down is still a known handle, so the error differs from that for an
    // unknown one.
    EXPECT_EQ(HttpSetArrivalHint(server.Queue, [] {}), ERROR_OPERATION_ABORTED);
}

}  // namespace
}  // namespace corvane::test
