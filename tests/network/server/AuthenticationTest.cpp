/*
 * Checks logins by Basic and Digest over HTTP requests, then the nonce store and the failure
 * counter on their own. ServeUsers() sets up the password lookup, counts failed logins in Failures
 * and answers a logged-in request with user, role and recorded failures, such as "ann/Staff/0"; an
 * anonymous request gets a challenge. Digest headers are put together by hand, so a test can bend
 * a single part, be it nonce, count, target, body or password.
 */
#include "network/uCvHTTPServer/internal/AuthMonitor.h"
#include "network/uCvHTTPServer/internal/NonceStore.h"
#include "platform/common/Codings.h"
#include "platform/common/Crypto.h"
#include "tests/network/server/ServerFixture.h"

namespace corvane::test {
namespace {

using testing::HasSubstr;
using testing::Not;

/// Every user but "nobody" exists, with the password "se:cret". "/basic" challenges with Basic, all else with Digest.
class HttpAuthentication : public TServerFixture {
protected:
    [[nodiscard]] auto ServeUsers() {
        Server.OnGetStoredPassword = [](auto& server, auto, std::string_view user) -> std::optional<TCvStoredPassword> {
            if (user == "nobody")
                return std::nullopt;
            // The stored hash is turned to upper case while Authorization() uses it as calculated,
            // so logins work only if the server accepts a stored hash in upper case.
            return TCvStoredPassword{UpperCase(server.CalculatePasswordHash(user, "se:cret")), "Staff"};
        };
        Server.OnAuthenticate = [this](auto&, auto, bool authenticated) { Failures += !authenticated; };
        return Serve([](TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
            // A request with wrong credentials gets here as an anonymous one, so this throw makes
            // both the first challenge and the answer to a failed login.
            if (request.AuthenticationType == authNone)
                throw ECvHTTPAuthenticationFailure(request.UrlData.Document == "basic" ? authBasic : authDigest, "Who?",
                                                   401);
            response.SetResponseText(
                Concat(request.LogonName, "/", request.RoleName, "/", std::to_string(request.AuthAttempt.Cnt)));
        });
    }

    TReply Basic(std::string_view login) const {
        return Get("/basic", "Authorization: Basic " + CvBase64Encode(login) + "\r\n");
    }
    std::string NewNonce() const {
        // Takes the text between nonce=" and the next quote. The request has no credentials, so it
        // adds no failure.
        return std::string(Cut(Cut(Get("/").Header("WWW-Authenticate"), "nonce=\"").After, "\"").Before);
    }
    /// Asks for "/a" with a digest that was made for `uri`.
    TReply Digest(std::string_view nonce, std::string_view count, std::string_view uri = "/a",
                  std::string_view password = "se:cret") const {
        // The request goes to "/a" whatever uri is, so with another uri the digest is consistent
        // in itself but belongs to another target.
        return Get("/a", Authorization(nonce, count, "auth", MD5Hash(Concat("GET:", uri)), uri, password));
    }
    /// Posts `body` to "/a" with an "auth-int" digest that was made for `signedBody`.
    TReply DigestOfBody(std::string_view nonce, std::string_view body, std::string_view signedBody) const {
        const std::string requestHash = MD5Hash(Concat("POST:/a:", MD5Hash(signedBody)));
        return Exchange(RequestText("POST /a", Concat(Authorization(nonce, "00000001", "auth-int", requestHash),
                                                      "Content-Length: ", std::to_string(body.size()), "\r\n")) +
                        std::string(body));
    }
    std::string Authorization(std::string_view nonce, std::string_view count, std::string_view qop,
                              std::string_view requestHash, std::string_view uri = "/a",
                              std::string_view password = "se:cret") const {
        // The values hashed here must be the ones sent below, as the server repeats the
        // calculation from the header.
        const std::string response = MD5Hash(Concat(Server.CalculatePasswordHash("ann", password), ":", nonce, ":",
                                                    count, ":c:", qop, ":", requestHash));
        return Concat(R"(Authorization: Digest username="ann", cnonce="c", qop=)", qop, R"(, nonce=")", nonce,
                      R"(", uri=")", uri, R"(", nc=)", count, R"(, response=")", response, "\"\r\n");
    }

