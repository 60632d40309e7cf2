#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "network/uCvHTTPServer.h"
#include "platform/common/Codings.h"
#include "tests/network/client/ClientFixture.h"

namespace corvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

using Authentication = TClientFixture;
INSTANTIATE_TEST_SUITE_P(, Authentication, cBothClients, ClientName);

const std::string cBasicChallenge = Reply("401 Unauthorized", "who?", "WWW-Authenticate: Basic realm=\"here\"\r\n");

std::string AdmitAnn(const TSeenRequest& request) {
    return request.Header("Authorization") == "Basic " + CvBase64Encode("ann:sécret") ? Reply("200 OK", request.Body)
                                                                                      : cBasicChallenge;
}

TEST_P(Authentication, BasicAnswersAChallengeWithTheCurrentCredentials) {
    const TScriptedServer server(AdmitAnn);
    EXPECT_EQ(Client.Request(httpGET, server.Url(), false)->GetResponse(), "who?");
    EXPECT_THAT(ErrorOf([&] { Get(server.Url()); }),
                HasSubstr("HException: The call to \"" + server.Url() + "\" failed with errorcode \"12015\"!"));

    Client.SetAuthentication(authNone);
    Client.SetCredentials(Credentials("ann", "sécret"));
    const size_t seen = server.Requests().size();
    EXPECT_EQ(Client.Request(httpPOST, server.Url(), "body", "")->GetResponse(), "body");
    EXPECT_EQ(server.Requests().at(seen).Header("Authorization"), "");
    EXPECT_EQ(Client.GetAuthentication(), IsWinHTTP() ? authBasic : authNone);

    Client.SetCredentials(Credentials("bob", "other"));
    EXPECT_EQ(StatusOf(server.Url()), 401);
    EXPECT_EQ(StatusOf(server.Url("/", "ann:sécret@127.0.0.1")), 200);
}

TEST_P(Authentication, BasicGoesOutUnasked) {
    const TScriptedServer server(AdmitAnn);
    Client.SetAuthentication(authBasic);
    Client.SetCredentials(Credentials("ann", "sécret"));
    Get(server.Url());
    EXPECT_EQ(server.Requests().size(), 1);
}

TEST_P(Authentication, DigestAnswersTheChallengeInHandAndLaterOnesAtOnce) {
    const std::string url = "http://127.0.0.1:" + std::to_string(FreePort()) + "/";
    std::atomic<int> requests = 0;
    std::atomic<int> uploads = 0;
    TCvHTTPServer server;
    server.SetBindings({url});
    server.OnGetStoredPassword = [](TCvCustomHTTPServer& sender, auto, std::string_view userName) {
        return TCvStoredPassword{sender.CalculatePasswordHash(userName, "secret")};
    };
    server.SetOnResponse([&](auto&, TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        ++requests;
        const std::string body = request.GetBody() ? request.GetBody()->AsString() : "";
        uploads += !body.empty();
        if (request.AuthenticationType != authDigest)
            throw ECvHTTPAuthenticationFailure(authDigest, "Who?", 401);
        response.SetResponseText(request.LogonName + body);
    });
    server.SetActive(true);

    Client.SetCredentials(Credentials("ann", "secret"));
    EXPECT_EQ(Client.Request(httpPOST, url + "a?b=c", " posts", "text/plain")->GetResponse(), "ann posts");
    EXPECT_EQ(requests, 2);
    EXPECT_LE(uploads, 2);
    for (int call = 1; call <= 3; ++call) {
        EXPECT_EQ(Client.Request(httpPOST, url + "b", " again", "text/plain")->GetResponse(), "ann again");
        EXPECT_EQ(requests, 2 + call);
        EXPECT_LE(uploads, 2 + call);
    }
    Client.SetCredentials(Credentials("ann", "wrong"));
    EXPECT_EQ(CodeOfGet(url), 12015);
}

