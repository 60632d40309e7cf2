#include <fstream>

#include "tests/network/server/ServerFixture.h"

namespace corvane::test {
namespace {

using HttpRequest = TServerFixture;

void EchoText(TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
    const auto body = request.GetBody();
    EXPECT_EQ(body, request.GetBody());
    response.SetResponseText(body ? body->AsString() : "none");
}

TEST_F(HttpRequest, DescribesUrlAndHeaders) {
    const auto serving = Serve([](TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        EXPECT_EQ(HTTPRequest(), &request);
        EXPECT_EQ(HTTPResponse(), &response);
        const TCvURLData& url = request.UrlData;
        response.SetResponseText(Concat(url.SubPath, "|", url.Document, "|", url.QueryString, "|", request.RemoteIp,
                                        "|", request.RoleName, "|", request.AuthTokenName, "|",
                                        request.GetUnknownHeaderValue("x-tag"), "|",
                                        request.GetUnknownHeaderValueEx(1).Name, "|",
                                        std::to_string(request.GetKnownHeaderValue(HttpHeaderCookie).size())));
        request.RoleName = "Must not reach the next request";
    });
    const std::string common = "|127.0.0.1|Anonymous|X-Auth-Token-" + std::to_string(Port);
    EXPECT_EQ(Get("/a/b/c%3Fd%23e?x=%20", "X-Tag: \"v\"\r\nX-Other: 1\r\n").Body,
              "a/b|c?d#e|x=%20" + common + "|v|X-Other|0");
    EXPECT_EQ(Get("/", "Cookie: " + std::string(30'000, 'c') + "\r\n").Body, "||" + common + "|||30000");
    EXPECT_EQ(HTTPRequest(), nullptr);
}

TEST_F(HttpRequest, TakesHostAndPortFromTheHostHeader) {
    const auto serving = Serve([](TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        const TCvURLData& url = request.UrlData;
        response.SetResponseText(
            Concat(std::to_string(url.Port), "|", url.Origin, "|", url.DocumentUri, "|", request.AuthTokenName));
    });
    const auto ask = [this](std::string_view head) { return Exchange(Concat("GET /a/b ", head, "\r\n\r\n")); };
    const std::pair<std::string, std::string> cases[] = {
        {"HTTP/1.1\r\nHost: shop.example:9999",
         "9999|http://shop.example:9999|http://shop.example:9999/a/b|X-Auth-Token-9999"},
        {"HTTP/1.1\r\nHost: shop.example", "80|http://shop.example|http://shop.example/a/b|X-Auth-Token"},
        {"HTTP/1.1\r\nHost: [::1]:443", "443|http://[::1]:443|http://[::1]:443/a/b|X-Auth-Token"},
        {"HTTP/1.0", Concat(std::to_string(Port), "|http://127.0.0.1:", std::to_string(Port),
                            "|http://127.0.0.1:", std::to_string(Port), "/a/b|X-Auth-Token-", std::to_string(Port))},
    };
    for (const auto& [head, expected] : cases)
        EXPECT_EQ(ask(head).Body, expected) << head;
    for (const std::string_view host : {"shop example", "shop.example:99999", "shop.example:", "shop.example:x"})
        EXPECT_EQ(ask(Concat("HTTP/1.1\r\nHost: ", host)).Status(), "400 Bad Request") << host;
}

TEST_F(HttpRequest, DecodesTheBodyByItsContentType) {
    const auto serving = Serve(EchoText);
    const std::pair<std::string_view, std::string_view> cases[] = {{"application/json", "ä"},
                                                                   {"text/xml", "ä"},
                                                                   {"application/octet-stream", "ä"},
                                                                   {"text/plain", "Ã¤"},
                                                                   {"text/html; charset=utf-8; a=b", "ä"},
                                                                   {"application/json; charset=unheard-of", "Ã¤"}};
    for (const auto& [type, expected] : cases)
        EXPECT_EQ(
            Exchange(RequestText("POST /", Concat("Content-Length: 2\r\nContent-Type: ", type, "\r\n")) + "ä").Body,
            expected)
            << type;
    EXPECT_EQ(Get("/").Body, "none");
}

/// A worker reuses a body's memory for the next request, but only that of a body that nobody holds on to.
TEST_F(HttpRequest, EachRequestHasABodyOfItsOwn) {
    std::shared_ptr<ICvBodyContent> kept;
    const auto serving = Serve([&](TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        const auto body = request.GetBody();
        TCvStringStream& stream = body->AsStream(false);
        const std::int64_t position = stream.GetPosition();
        response.SetResponseText(Concat(std::to_string(position), "|", stream.ReadToEnd(), "|", body->AsString(), "|",
                                        body->GetContentType(), "|", kept ? kept->AsString() : ""));
        if (body->GetContentType() == "text/keep")
            kept = body;
    });
    const auto post = [this](std::string_view type, std::string_view text) {
        return Exchange(RequestText("POST /", Concat("Content-Length: ", std::to_string(text.size()),
                                                     "\r\nContent-Type: ", type, "\r\n")) +
                        std::string(text))
            .Body;
    };
    EXPECT_EQ(post("text/plain", "\xE4yz"), "0|\xE4yz|\xC3\xA4yz|text/plain|");
    EXPECT_EQ(post("text/keep", "kept"), "0|kept|kept|text/keep|");
    EXPECT_EQ(post("application/json; charset=utf-8", "\xC3\xA4"),
              "0|\xC3\xA4|\xC3\xA4|application/json; charset=utf-8|kept");
    EXPECT_EQ(post("text/plain", "x"), "0|x|x|text/plain|kept");
    EXPECT_EQ(kept->GetContentType(), "text/keep");
}

TEST_F(HttpRequest, ReceivesLargeUploadsFromCurl) {
    const auto serving = Serve(EchoText);
    std::string content;
    for (int i = 0; content.size() < 1'500'000; ++i)
        content += std::to_string(i) + ' ';
    const TTempDir folder;
    const std::string file = "@" + folder.Write("upload", content);
    EXPECT_TRUE(Curl({"--data-binary", file, Url("/")}) == content);
    EXPECT_TRUE(Curl({"--data-binary", file, "-H", "Transfer-Encoding: chunked", Url("/")}) == content);
}

size_t PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word && word != "VmHWM:") {
    }
    size_t kilobytes = 0;
    status >> kilobytes;
    return kilobytes * 1024;
}

TEST_F(HttpRequest, AShortBodyFailsAndCostsOnlyWhatArrived) {
    TEvent started;
    TEvent failed;
    const auto serving = Serve([&](TCvHTTPServerRequest& request, TCvHTTPServerResponse&) {
        started.SetEvent();
        EXPECT_EQ(ErrorOf([&] { request.GetBody(); }), "EAbort: Failed to retrieve the complete content!");
        failed.SetEvent();
    });
    const size_t before = PeakResidentBytes();
    TRawConnection client(Port);
    client.Send(RequestText("POST /", "Content-Length: 250000000\r\n") + std::string(100'000, 'x'));
    ASSERT_EQ(started.WaitFor(cPatience), wrSignaled);
    client.Close();
    ASSERT_EQ(failed.WaitFor(cPatience), wrSignaled);
    EXPECT_LT(PeakResidentBytes() - before, 100'000'000u);
}

TEST_F(HttpRequest, ARawHandlerSendsItsOwnReply) {
    Server.SetOnResponse([](auto&, auto&, auto&) { ADD_FAILURE(); });
    Server.SetOnResponseRaw([](TCvCustomHTTPServer&, TCvHTTPServerResponseThread& worker) {
        std::string text;
        for (const PCvLanguageIdent language : worker.GetAcceptedLanguages())
            text += Concat(language->Language, "/", language->Sublanguage, " ");
        const std::string length = std::to_string(text.size());
        const THTTP_HEADER header{"Content-Length", length};
        const THTTP_DATA_CHUNK chunk = text;
        std::uint64_t sent = 0;
        worker.SendHttpResponse(HTTP_SEND_RESPONSE_FLAG_MORE_DATA, {.Headers = {&header, 1}}, sent);
        worker.SendHttpResponseEntityBody(0, {&chunk, 1}, sent);
    });
    EXPECT_FALSE(Server.GetOnResponse());
    Server.SetActive(true);
    EXPECT_EQ(Get("/", "Accept-Language: de-CH;q=0.8,xx,en;q=0.9,it;q=high,fr\r\n").Body, "fr/ en/ de/CH ");
    EXPECT_EQ(Get("/").Body, "en/US ");
}

TEST_F(HttpRequest, AWaitTellsWhatEndedIt) {
    TEvent first(false);
    TEvent second(false);
    TEvent waiting(false);
    std::atomic<std::int64_t> outcome = -1;
    const auto serving = Serve([&](TCvHTTPServerRequest& request, TCvHTTPServerResponse&) {
        EXPECT_EQ(request.WaitForEvents(1, {}), WAIT_TIMEOUT);
        waiting.SetEvent();
        outcome = request.WaitForEvents(cPatience, {&first, &second});
    });
    const auto outcomeOf = [&](const std::function<void(TRawConnection&)>& action) {
        TRawConnection client(Port);
        client.Send(RequestText("GET /"));
        EXPECT_EQ(waiting.WaitFor(cPatience), wrSignaled);
        action(client);
        EXPECT_TRUE(Eventually([&] { return outcome != -1; }));
        return outcome.exchange(-1);
    };
    EXPECT_EQ(outcomeOf([&](auto&) { first.SetEvent(); }), 0);
    // The client before this one has left by now, which is no concern of this wait.
    EXPECT_EQ(outcomeOf([&](auto&) { second.SetEvent(); }), 1);
    EXPECT_THAT(outcomeOf([](auto& client) { client.Close(); }), testing::AnyOf(3, WAIT_FAILED));
    EXPECT_EQ(outcomeOf([&](auto&) { Server.SetActive(false); }), 2);
}

}  // namespace
}  // namespace corvane::test
