/*
 * Runs each client against a server that sends prepared bytes and records the requests it sees.
 * The tests look from both ends: at the recorded request, for what the client put on the wire, and
 * at the response or error code, for what it made of the bytes it was sent. Replies that a
 * well-behaved server would not give are written out by hand or end in cHangUp. Where the WinHTTP
 * and WinINet clients differ by design, the expectation branches on IsWinHTTP(). Connections,
 * cookies and settings live in the client, so the order of requests within a test matters.
 */
#include <numeric>

#include "platform/common/Zlib.h"
#include "tests/network/client/ClientFixture.h"

namespace corvane::test {
namespace {

using testing::EndsWith;
using testing::StartsWith;

using Request = TClientFixture;
INSTANTIATE_TEST_SUITE_P(, Request, cBothClients, ClientName);

std::string Deflated(std::string text) {
    TMemoryStream source(std::move(text));
    TMemoryStream deflated;
    ZlCompressStream(source, deflated);
    return deflated.Bytes();
}

TEST_P(Request, SendsEachMethodWithItsBodyAndNothingElse) {
    const TScriptedServer server(Reply("204 No Content"));
    for (const TCvHTTPMethod method :
         {httpTRACE, httpOPTIONS, httpHEAD, httpGET, httpDELETE, httpPOST, httpPUT, httpPATCH}) {
        Client.Request(method, " " + server.Url("/a b/é%20?q=1 2#top") + " ");
        // Compares the whole head, so one header too many fails as well. The blanks around the
        // address and the "#top" are gone, a blank inside becomes %20, "é" becomes %C3%A9, and the
        // %20 already there is not escaped again. A body method without a body still states a
        // length of 0.
        EXPECT_EQ(server.Last().Head,
                  Concat(CvHTTPMethod[method], " /a%20b/%C3%A9%20?q=1%202 HTTP/1.1\r\nHost: ", server.Url("").substr(7),
                         "\r\nAccept: */*\r\nUser-Agent: Corvane ", IsWinHTTP() ? "WinHTTP" : "WinINet", " Client",
                         IsBodyMethod(method) ? "\r\nContent-Length: 0" : ""));
    }

    // The zero byte near the end shows that the body is sent by its length, 3,000,003 bytes, and
    // not up to a terminator. The comparison below is a plain truth test, so that a failure does
    // not print megabytes.
    const std::string large = std::string(3'000'000, 'x') + '\0' + "é";
    Client.Request(httpPUT, server.Url(), large, "text/plain");
    EXPECT_TRUE(server.Last().Body == large);
    EXPECT_EQ(server.Last().Header("Content-Type"), "text/plain");

    TMemoryStream stream("skip|send");
    // A stream is sent from its current position: "skip|" is five characters long, so only "send"
    // goes out.
    stream.SetPosition(5);
    Client.SetHTTPVersion(HTTP1_0);
    Client.Request(httpPOST, server.Url(""), &stream, "");
    EXPECT_EQ(server.Last().Line, "POST / HTTP/1.0");
    EXPECT_EQ(server.Last().Body, "send");
}

TEST_P(Request, SendsTheHeadersThatItWasPreparedWith) {
    const TScriptedServer server;
    TCvHTTPRequestHeaders& headers = Client.GetRequestHeaders();
    headers.SetUserAgent("Agent/1");
    headers.SetAccept("text/xml;text/html;q=0.5");
    headers.SetReferer("http://from/");
    headers.CacheControl.SetMaxAge(60);
    // An entry is split at its first "=", so "X-Kept=a=b" gives the value "a=b". The other two are
    // there to lose, one to AddHeader() and one to the content type passed with the body, both in
    // spite of different capitals.
    headers.CustomHeaders = {"X-Kept=a=b", "X-Replaced=old", "content-type=old/type"};
    const auto request = Client.PrepareRequest(httpPOST, server.Url(), "body", "new/type");
    // The headers were taken over when the request was prepared, so this change comes too late for
    // it, and From is expected to be missing.
    headers.SetFrom("too@late");
    request->AddHeader("x-replaced", "new");
    // The handler runs when the request is sent, so it can be set after the request was prepared
    // and still add a header.
    Client.SetOnRequest([](TObject&, ICvHTTPRequest& open) {
        open.AddHeader("X-Last", "1");
        EXPECT_THAT(open.GetHeadersText(),
                    testing::AllOf(StartsWith("POST / HTTP/1.1\r\n"), EndsWith("X-Last: 1\r\n\r\n")));
    });
    request->SendRequest();

    const std::pair<const char*, const char*> expected[] = {{"User-Agent", "Agent/1"},
                                                            {"Accept", "text/xml, text/html;q=0.5"},
                                                            {"Referer", "http://from/"},
                                                            {"Cache-Control", "max-age=60"},
                                                            {"X-Kept", "a=b"},
                                                            {"X-Replaced", "new"},
                                                            {"Content-Type", "new/type"},
                                                            {"From", ""},
                                                            {"X-Last", "1"}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(server.Last().Header(name), value) << name;
}

TEST_P(Request, RefusesLineBreaksAndOtherSchemes) {
    const TScriptedServer server;
    const std::string url = server.Url();
    const std::string evil = "x\r\nEvil: 1";
    // Each attempt puts a line break in through a different door. If one got through, the text
    // after it would reach the server as a header of its own.
    const std::function<void(ICvHTTPClient&)> attempts[] = {
        [&](auto& client) { client.Request(httpGET, url + evil); },
        [&](auto& client) { client.Request(httpPOST, url, "body", evil); },
        [&](auto& client) { client.PrepareRequest(httpGET, url, nullptr, "")->AddHeader("A", evil); },
        [&](auto& client) { client.PrepareRequest(httpGET, url, nullptr, "")->AddHeader("A\nB", "x"); },
        [&](auto& client) { client.PrepareRequest(httpGET, url, nullptr, "")->AddCookie("a", evil); },
        [](auto& client) { client.GetRequestHeaders().SetReferer("x\ny"); },
        [&](auto& client) { client.GetRequestHeaders().CustomHeaders.Add("A=" + evil); },
        [&](auto& client) { client.GetSession().SetUserAgent(evil); },
        [&](auto& client) { client.SetAuthentication(authOAuth2), client.GetOAuth().SetAccessToken(evil, 3600); },
    };
    for (const auto& attempt : attempts) {
        // A new client for each attempt, so that a bad value left in one cannot make the next one
        // fail. Cookies are set to manual because AddCookie() is refused otherwise, which would
        // hide the error looked for.
        TCvHTTPClient client(IsWinHTTP());
        client.SetCookieHandling(chManual);
        // The plain request after the attempt is for setters that might only store the value: the
        // error may come from either call. If the attempt throws, the request is not made.
        EXPECT_THAT(ErrorOf([&] { attempt(client), client.Request(httpGET, url); }),
                    StartsWith(IsWinHTTP() ? "ECvWinHTTPInvalidArgument: " : "ECvWinINetInvalidArgument: "))
            << &attempt - attempts;
    }
    EXPECT_EQ(CodeOfGet("ftp" + url.substr(4)), 12006);
    // Proves that the refusals came before anything was sent.
    EXPECT_EQ(server.Requests().size(), 0);
}

TEST_P(Request, GivesStatusHeadersAndBody) {
    // The interim 103 must be skipped together with its headers, so X-Early is not to be found in
    // the final response.
    const TScriptedServer server(
        "HTTP/1.1 103 Early Hints\r\nX-Early: 1\r\n\r\n" +
        Reply(
            "404 Gone Fishing", "nothing hére",
            "X-Twice: 1\r\nx-twice: 2\r\nX-E:\r\nX-E: b\r\nSet-Cookie: sidecar=no\r\nSet-Cookie: sid=a=b; Path=/\r\n"));
    const auto response = Client.Request(httpGET, server.Url(), false);
    EXPECT_EQ(response->GetStatus().StatusMsg, "Gone Fishing");
    EXPECT_EQ(response->GetResponseHeaders().GetName(0), "HTTP/1.1 404 Gone Fishing");
    // WinHTTP joins the values of a repeated header with a line break, and WinINet gives the first
    // alone. An empty first value counts too: X-E gives "\r\nb" or "".
    EXPECT_EQ(response->GetHeaderValue("X-TWICE"), IsWinHTTP() ? "1\r\n2" : "1");
    EXPECT_EQ(response->GetHeaderValue("X-E"), IsWinHTTP() ? "\r\nb" : "");
    EXPECT_EQ(response->GetHeaderValue("X-Early"), "");
    // The name must match whole: "sidecar" comes first and begins with "sid", and "si" is only the
    // start of one. The value keeps its own "=" and the attributes behind it.
    EXPECT_EQ(response->GetCookieValue("sid"), "a=b; Path=/");
    EXPECT_EQ(response->GetCookieValue("si"), "");
    EXPECT_EQ(response->GetResponse(), "nothing hére");
    EXPECT_EQ(ErrorOf([&] { response->CheckError(); }), "ECvHTTPException: nothing hére");
    EXPECT_EQ(CodeOfGet(server.Url()), 404);
}

TEST_P(Request, ReadsABodyAsItArrivesWithProgress) {
    const std::string body(20'000'000, 'b');
    const TScriptedServer server(Reply("200 OK", body));
    std::vector<std::int64_t> pieces;
    Client.SetOnProgress([&](TObject& sender, TStream&, std::int64_t bytesRead, std::int64_t totalBytes) {
        EXPECT_EQ(&sender, &Client.GetAsComponent());
        EXPECT_EQ(totalBytes, std::ssize(body));
        // Each call reports the size of one piece, not a running total, so the pieces must add up
        // to the 20,000,000 bytes of the body. More than one piece shows that the body was not
        // handed over in one go.
        pieces.push_back(bytesRead);
    });
    TMemoryStream data;
    Client.Request(httpGET, server.Url())->GetResponseData(data);
    EXPECT_TRUE(data.Bytes() == body);
    EXPECT_GT(pieces.size(), 1);
    EXPECT_EQ(std::accumulate(pieces.begin(), pieces.end(), std::int64_t{0}), std::ssize(body));
}

TEST_P(Request, DecodesBodies) {
    // The coding's name is matched in any case, gzip is passed through undecoded, and an empty
    // deflate body is no error. The chunks of 1 and 2 bytes join to "abc" without the trailer, and
    // a reply that gives no length ends where the connection does.
    const std::pair<std::string, std::string> cases[] = {
        {Reply("200 OK", Deflated("inflated"), "Content-Encoding: Deflate\r\n"), "inflated"},
        {Reply("200 OK", "as it came", "Content-Encoding: gzip\r\n"), "as it came"},
        {Reply("200 OK", "", "Content-Encoding: deflate\r\n"), ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n2\r\nbc\r\n0\r\nX-Trailer: 1\r\n\r\n", "abc"},
        {"HTTP/1.0 200 OK\r\n\r\nto the end" + cHangUp, "to the end"},
    };
    for (const auto& [reply, body] : cases)
        EXPECT_EQ(Get(TScriptedServer(reply).Url()), body);
}

TEST_P(Request, NeverPassesADamagedResponseAsComplete) {
    const std::string deflated = Deflated("some text that is cut short");
    // Three ways to be cut short: 4 bytes of a promised 10, chunks without the closing zero, and a
    // deflate stream that lacks its last 6 bytes.
    for (const std::string& reply :
         {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf" + cHangUp,
          "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nhalf\r\n" + cHangUp,
          Reply("200 OK", deflated.substr(0, deflated.size() - 6), "Content-Encoding: deflate\r\n")}) {
        const TScriptedServer server(reply);
        const auto response = Client.Request(httpGET, server.Url());
        EXPECT_THROW(response->GetResponse(), Exception) << reply;
        // Reading again must fail again; half a body returned by the second call would pass for
        // the whole.
        EXPECT_THROW(response->GetResponse(), Exception) << reply;
    }

    std::string manyHeaders;
    // Each header takes 1005 bytes, so the loop stops after 279 of them, at 280,395 bytes.
    while (manyHeaders.size() < 280'000)
        manyHeaders += "X: " + std::string(1000, 'x') + "\r\n";
    // Hanging up before the first byte and in the middle of the head give the same code. A reply
    // that is not HTTP and a head that is too large each have their own.
    const std::pair<std::string, int> heads[] = {{cHangUp, 12030},
                                                 {"HTTP/1.1 200 OK\r\nX-Half: 1\r\n" + cHangUp, 12030},
                                                 {"SSH-2.0-hello\r\n\r\n" + cHangUp, 12152},
                                                 {Reply("200 OK", "", manyHeaders), 12182}};
    for (const auto& [reply, code] : heads)
        EXPECT_EQ(CodeOfGet(TScriptedServer(reply).Url()), code) << reply.substr(0, 40);
}

TEST_P(Request, OptionsPrunesTheMethods) {
    const auto all = TCvHTTPMethods::FromMask(0x1FF);
    // The full set is the answer when no header narrows it. A 405 does not narrow it even with an
    // Allow header, while a 404 with one does.
    const std::pair<std::string, TCvHTTPMethods> cases[] = {
        {Reply("405 No", "text", "Allow: GET\r\n"), all},
        {Reply("200 OK", "text"), all},
        {Reply("404 No", "text", "Allow: get, HEAD\r\n"), {httpGET, httpHEAD}},
        {Reply("200 OK", "text", "Access-Control-Allow-Methods: PUT\r\n"), {httpPUT}},
    };
    for (const auto& [reply, methods] : cases) {
        TMemoryStream output;
        EXPECT_EQ(Client.Options(TScriptedServer(reply).Url(), &output), methods) << reply;
        // The body is copied to the output whatever the status was.
        EXPECT_EQ(output.Bytes(), "text");
    }
}

TEST_P(Request, CookiesComeBackAutomaticallyOrFromTheList) {
    const TScriptedServer server(Reply("200 OK", "", "set-cookie: sid=1; Path=/app; SameSite=Lax\r\n"));
    Client.GetRequestHeaders().SetCookie("own=2");
    Get(server.Url("/app/login"));
    Get(server.Url("/app/x"));
    // The stored cookie comes first, and the one set in the request headers follows it.
    EXPECT_EQ(server.Last().Header("Cookie"), "sid=1; own=2");
    EXPECT_THAT(ErrorOf([&] { Client.PrepareRequest(httpGET, server.Url(), nullptr, "")->AddCookie("a", "b"); }),
                EndsWith("Exception: Adding Cookies is only allowed when the CookieHandling is sset the chManual!"));

    Client.SetCookieHandling(chManual);
    const auto request = Client.PrepareRequest(httpGET, server.Url("/app/x"), nullptr, "");
    request->AddCookie("added", "3");
    request->SendRequest();
    // In manual mode the session's list supplies "sid=1" and AddCookie() adds to it, while "own=2"
    // from the request headers is no longer sent.
    EXPECT_EQ(server.Last().Header("Cookie"), "sid=1; added=3");
    // Cleared just before the request, because each reply sets the cookie anew.
    Client.GetSession().GetCookies().Clear();
    Get(server.Url("/app/x"));
    EXPECT_EQ(server.Last().Header("Cookie"), "");
}

TEST_P(Request, AFloodOfCookiesKeepsLaterRequestsSmall) {
    std::string flood;
    // Sent back in full, these cookies would make a header of 85,778 bytes, far over the limit of
    // 4096 checked below.
    for (int i = 0; i < 4000; ++i)
        flood += Concat("Set-Cookie: cookie", std::to_string(i), "=value", std::to_string(i), "\r\n");
    const TScriptedServer server([&](const TSeenRequest& request) {
        return request.Path == "/flood" ? Reply("200 OK", "", flood) : Reply("200 OK");
    });
    for (const TCvHTTPCookieHandling handling : {chAutomatic, chManual}) {
        TCvHTTPClient client(IsWinHTTP());
        client.SetCookieHandling(handling);
        client.Request(httpGET, server.Url("/flood"));
        client.Request(httpGET, server.Url("/next"));
        EXPECT_LT(server.Last().Header("Cookie").size(), 4096U) << handling;
    }
}

TEST_P(Request, RedirectsKeepOrDropTheBodyByStatus) {
    const TScriptedServer server([](const TSeenRequest& request) {
        if (request.Path == "/loop")
            return Reply("302 Found", "", "Location: /loop\r\n");
        if (request.Path == "/file")
            return Reply("302 Found", "", "Location: file:///etc/passwd\r\n");
        // The path supplies the status: "/307" is answered with "307 Moved". The relative "end"
        // resolves to "/end".
        return request.Path == "/end" ? Reply("200 OK")
                                      : Reply(request.Path.substr(1) + " Moved", "skip", "Location: end\r\n");
    });
    for (const auto& [status, kept] :
         {std::pair{"/301", false}, {"/302", false}, {"/303", false}, {"/307", true}, {"/308", true}}) {
        Client.Request(httpPOST, server.Url(status), "body", "text/plain");
        EXPECT_EQ(server.Last().Line, kept ? "POST /end HTTP/1.1" : "GET /end HTTP/1.1");
        // When the body is dropped its Content-Type must go too, so both together are either
        // "bodytext/plain" or nothing.
        EXPECT_EQ(server.Last().Body + server.Last().Header("Content-Type"), kept ? "bodytext/plain" : "");
    }
    EXPECT_EQ(CodeOfGet(server.Url("/loop")), 12156);
    EXPECT_EQ(CodeOfGet(server.Url("/file")), 12156);
    Client.SetRedirectPolicy(rdpNever);
    EXPECT_EQ(StatusOf(server.Url("/302")), 302);
}

TEST_P(Request, AConnectionServesOnlyItsOwnServer) {
    const TScriptedServer first;
    const TScriptedServer second;
    // Gives the number of the connection that carried the request, counted by each server for
    // itself.
    const auto connectionOf = [&](const TScriptedServer& server) {
        Get(server.Url());
        return server.Last().Connection;
    };
    EXPECT_EQ(connectionOf(first), 1);
    EXPECT_EQ(connectionOf(first), 1);
    EXPECT_EQ(connectionOf(second), 1);
    // The visit to the second server took the place of the first one's connection, so coming back
    // opens another.
    EXPECT_EQ(connectionOf(first), 2);
    Client.GetTimeOuts().ConnectTimeOut += 1;
    // A changed connect timeout also calls for a new connection.
    EXPECT_EQ(connectionOf(first), 3);
    Client.GetRequestHeaders().SetConnection(ctClose);
    // The request that asks to close still travels on the open connection 3; only the one after it
    // needs a fourth.
    EXPECT_EQ(connectionOf(first), 3);
    EXPECT_EQ(connectionOf(first), 4);

    // A request stays good when a later one has taken its place in the cache.
    const auto earlier = Client.PrepareRequest(httpGET, first.Url(), nullptr, "");
    const auto later = Client.Request(httpGET, second.Url());
    EXPECT_EQ(earlier->SendRequest()->GetResponse() + later->GetResponse(), "okok");
}

}  // namespace
}  // namespace corvane::test