/// Answers Digest as a server does whose nonce changes with time, not with each challenge: all clients are given the
/// same one, an earlier one is stale, and a count that has been seen for the nonce before is refused.
class TSharedNonceServer {
public:
    std::string Answer(const TSeenRequest& request) {
        const std::string authorization = request.Header("Authorization");
        const auto field = [&](std::string_view name) {
            return std::string(Cut(Cut(authorization, Concat(name, "=\"")).After, "\"").Before);
        };
        const std::string count(Cut(Cut(authorization, "nc=").After, ",").Before);
        const std::scoped_lock lock(FLock);
        const bool answered = authorization.starts_with("Digest ");
        if (answered && field("nonce") == FNonce) {
            if (++FAnswers[Concat(FNonce, "/", count)] > 1)
                return Challenge(false);
            if (++FAccepted % 16 == 0)
                FNonce = "n" + std::to_string(FAccepted);
            return Reply("200 OK", "ok");
        }
        return Challenge(answered);
    }
    /// Each nonce and count that was sent more than once.
    std::vector<std::string> Repeated() const {
        const std::scoped_lock lock(FLock);
        std::vector<std::string> repeated;
        for (const auto& [answer, times] : FAnswers)
            if (times > 1)
                repeated.push_back(answer);
        return repeated;
    }

private:
    std::string Challenge(bool stale) const {
        return Reply("401 No", "",
                     Concat(R"(WWW-Authenticate: Digest realm="r", qop="auth", nonce=")", FNonce,
                            stale ? R"(", stale=true)" : "\"", "\r\n"));
    }

    mutable std::mutex FLock;
    std::string FNonce = "n0";
    int FAccepted = 0;
    std::map<std::string, int> FAnswers;
};

TEST_P(Authentication, DigestOnASessionThatClientsOnSeveralThreadsShareNeverFails) {
    for (const TCvHTTPAuthentication authentication : {authNone, authDigest}) {
        TSharedNonceServer digest;
        const TScriptedServer server([&](const TSeenRequest& request) { return digest.Answer(request); });
        TCvHTTPSession session(IsWinHTTP());
        std::atomic<int> failures = 0;
        TCvThreadSafeObject<std::string> errors;
        {
            std::vector<std::jthread> threads;
            for (int i = 0; i < 10; ++i)
                threads.emplace_back([&] {
                    TCvHTTPClient client(IsWinHTTP());
                    client.SetSession(&session);
                    client.SetAuthentication(authentication);
                    client.SetCredentials(Credentials("ann", "secret"));
                    for (int call = 0; call < 10; ++call)
                        if (const std::string error =
                                ErrorOf([&] { client.Request(httpGET, server.Url())->GetResponse(); });
                            !error.empty()) {
                            ++failures;
                            *errors.Lock() += error + "\n";
                        }
                });
        }
        EXPECT_EQ(failures, 0) << int(authentication) << "\n" << *errors.Lock();
        // Each answer of the session has a count of its own.
        EXPECT_THAT(digest.Repeated(), testing::IsEmpty()) << int(authentication);
    }
}

/// Our own server issues a nonce for each challenge, and any answer it refuses counts towards the lockout, which a
/// success does not lift: one answer of a shared session that repeats a count would lock its user out.
TEST_P(Authentication, DigestOnASessionThatManyThreadsShareStaysAdmittedByOurServer) {
    const std::string url = "http://127.0.0.1:" + std::to_string(FreePort()) + "/";
    TCvHTTPServer server;
    server.SetBindings({url});
    server.OnGetStoredPassword = [](TCvCustomHTTPServer& sender, auto, std::string_view userName) {
        return TCvStoredPassword{sender.CalculatePasswordHash(userName, "secret")};
    };
    std::atomic<int> refused = 0;
    server.OnAuthenticate = [&](auto&, auto, bool authenticated) { refused += !authenticated; };
    server.SetOnResponse([&](auto&, TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        if (request.AuthenticationType != authDigest)
            throw ECvHTTPAuthenticationFailure(authDigest, "Who?", 401);
        response.SetResponseText(request.LogonName);
    });
    server.SetActive(true);

    TCvHTTPSession session(IsWinHTTP());
    std::atomic<int> failures = 0;
    {
        std::vector<std::jthread> threads;
        for (int i = 0; i < 10; ++i)
            threads.emplace_back([&] {
                TCvHTTPClient client(IsWinHTTP());
                client.SetSession(&session);
                client.SetCredentials(Credentials("ann", "secret"));
                for (int call = 0; call < 20; ++call)
                    failures += !ErrorOf([&] { client.Request(httpGET, url)->GetResponse(); }).empty();
            });
    }
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(refused, 0);
}