    std::atomic<int> Failures = 0;
};

TEST_F(HttpAuthentication, CurlLogsIn) {
    const auto serving = ServeUsers();
    EXPECT_EQ(Curl({"--anyauth", "-u", "ann:se:cret", Url("/basic")}), "ann/Staff/0");
    // The name holds a backslash, a quote and a comma, which the header parser must not take for
    // its own syntax. The password starts after the first colon and holds another one.
    EXPECT_EQ(Curl({"--digest", "-u", R"(corp\"ann", jr:se:cret)", Url("/a%20b?list=1,2")}),
              R"(corp\"ann", jr/Staff/0)");
    EXPECT_EQ(Curl({"--digest", "-u", "ann:se:cret", "-X", "PATCH", "-d", "x", Url("/")}), "ann/Staff/0");
    EXPECT_THAT(Curl({"--digest", "-u", "ann:se:cret", "--head", Url("/")}), HasSubstr("200 OK"));
    EXPECT_EQ(Failures, 0);

    EXPECT_THAT(Curl({"--digest", "-u", "ann:wrong", Url("/")}), HasSubstr("Who?"));
    EXPECT_THAT(Curl({"--basic", "-u", "nobody:se:cret", Url("/")}), HasSubstr("Who?"));
    // Each wrong login counts once, although curl with --digest first sends a request without
    // credentials.
    EXPECT_EQ(Failures, 2);
}

TEST_F(HttpAuthentication, MalformedCredentialsAreAnonymous) {
    const auto serving = ServeUsers();
    for (const std::string_view value : {"Basic", "Basic !!!", "Basic IA==", "basic YW5uOnNlOmNyZXQ=", "Bearer x",
                                         "Digest ,,=,\"", "Digest username=\"ann\\", "Digest username=ann"})
        EXPECT_EQ(Get("/", Concat("Authorization: ", value, "\r\n")).Status(), "401 Unauthorized") << value;
}

TEST_F(HttpAuthentication, TheSeventhFailureOfAUserGets429) {
    const auto serving = ServeUsers();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Basic("ann:wrong").Status(), "401 Unauthorized");
    // Upper case does not start a new count: this is the seventh failure of "ann".
    EXPECT_THAT(Basic("ANN:wrong").Body, HasSubstr("ERROR 429: Too many authentication failures!"));
    // The refused attempt is not reported to OnAuthenticate as a failure. The seventh one counted
    // further down is bob's wrong password.
    EXPECT_EQ(Failures, 6);
    EXPECT_EQ(Basic("bob:wrong").Status(), "401 Unauthorized");
    // Locked out, the right password tells nothing either, by Basic or by Digest, and clears nothing.
    EXPECT_THAT(Basic("ann:se:cret").Body, HasSubstr("ERROR 429: Too many authentication failures!"));
    EXPECT_THAT(Digest(NewNonce(), "00000001").Body, HasSubstr("ERROR 429: Too many authentication failures!"));
    EXPECT_THAT(Basic("ann:wrong").Body, HasSubstr("ERROR 429"));
    EXPECT_EQ(Failures, 7);
    EXPECT_EQ(Basic("bob:se:cret").Body, "bob/Staff/1");
}

TEST_F(HttpAuthentication, ADigestIsGoodOnceAndForItsOwnTarget) {
    const auto serving = ServeUsers();
    const std::string nonce = NewNonce();
    EXPECT_THAT(nonce, testing::MatchesRegex("[A-Za-z0-46-9_+]{50}"));
    // Counts are hexadecimal and may arrive out of order, here 10, 1, 3 and 2, but each is good
    // for one use.
    for (const std::string_view count : {"0000000a", "00000001", "00000003", "00000002"})
        EXPECT_EQ(Digest(nonce, count).Status(), "200 OK") << count;

    // In turn: two counts already used, a fresh count for another target, and a nonce that was
    // never issued. Without "stale" the client is not told to try again with the same password and
    // a new nonce.
    for (const TReply& reply : {Digest(nonce, "00000002"), Digest(nonce, "0000000a"), Digest(nonce, "00000004", "/b"),
                                Digest(std::string(50, 'A'), "00000001")}) {
        EXPECT_EQ(reply.Status(), "401 Unauthorized");
        EXPECT_THAT(reply.Header("WWW-Authenticate"), Not(HasSubstr("stale")));
    }
    EXPECT_EQ(Failures, 4);
}

TEST_F(HttpAuthentication, AnAuthIntDigestCoversTheBody) {
    const auto serving = ServeUsers();
    EXPECT_EQ(DigestOfBody(NewNonce(), "paid 10", "paid 10").Body, "ann/Staff/0");
    EXPECT_EQ(DigestOfBody(NewNonce(), "paid 99", "paid 10").Status(), "401 Unauthorized");
    EXPECT_EQ(DigestOfBody(NewNonce(), "", "").Body, "ann/Staff/1");
    EXPECT_EQ(Failures, 1);
}

TEST_F(HttpAuthentication, AnExpiredNonceIsStaleAndNoFailure) {
    Server.FNonceLifetime = 0;
    const auto serving = ServeUsers();
    const std::string nonce = NewNonce();
    EXPECT_THAT(Digest(nonce, "00000001").Header("WWW-Authenticate"), HasSubstr(",stale=true"));
    EXPECT_EQ(Failures, 0);
    // "stale" gives away that the password was right, so a wrong one with the same expired nonce
    // gets no such hint and counts as an ordinary failure.
    EXPECT_THAT(Digest(nonce, "00000002", "/a", "wrong").Header("WWW-Authenticate"), Not(HasSubstr("stale")));
    EXPECT_EQ(Failures, 1);
}

TEST(HttpNonces, AFloodOfChallengesMakesOldNoncesStale) {
    TNonceStore nonces;
    const std::string oldest = nonces.Issue(10 * cPatience);
    std::string newest;
    for (int i = 0; i < 10'000; ++i)
        newest = nonces.Issue(10 * cPatience);
    // The lifetime is far from over; the many later nonces have pushed this one out. It is still
    // told apart from a nonce of another store, which is Refused below.
    EXPECT_EQ(nonces.Use(oldest, 1), TNonceVerdict::Stale);
    EXPECT_EQ(nonces.Use(newest, 1), TNonceVerdict::Accepted);
    EXPECT_EQ(TNonceStore().Use(newest, 2), TNonceVerdict::Refused);
}

TEST(HttpAuthMonitor, ForgetsOldFailures) {
    TCvAuthMonitor monitor(10);
    EXPECT_EQ(monitor.ProcessAuthAttempt("::1", "ann", false), 1);
    EXPECT_TRUE(Eventually([&] { return monitor.GetLastAuthAttempt("::1", "ann").Cnt == 0; }));
}

TEST(HttpAuthMonitor, AFloodOfMadeUpNamesNeitherHidesNorFreesAGuessedUser) {
    TCvAuthMonitor monitor;
    int flood = 0;
    // The number in flood runs on between calls, so no name comes twice and each needs a count of
    // its own.
    const auto madeUp = [&](int count) {
        for (int i = 0; i < count; ++i)
            monitor.ProcessAuthAttempt("::2", std::to_string(flood++), false);
    };
    madeUp(100'000);
    for (int i = 0; i < 7; ++i) {
        monitor.ProcessAuthAttempt("::1", "ann", false);
        madeUp(1);
    }
    madeUp(100'000);
    // Ann's seven failures survive 100,000 further names, and the last of these is counted too, so
    // the flood does not stop the counting either.
    EXPECT_EQ(monitor.GetLastAuthAttempt("::1", "ann").Cnt, 7);
    EXPECT_EQ(monitor.GetLastAuthAttempt("::2", std::to_string(flood - 1)).Cnt, 1);
}

TEST(HttpAuthMonitor, MakesRoomByForgettingTheOldestOpenCount) {
    // The arguments are the time for which failures are remembered, the failures allowed before
    // the lock-out, and the number of counts kept. Here ann's third failure locks her out and
    // holds one of three places, so all other names share two.
    TCvAuthMonitor monitor(300'000, 2, 3);
    const auto count = [&](std::string_view user) { return monitor.GetLastAuthAttempt("::1", user).Cnt; };
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(monitor.ProcessAuthAttempt("::1", "ann", false), i);
    monitor.ProcessAuthAttempt("::1", "bob", false);
    monitor.ProcessAuthAttempt("::1", "x1", false);
    // The second failure makes bob newer than x1, so x2 replaces x1 and x3 replaces bob. At the
    // end of the flood ann, x999 and x1000 are left.
    monitor.ProcessAuthAttempt("::1", "bob", false);
    // A flood of made-up names.
    for (int i = 2; i <= 1000; ++i)
        monitor.ProcessAuthAttempt("::1", "x" + std::to_string(i), false);
    EXPECT_EQ(count("ann"), 3);
    EXPECT_EQ(count("x1") + count("bob") + count("x998"), 0);
    EXPECT_EQ(count("x999") + count("x1000"), 2);
    // A failure makes a count the newest.
    monitor.ProcessAuthAttempt("::1", "x999", false);
    // Now x1000 is older than x999 and has to go, hence the counts 2, 0 and 1.
    monitor.ProcessAuthAttempt("::1", "new", false);
    EXPECT_EQ(Concat(std::to_string(count("x999")), std::to_string(count("x1000")), std::to_string(count("new"))),
              "201");
    EXPECT_EQ(monitor.ProcessAuthAttempt("::1", "ann", false), 4);
}

TEST(HttpAuthMonitor, NeverForgetsALockedOutUserToMakeRoom) {
    // With no failure allowed, the first one locks out, so ann and bob will hold both places and
    // neither may be forgotten to make room.
    TCvAuthMonitor monitor(300'000, 0, 2);
    monitor.ProcessAuthAttempt("::1", "ann", false);
    monitor.ProcessAuthAttempt("::1", "bob", false);
    EXPECT_EQ(monitor.GetLastAuthAttempt("::1", "ann").Cnt, 1);
    // A success neither frees a locked-out key nor makes room.
    EXPECT_EQ(monitor.ProcessAuthAttempt("::1", "bob", true), 1);
    EXPECT_EQ(monitor.ProcessAuthAttempt("::1", "bob", false), 2);
    // With no room left, a new key is refused, whatever the outcome, and not counted.
    for (const bool authenticated : {false, true, false}) {
        // The 1 returned is above the 0 allowed, so the caller sees a lock-out although no count
        // is stored.
        EXPECT_EQ(monitor.ProcessAuthAttempt("::1", "carl", authenticated), 1);
        EXPECT_TRUE(monitor.IsLockedOut("::1", "carl"));
    }
    EXPECT_EQ(monitor.GetLastAuthAttempt("::1", "carl").Cnt, 0);
    EXPECT_TRUE(monitor.IsLockedOut("::1", "ANN"));
}

TEST(HttpAuthMonitor, OnlyForgettingEndsALockOut) {
    TCvAuthMonitor monitor(50, 1, 10);
    monitor.ProcessAuthAttempt("::1", "ann", false);
    EXPECT_FALSE(monitor.IsLockedOut("::1", "ann"));
    EXPECT_EQ(monitor.ProcessAuthAttempt("::1", "ann", false), 2);
    EXPECT_TRUE(monitor.IsLockedOut("::1", "ann"));
    // Two failures are over the limit of one, and a success returns the same 2 and resets nothing.
    // Only time does, after which the next failure starts again at 1.
    EXPECT_EQ(monitor.ProcessAuthAttempt("::1", "ann", true), 2);
    EXPECT_TRUE(monitor.IsLockedOut("::1", "ann"));
    EXPECT_TRUE(Eventually([&] { return !monitor.IsLockedOut("::1", "ann"); }));
    EXPECT_EQ(monitor.ProcessAuthAttempt("::1", "ann", false), 1);
}

}  // namespace
}  // namespace corvane::test
