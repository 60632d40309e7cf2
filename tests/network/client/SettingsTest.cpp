/*
 * Checks the client's settings on the objects themselves: which cookies go to which URL, how
 * request headers and byte ranges are written, who holds a cached connection, and what survives
 * being stored as component text. CookiesFor and TextOf turn a list into a single string, so that
 * one comparison covers content, order and absence.
 */
#include "platform/rtl/FormStreaming.h"
#include "tests/network/client/ClientFixture.h"

namespace corvane::test {
namespace {

// Each cookie ends in ";", so counting the semicolons of the result counts the cookies, as the
// test of the limits does.
std::string CookiesFor(TCvHTTPCookieList& list, std::string_view url) {
    std::string text;
    list.GetCookies(TCvURLData(url), [&](auto name, auto value) { text += Concat(name, "=", value, ";"); });
    return text;
}

std::string TextOf(const TCvHTTPRequestHeaders& headers) {
    TCvHTTPHeaderList list;
    list.Assign(headers);
    return list.GetText();
}

TEST(Cookies, GoOnlyWhereAndWhileTheyShould) {
    // In the dates, the two-digit year 21 is taken as 2021 and has passed, while 99 is taken as
    // 2099. An unreadable date counts as none, so the cookie is kept. Max-Age outranks Expires,
    // and its largest value must not overflow into the past. If the first part has no "=", nothing
    // is stored, even when a later part looks like a cookie.
    const struct {
        const char* SetCookie;
        const char* Url;
        bool Sent;
    } cases[] = {
        {" a = 1 ; SameSite=Lax; Priority=High; HttpOnly", "http://HOST:81/any", true},
        {"a=1; Domain=other", "http://other/", false},
        {"a=1; Path=/", "http://host", true},
        {"a=1; path=/app", "http://host/app", true},
        {"a=1; Path=/app", "http://host/app/x", true},
        {"a=1; Path=/app", "http://host/apple", false},
        {"a=1; Path=/app", "http://host/x/app", false},
        {"a=1; secure", "http://host/", false},
        {"a=1; Secure", "https://host/", true},
        {"a=1; Expires=Wed, 09 Jun 1999 10:18:14 GMT", "http://host/", false},
        {"a=1; Expires=Fri, 01-Jan-21 00:00:00 GMT", "http://host/", false},
        {"a=1; Expires=Fri, 01-Jan-99 00:00:00 GMT", "http://host/", true},
        {"a=1; Expires=Fri, 01 Foo 1999 00:00:00 GMT", "http://host/", true},
        {"a=1; Max-Age=0", "http://host/", false},
        {"a=1; Max-Age=9223372036854775807; Expires=Wed, 09 Jun 1999 10:18:14 GMT", "http://host/", true},
        {"novalue; a=1", "http://host/", false},
    };
    for (const auto& test : cases) {
        TCvHTTPCookieList list;
        list.Add(TCvURLData("http://host/app/login"), test.SetCookie);
        EXPECT_EQ(CookiesFor(list, test.Url), test.Sent ? "a=1;" : "") << test.SetCookie << " for " << test.Url;
    }
}

TEST(Cookies, ReplaceAndDeleteOnlyThoseOfTheSameHost) {
    TCvHTTPCookieList list;
    const TCvURLData first("http://first/");
    const TCvURLData second("http://second/");
    // A cookie added with an empty URL belongs to no host and is sent to all of them.
    list.Add(TCvURLData(), "all=0");
    list.Add(first, "sid=1");
    list.Add(second, "sid=2");
    // Names are compared without regard to case, so this replaces sid=1 and leaves the cookie of
    // the second host alone.
    list.Add(first, "SID=3");
    EXPECT_EQ(CookiesFor(list, first.URL), "SID=3;all=0;");
    // An empty value deletes the cookie.
    list.Add(first, "sid=");
    EXPECT_EQ(CookiesFor(list, first.URL), "all=0;");
    EXPECT_EQ(CookiesFor(list, second.URL), "sid=2;all=0;");
}

TEST(Cookies, AreBoundedByHostAndInAllDroppingTheLeastRecentlyUsed) {
    TCvHTTPCookieList list;
    const auto countFor = [&](std::string_view url) { return std::ranges::count(CookiesFor(list, url), ';'); };
    const TCvURLData host("http://host/");
    // This cookie and c2 to c50 make 50, the most that one host may have.
    list.Add(host, "kept=1; Path=/keep");
    for (int i = 2; i <= 50; ++i)
        list.Add(host, Concat("c", std::to_string(i), "=1; Path=/other"));
    // Reading counts as use. It moves the oldest cookie to the front, so that c51 pushes out c2
    // instead.
    EXPECT_EQ(CookiesFor(list, "http://host/keep"), "kept=1;");
    list.Add(host, "c51=1; Path=/other");
    EXPECT_EQ(CookiesFor(list, "http://host/keep"), "kept=1;");
    EXPECT_FALSE(Contains(CookiesFor(list, "http://host/other"), "c2=1;"));
    EXPECT_TRUE(Contains(CookiesFor(list, "http://host/other"), "c3=1;"));
    // c3 to c51 are left for this path, which makes 49; the fiftieth is the one for /keep.
    EXPECT_EQ(countFor("http://host/other"), 49);

    // One host can't crowd out the others: of its 4000 cookies the newest 50 stay, with the last
    // one first.
    for (int i = 0; i < 4000; ++i)
        list.Add(TCvURLData("http://flood/"), Concat("f", std::to_string(i), "=1"));
    EXPECT_EQ(countFor("http://flood/"), 50);
    EXPECT_TRUE(StartsText(CookiesFor(list, "http://flood/"), "f3999=1;"));

    // With the 50 cookies each of "host" and "flood", these 70 times 50 make 3600, which is 600
    // over the total limit of 3000. The least recently used go first: those two hosts lose 100 and
    // h0 to h9 lose 500, so h10 is the first that keeps all of its own.
    for (int other = 0; other < 70; ++other)
        for (int i = 0; i < 50; ++i)
            list.Add(TCvURLData(Concat("http://h", std::to_string(other), "/")), Concat("c", std::to_string(i), "=1"));
    EXPECT_EQ(CookiesFor(list, "http://host/keep"), "");
    EXPECT_EQ(countFor("http://flood/"), 0);
    EXPECT_EQ(countFor("http://h0/"), 0);
    EXPECT_EQ(countFor("http://h10/"), 50);
    EXPECT_EQ(list.Count(), 3000U);

    list.Clear();
    // This text and that of the second "small" are 4097 characters long with the "=", and both are
    // refused. A refused cookie also leaves the older one of its name in place.
    list.Add(host, "big=" + std::string(4093, 'x'));
    list.Add(host, "small=1");
    list.Add(host, "small=" + std::string(4091, 'x'));
    EXPECT_EQ(CookiesFor(list, host.URL), "small=1;");
}

TEST(RequestHeaders, WriteWhatHasBeenSetInAFixedOrder) {
    TCvHTTPRequestHeaders headers;
    // An empty text and -1 both mean "not set", so neither writes a line. Zero is a value, as the
    // Max-Forwards and max-age below show.
    headers.SetAccept("");
    headers.SetMaxForwards(-1);
    EXPECT_EQ(TextOf(headers), "");

    // A custom header is written after the others and does not replace the Origin set below, even
    // though the names differ only in case.
    headers.CustomHeaders = {"origin=custom"};
    headers.CacheControl.SetExtensions("x=1");
    headers.CacheControl.SetNoStore(false);
    headers.CacheControl.SetMaxAge(0);
    headers.CacheControl.SetCacheControlType(ccPrivate);
    headers.SetConnection(ctKeepAlive);
    headers.SetOrigin("here");
    headers.SetMaxForwards(0);
    EXPECT_EQ(TextOf(headers), "Max-Forwards: 0\r\nOrigin: here\r\nConnection: keep-alive\r\n"
                               "Cache-Control: private, max-age=0, x=1\r\norigin: custom\r\n");

    // Whatever the set leaves out goes back to its default, so Max-Forwards is -1 again.
    // Cache-Control has a set of its own and therefore stays, though it is not named here.
    headers.SetAssignedValues({rhfOrigin});
    headers.CacheControl.SetAssignedValues({ccfMaxAge});
    EXPECT_EQ(headers.GetMaxForwards(), -1);
    EXPECT_EQ(headers.CacheControl.GetExtensions(), "");
    TStringList pairs;
    headers.GetHTTPHeaders(pairs);
    EXPECT_THAT(pairs.Lines, testing::ElementsAre("Origin=here", "Cache-Control=max-age=0"));
    // Headers can be assigned to a header list, as TextOf does, but not to a plain string list.
    EXPECT_THROW(pairs.Assign(headers), EConvertError);
}

TEST(ByteRange, WritesThePositionsThatAreSet) {
    TCvHTTPByteRange range;
    EXPECT_EQ(range.AsString(), "bytes=0-");
    // A last position alone gives the HTTP form for the final bytes of a resource. The number is
    // too large for a signed 32-bit integer.
    range.SetLastBytePos(4'000'000'000);
    EXPECT_EQ(range.AsString(), "bytes=-4000000000");
    range.SetFirstBytePos(5);
    EXPECT_EQ(range.AsString(), "bytes=5-4000000000");
    // Clearing the flag is enough to take the position out of the text.
    range.LastByteSet = false;
    EXPECT_EQ(range.AsString(), "bytes=5-");
}

TEST(Connections, HoldOneForEachClientAndCloseEachOnce) {
    // Static, so that the closing function can reach it without a capture.
    static std::vector<int> closed;
    // Only the addresses matter, as the identities of two clients.
    const int clients[2] = {};
    {
        TCvHTTPConnections cache([](HINTERNET handle) { closed.push_back(static_cast<int>(handle)); });
        const auto add = [&](int client, std::uint64_t handle) {
            return cache.AddConnection(&clients[client], HINTERNET{handle}, {}, TCvURLData("http://host:443/"));
        };
        // Both URLs mean port 443, but the scheme differs, so the connection can't be shared.
        EXPECT_FALSE(add(0, 1)->Serves(TCvURLData("https://host/"), {}));
        add(1, 2);
        EXPECT_EQ(ErrorOf([&] { add(1, 3); }), "EListError: The client already has a connection in the list!");
        cache.RemoveClient(&clients[1]);
        ASSERT_EQ(cache.Count(), 1);
        EXPECT_EQ(cache.Lock()->at(0)->GetClientId(), &clients[0]);
    }
    // Handle 2 was closed when its client was removed, and handle 1 when the cache ended. The
    // refused handle 3 was not closed by the cache.
    EXPECT_THAT(closed, testing::ElementsAre(2, 1));
}

TEST(WinINetClient, DropsTheSettingsThatItDoesNotSupport) {
    TCvWinINetClient client;
    client.SetAuthentication(authNEGIOTIATE);
    // Only the unsupported flag is dropped; the other one in the same set still takes effect.
    client.SetSecurityFlags({sfIgnoreWrongUsage, sfIgnoreUnknownCA});
    EXPECT_EQ(client.GetAuthentication(), authNone);
    EXPECT_EQ(client.GetSecurityFlags(), TCvHTTPSecurityFlags{sfIgnoreUnknownCA});
}

TEST(StoredClient, KeepsItsSettingsAndSessionButNoSecret) {
    TDataModule form;
    auto& client = form.CreateComponent<TCvWinHTTPClient>();
    auto& session = form.CreateComponent<TCvWinHTTPSession>();
    client.SetName("Client");
    session.SetName("Shared");
    session.SetProxyServer("proxy:3128");
    client.SetSession(&session);
    client.SetSecurityFlags({sfIgnoreUnknownCA});
    client.SetCredentials(Credentials("ann", "hidden"));
    client.GetOAuth().ClientSecret = "hidden";
    client.GetRequestHeaders().SetAccept("text/xml");
    client.GetRequestHeaders().CacheControl.SetMaxAge(0);
    auto& loner = form.CreateComponent<TCvWinINetClient>();
    loner.SetName("WithOwnSession");
    // The client's own session is open while the form is written, and the client must still be
    // readable from the text.
    loner.GetSession().Open();
    const std::string text = WriteComponentText(form);
    // The password and the OAuth secret share this word, so one search covers both. The user name
    // is stored, as the check on the copy shows.
    EXPECT_FALSE(Contains(text, "hidden")) << text;

    TDataModule copy;
    ReadComponentText(text, copy);
    auto& read = dynamic_cast<TCvWinHTTPClient&>(*copy.FindComponent("Client"));
    // The reference is found by name within the copy, so it must lead to the copy's session and
    // not to the original one.
    EXPECT_EQ(&read.GetSession(), copy.FindComponent("Shared"));
    // Nothing here sets the access type: it follows from the proxy server, which only the shared
    // session was given.
    EXPECT_EQ(read.GetAccessType(), atProxy);
    EXPECT_EQ(read.GetSecurityFlags(), client.GetSecurityFlags());
    EXPECT_EQ(read.GetCredentials().UserName, "ann");
    EXPECT_EQ(TextOf(read.GetRequestHeaders()), "Accept: text/xml\r\nCache-Control: max-age=0\r\n");
    EXPECT_NE(dynamic_cast<TCvWinINetClient*>(copy.FindComponent("WithOwnSession")), nullptr);
}

TEST(StoredComponents, AreKnownByTheirClassNames) {
    // Reading creates a component from the class name in the text alone, so each of these classes
    // must be known to the reader.
    for (const char* name : {"TCvWinHTTPClient", "TCvWinHTTPSession", "TCvWinINetClient", "TCvWinINetSession",
                             "TCvHTTPServer", "TCvHTTPServerConfiguration"}) {
        TDataModule form;
        ReadComponentText(Concat("object Form: TDataModule\n  object Part: ", name, "\n  end\nend\n"), form);
        EXPECT_EQ(form.FindComponent("Part")->ClassName(), name);
    }
}

}  // namespace
}  // namespace corvane::test