TEST_P(Authentication, DigestAnswersAStaleNonceOnceWithTheNewOne) {
    const auto challenge = [](std::string_view nonce, bool stale) {
        return Reply("401 No", "",
                     Concat(R"(WWW-Authenticate: Digest realm="r", qop="auth", nonce=")", nonce,
                            stale ? R"(", stale=true)" : "\"", "\r\n"));
    };
    std::string current = "first";
    const TScriptedServer server([&](const TSeenRequest& request) {
        const std::string authorization = request.Header("Authorization");
        if (!Contains(authorization, Concat("nonce=\"", current, "\"")))
            return challenge(current, !authorization.empty());
        return Reply("200 OK", request.Body);
    });
    Client.SetAuthentication(authDigest);
    Client.SetCredentials(Credentials("ann", "secret"));
    EXPECT_EQ(Client.Request(httpPOST, server.Url(), "one", "")->GetResponse(), "one");
    const size_t before = server.Requests().size();
    current = "second";
    EXPECT_EQ(Client.Request(httpPOST, server.Url(), "two", "")->GetResponse(), "two");
    EXPECT_EQ(server.Requests().size(), before + 2);
    EXPECT_THAT(server.Last().Header("Authorization"), HasSubstr("nc=00000001"));
    EXPECT_EQ(Client.Request(httpPOST, server.Url(), "three", "")->GetResponse(), "three");
    EXPECT_THAT(server.Last().Header("Authorization"), HasSubstr("nc=00000002"));
}

TEST_P(Authentication, NTLMShakesHandsOnOneConnection) {
    using namespace std::string_literals;
    const std::string challenge =
        "NTLMSSP\0\2\0\0\0"s + std::string(8, '\0') + "\2\2\0\0nonce123"s + std::string(16, '\0');
    const TScriptedServer server([&](const TSeenRequest& request) {
        const std::string message = CvBase64Decode(Cut(request.Header("Authorization"), "NTLM ").After);
        if (message.empty())
            return Reply("401 No", "", "WWW-Authenticate: Negotiate\r\nWWW-Authenticate: NTLM\r\n");
        if (message.at(8) == 1)
            return Reply("401 No", "", "WWW-Authenticate: NTLM " + CvBase64Encode(challenge) + "\r\n");
        return Reply(Contains(message, "CORPann") ? "200 OK" : "403 No", request.Body);
    });
    Client.SetAuthentication(authNTLM);
    Client.SetCredentials(Credentials("CORP\\ann", "secret"));
    EXPECT_EQ(Client.Request(httpPOST, server.Url(), "body", "")->GetResponse(), "body");
    const auto requests = server.Requests();
    EXPECT_EQ(requests.back().Connection, requests.at(requests.size() - 2).Connection);
}

TEST_P(Authentication, AChallengeThatCannotBeMetRaisesTheLoginFailure) {
    Client.SetCredentials(Credentials("ann", ""));
    for (const std::string& reply : {Reply("401 No", "", "WWW-Authenticate: Negotiate\r\n"), Reply("401 No"),
                                     Reply("407 No", "", "Proxy-Authenticate: NTLM\r\n")})
        EXPECT_EQ(CodeOfGet(TScriptedServer(reply).Url()), 12015) << reply;

    const TScriptedServer old("HTTP/1.0 401 No\r\nWWW-Authenticate: NTLM\r\n\r\n" + cHangUp);
    Client.SetCredentials({});
    EXPECT_THAT(ErrorOf([&] { Get(old.Url()); }), HasSubstr(IsWinHTTP() ? "responded with a HTTP/1.0!" : "12015"));
}

TEST_P(Authentication, NoSecretFollowsARedirectToAnotherOrigin) {
    const TScriptedServer other(
        Reply("401 No", "", "WWW-Authenticate: Basic realm=\"x\"\r\nSet-Cookie: planted=1\r\n"));
    for (const char* otherHost : {"127.0.0.1", "localhost"}) {
        const TScriptedServer home([&](const TSeenRequest& request) {
            return Reply("307 Moved", "",
                         "Location: " + (request.Path == "/" ? "/next" : other.Url("/", otherHost)) + "\r\n");
        });
        for (const TCvHTTPAuthentication authentication : {authNone, authBasic, authOAuth2}) {
            TCvHTTPClient client(IsWinHTTP());
            client.SetAuthentication(authentication);
            client.SetCredentials(Credentials("ann", "secret"));
            client.GetOAuth().SetAccessToken("token", 3600);
            client.SetCookieHandling(chManual);
            client.GetSession().GetCookies().Add(TCvURLData(home.Url()), "sid=1");
            EXPECT_EQ(client.Request(httpGET, home.Url(), false)->GetStatus().StatusCode, 401);
            EXPECT_EQ(home.Last().Header("Authorization").empty(), authentication == authNone);
            EXPECT_EQ(client.GetAuthentication(), authentication);

            client.Request(httpGET, home.Url(), false);
            EXPECT_EQ(home.Last().Header("Cookie"),
                      otherHost == std::string("localhost") ? "sid=1" : "planted=1; sid=1");
        }
    }
    for (const TSeenRequest& request : other.Requests())
        EXPECT_EQ(request.Header("Authorization") + request.Header("Cookie"), "");
}

TEST_P(Authentication, ARefusedTokenIsNotFollowedByThePassword) {
    const TScriptedServer server(cBasicChallenge);
    Client.SetAuthentication(authOAuth2);
    Client.SetCredentials(Credentials("ann", "secret"));
    Client.GetOAuth().SetAccessToken("token", 3600);
    EXPECT_EQ(StatusOf(server.Url()), 401);
    EXPECT_EQ(server.Last().Header("Authorization"), "Bearer token");
    EXPECT_EQ(Client.GetAuthentication(), authOAuth2);
}

TEST(ErrorDialog, AsksForCredentialsUntilTheyAreRight) {
    const TScriptedServer server([](const TSeenRequest& request) {
        return request.Path == "/moved" ? Reply("307 Moved", "", "Location: /\r\n") : AdmitAnn(request);
    });
    TUser user([&, tries = 0](TInternetErrorPrompt& prompt) mutable {
        EXPECT_EQ(prompt.URL, server.Url());
        prompt.UserName = "ann";
        prompt.Password = ++tries == 1 ? "typo" : "sécret";
        return ieaAccept;
    });
    TCvWinINetClient client;
    client.SetAuthentication(authBasic);
    client.SetCredentials(Credentials("ann", "stale"));
    client.OnError = [&](TObject&, TErrorCode, HWND& parent, bool&) { parent = user.GetWindow(); };
    EXPECT_EQ(client.Request(httpPOST, server.Url("/moved"), "body", "")->GetResponse(), "body");
    EXPECT_THAT(user.Asked, ElementsAre(12015, 12015));
}

TEST(ErrorDialog, CanBeCancelledAndNeedsAWindow) {
    const TScriptedServer server(cBasicChallenge);
    TCvWinINetClient client;
    const auto get = [&] { client.Request(httpGET, server.Url()); };
    {
        const TUser user([](auto&) { return ieaCancel; });
        client.EnableErrorDialog(user.GetWindow());
        EXPECT_EQ(ErrorOf(get), "EAbort: Cancelled");
    }
    EXPECT_EQ(ErrorOf(get), "ECvWinINetInvalidArgument: The provided WindowHandle is invalid!");
    client.DisableErorDialog();
    EXPECT_EQ(CodeOf(get), 12015);
}

}  // namespace
}  // namespace corvane::test
