/*
 * Exercises how the application server finds, creates, expires and closes sessions, through
 * requests and through direct calls on the manager. LogOn yields a session id, InSession and
 * BasicLogin turn an identity into request headers, and the reply or the manager then shows which
 * session was used. Sessions are reference-counted: a test watches a weak pointer to see one go
 * and holds a shared one to keep asking it questions. Expiry and thread ends happen in the
 * background, so they are polled with Eventually, while events such as Shop.Entered and Shop.Gate
 * stop a call at a known point.
 */
#include <thread>

#include "platform/common/Crypto.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"
#include "tests/ipc/server/Fixture.h"

namespace corvane::test {
namespace {

using testing::HasSubstr;
using testing::MatchesRegex;
using testing::Not;
using testing::StartsWith;

TEST_F(AppServer, FindsASessionByEachOfItsCarriers) {
    const std::string id = LogOn();
    EXPECT_THAT(id, MatchesRegex("[A-Za-z0-9]{40}"));
    const std::string header = R"({"sessionId":")" + id + R"("})";
    const std::string ann = "\"ann:clerk\"";
    EXPECT_EQ(Get("json/Shop/WhoAmI", {InSession(id)}).Body, ann);
    // In the Session-Id header the id is the fourth field between colons, up to the hyphen; a bare
    // id there gets 401 further down. The stale session named beside it does not stop the search.
    EXPECT_EQ(Get("rest/Shop/WhoAmI", {InSession("stale"), "Session-Id: a:b:c:" + id + "-7:z"}).Body, ann);
    // Bob's session is valid too, but the header object in the query takes precedence, so the
    // answer is still ann's.
    EXPECT_EQ(Get("json/Shop/WhoAmI?sessionHeader=" + CvURLEncode(header), {InSession(LogOn("bob"))}).Body, ann);
    EXPECT_EQ(Send("POST", "json/Shop/WhoAmI", {}, R"({"sessionHeader":)" + header + "}").Body, ann);
    EXPECT_THAT(CallSOAP("SessionOfHeader", "<SessionOfHeader/>", "<SessionId>" + id + "</SessionId>").Body,
                HasSubstr(">ann<"));

    EXPECT_EQ(Get("json/Shop/WhoAmI", {"Session-Id: " + id}).Status, 401);
    EXPECT_EQ(Get("ajax/Shop/WhoAmI", {InSession(id)}).Status, 401);
    EXPECT_EQ(CallSOAP("WhoAmI", "<WhoAmI/>", "<SessionId>" + id + "</SessionId><UserName>bob</UserName>").Status, 403);

    // Renaming a live session has to move it in the manager's lookup as well: the old id stops
    // working and the new one finds the same session.
    Sessions->FindSessionById(id)->SetSessionId("chosen");
    EXPECT_EQ(Get("json/Shop/WhoAmI", {InSession(id)}).Status, 401);
    EXPECT_EQ(Get("json/Shop/WhoAmI", {InSession("chosen")}).Body, ann);
}

TEST_F(AppServer, FindsASessionByTheOpaqueValueOfADigestLogin) {
    const std::string id = LogOn();
    const std::string target = "/app/json/SessionManager/GetCurrentSession";
    const std::string challenge = Get("json/Shop/WhoAmI").Header("WWW-Authenticate");
    const std::string_view nonce = Cut(Cut(challenge, "nonce=\"").After, "\"").Before;
    // The digest response for qop=auth. The count 00000001, the client nonce c and the target must
    // be the same here and in the login header, or the server arrives at another value.
    const std::string response = MD5Hash(Concat(Server.CalculatePasswordHash("ann", cPassword), ":", nonce,
                                                ":00000001:c:auth:", MD5Hash("GET:" + target)));
    const std::string login =
        Concat(R"(Authorization: Digest username="ann", nonce=")", nonce, R"(", uri=")", target,
               R"(", qop=auth, nc=00000001, cnonce="c", response=")", response, R"(", opaque=")", id, "\"");
    // An HTTP login alone gets a temporary session, as the Basic login in a later test shows, so
    // false proves that the session named in opaque was taken.
    EXPECT_THAT(Get(target, {login}).Body, HasSubstr(R"("temporary":false)"));
}

TEST_F(AppServer, RefusesAWrongPasswordWhoeverElseIsLoggedOn) {
    const char* target = "json/SessionManager/Authenticate/root/wrong";
    for (const THeaders& headers : {THeaders{}, {InSession(LogOn())}, {BasicLogin("ann")}}) {
        const TReply reply = Get(target, headers);
        EXPECT_EQ(reply.Status, 404);
        EXPECT_THAT(reply.Body, HasSubstr("Invalid username and or password!"));
    }
    // The path still carries the wrong password, but the caller is now root by HTTP login and gets
    // a session. This success neither adds to the failures nor clears them.
    const TReply own = Get(target, {BasicLogin("root")});
    EXPECT_EQ(Sessions->FindSessionById(own.Body.substr(1, 40))->GetRoleName(), "Administrator");
    // The loop above used up three failures, so attempts 4, 5 and 6 still get 404 and the seventh
    // gets 429.
    for (int attempt = 4; attempt <= 7; ++attempt)
        EXPECT_EQ(Get(target).Status, attempt < 7 ? 404 : 429);
}

TEST_F(AppServer, SaysSoWhenNoSessionManagerIsLinked) {
    Server.SetSessionManager(nullptr);
    const TLogCapture log;
    const std::string sessionId = LogOn();
    EXPECT_TRUE(log.Sees("is not linked to the application server"));
    const TReply reply = Get("json/SessionManager/GetCurrentSession", {InSession(sessionId)});
    EXPECT_EQ(reply.Status, 403);
    EXPECT_THAT(reply.Body, HasSubstr("There is no active session! No session manager is linked"));
    EXPECT_TRUE(log.Sees("A request names a session, but no session manager is linked"));
}

TEST_F(AppServer, GivesAnHTTPLoginATemporarySession) {
    Server.UseSessionCookies = true;
    const THeaders login{BasicLogin("ann")};
    const TReply info = Get("json/SessionManager/GetCurrentSession", login);
    EXPECT_THAT(info.Body, HasSubstr(R"("temporary":true)"));
    // A temporary id is an exclamation mark and 39 characters: as long as an ordinary id of 40,
    // yet unable to equal one made of letters and digits.
    EXPECT_THAT(info.Header("Set-Cookie"), MatchesRegex("X-Session-Id=![A-Za-z0-9]{39}; Path=/"));
    EXPECT_THAT(Get("json/SessionManager/SetSessionTimeOut/9", login).Body, HasSubstr("Not supported for Temp"));
    EXPECT_THAT(Get("json/SessionManager/Advise", login).Body, HasSubstr("not supported by temporary sessions!"));
    EXPECT_EQ(Sessions->SessionCount(), 0);

    const std::string id = Get("json/SessionManager/NewSession", login).Body.substr(1, 40);
    EXPECT_EQ(Sessions->FindSession("ann", id)->GetHttpAuthSessionId().size(), 40);
    EXPECT_EQ(Get("json/SessionManager/NewSession").Status, 404);

    const std::string bob = LogOn("bob");
    // Logging off with nothing but the HTTP login has to end the session that ann opened with it
    // and leave bob's alone.
    const TReply logoff = Get("json/SessionManager/Logoff", login);
    EXPECT_EQ(logoff.Status, 401);
    EXPECT_EQ(logoff.Header("WWW-Authenticate"), "");
    EXPECT_THAT(logoff.Header("Set-Cookie"), StartsWith("X-Session-Id=deleted;"));
    EXPECT_EQ(Get("json/SessionManager/SessionExists/ann/" + id).Body, "false");
    EXPECT_EQ(Get("json/SessionManager/SessionExists/bob/" + bob).Body, "true");
    EXPECT_EQ(Get("json/SessionManager/SessionExists?sessionId=" + bob).Body, "false");
}

TEST_F(AppServer, MirrorsTheTokenCookie) {
    Server.UseSessionCookies = true;
    Server.OnPrepareResponse = [](auto&, TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        response.AddCookie("X-Auth-Token-80", request.UrlData.QueryString);
    };
    // The session cookie is derived from the token cookie that the handler adds: abc becomes !abc.
    // The word deleted passes without the mark, so removing the token removes the session cookie
    // too.
    EXPECT_EQ(Get("sx/y?abc").Header("Set-Cookie"), "X-Auth-Token-80=abc|X-Session-Id=!abc");
    EXPECT_EQ(Get("sx/y?deleted").Header("Set-Cookie"), "X-Auth-Token-80=deleted|X-Session-Id=deleted");
}

TEST_F(AppServer, LetsAdministratorsListAndDropSessionsByHash) {
    const std::string ann = LogOn();
    const std::string hash = CvHashString(ann, heBase64);
    const THeaders root{InSession(LogOn("root"))};
    // Three sessions now exist, but the list below shows two: this one, with its time-out of
    // INT32_MAX, is left out. It still counts, so SessionCount is 2 once ann is dropped.
    Sessions->FindSessionById(LogOn("hidden"))->SetSessionTimeOut(INT32_MAX);
    const std::string drop = "json/SessionManager/DropSession?sessionHash=" + CvURLEncode(hash);
    EXPECT_EQ(Get("json/SessionManager/GetSessions", {InSession(ann)}).Status, 403);
    EXPECT_EQ(Get(drop, {InSession(ann)}).Status, 403);

    const auto list = TCvJSONValue::Parse(Get("json/SessionManager/GetSessions", root).Body);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.begin()->ValueOf("sessionHash"), hash);
    EXPECT_THAT(list.ToJSON(), Not(HasSubstr(ann)));
    EXPECT_EQ(Get(drop, root).Status, 200);
    EXPECT_EQ(Get("json/SessionManager/KeepSessionAlive", {InSession(ann)}).Status, 404);
    EXPECT_EQ(Sessions->SessionCount(), 2);
}

TEST_F(AppServer, KeepsNamesAndValuesInASession) {
    const TScopeGuard leave(uCvAppServer::InitThreadVars);
    const auto temporary = TCvAppServerSession::Create(*Sessions, "ann", true);
    EXPECT_EQ(Session(), temporary.get());
    EXPECT_THROW(temporary->GetUserValues(), ENotSupportedException);

    const auto session = Sessions->CreateSession("shop\\ann", "clerk", false);
    EXPECT_EQ(Sessions->ActiveSession(), session);
    EXPECT_EQ(Sessions->FindSessionByLogonName("shop\\ann"), session);
    EXPECT_EQ(session->GetDomainName() + "," + session->GetUserAlias(), "shop,ann");
    // User values belong to the logon name, not to the session: two sessions of one user share the
    // object, and bob gets another.
    EXPECT_EQ(session->GetUserValues(), Sessions->CreateSession("shop\\ann", "", false)->GetUserValues());
    EXPECT_NE(session->GetUserValues(), Sessions->CreateSession("bob", "", false)->GetUserValues());
    session->SetLogonName("other");
    EXPECT_EQ(session->GetDomainName() + "," + session->GetUserName(), ",ann");

    auto basket = std::make_shared<TComponent>();
    const std::weak_ptr<TComponent> watch = basket;
    // The session must become the only owner, or the weak pointer could not show that Close
    // releases the values.
    session->SetValue("basket", std::move(basket));
    basket = nullptr;
    session->SetValue("none", static_cast<TComponent*>(nullptr));
    session->SetValue("count", 0);
    EXPECT_TRUE(session->HasValue("basket") && session->HasValue("count"));
    EXPECT_FALSE(session->HasValue("none") || session->HasValue("Count"));
    session->Close();
    EXPECT_TRUE(watch.expired());

    bool told = false;
    session->SetOnCloseSession([&](auto&) { told = true; });
    EXPECT_TRUE(told);
}

TEST_F(AppServer, HandsOutTheApplicationsSessionsAndCarriesThemToThreads) {
    struct TOwnSession : TCvAppServerSession {
        using TCvAppServerSession::TCvAppServerSession;
        std::string GetDomainName() const override { return "own"; }
    };
    Sessions->OnCreateSession = [](auto& manager, std::string_view user, bool temporary) {
        return std::make_shared<TOwnSession>(manager, user, temporary);
    };
    AddOnSessionCreated([](const auto& session) {
        std::string domain;
        // The worker takes over the session of the thread that creates it. WaitFor must come
        // before domain is read, because the worker writes it through a reference.
        TCvSessionThread worker([&](TCvSessionThread&) { domain = Session()->GetDomainName(); });
        worker.WaitFor();
        session->SetValue("seen", domain);
    });
    const auto session = Sessions->FindSessionById(LogOn());
    EXPECT_EQ(session->GetValue("seen").AsString(), "own");
    EXPECT_EQ(session->GetValue("HTTP_REQUEST.Address.RemoteAddress").AsString(), "127.0.0.1");
}

TEST(SessionThread, RunsByItselfUntilItsDestructorAsksItToEnd) {
    TEvent running;
    std::atomic<bool> hadSession = true;
    std::atomic<bool> asked = false;
    {
        TCvSessionThread thread([&](TCvSessionThread& self) {
            hadSession = Session() != nullptr;
            running.SetEvent();
            while (!self.GetTerminated())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            asked = true;
        });
        ASSERT_EQ(running.WaitFor(10'000), wrSignaled);
        EXPECT_EQ(thread.GetSession(), nullptr);
    }
    // The body sets asked as its last step, so seeing it right after the block means that the
    // destructor requested the end and also waited for it.
    EXPECT_TRUE(asked);
    EXPECT_FALSE(hadSession);

    TCvSessionThread failing([](TCvSessionThread&) { throw Exception("lost"); });
    failing.WaitFor();
    EXPECT_TRUE(failing.GetFatalException());
}

TEST_F(AppServer, ExpiresOnlyASessionWhoseTimeHasRunOut) {
    const auto paused = Sessions->FindSessionById(LogOn());
    const auto patient = Sessions->FindSessionById(LogOn());
    // The timer is stopped first, because a time-out of 0 lets a running timer end the session, as
    // happens once it is started again below.
    paused->StopSessionTimer();
    paused->SetSessionTimeOut(0);
    // In milliseconds this is 4,294,968,000, just above 2 to the power of 32 (4,294,967,296). A
    // wrapped product would end patient early and fail the GetActive check.
    patient->SetSessionTimeOut(4'294'968);  // 704 ms in 32 bits

    const std::string idle = LogOn();
    const std::weak_ptr<TCvAppServerSession> watch = Sessions->FindSessionById(idle);
    Get("json/SessionManager/SetSessionTimeOut/-5", {InSession(idle)});
    ASSERT_TRUE(Eventually([&] { return watch.expired(); }));
    EXPECT_TRUE(paused->GetActive() && patient->GetActive());
    paused->StartSessionTimer();
    EXPECT_TRUE(Eventually([&] { return Sessions->SessionCount() == 1; }));
}

TEST_F(AppServer, SurvivesACloseHandlerThatThrowsWhatIsNoExceptionWhenASessionExpires) {
    const std::string id = LogOn();
    const std::weak_ptr<TCvAppServerSession> watch = Sessions->FindSessionById(id);
    std::atomic<bool> called = false;
    // An int is not derived from std::exception, so a handler for that class would miss it, and an
    // exception that escapes a thread ends the process.
    watch.lock()->SetOnCloseSession([&](auto&) {
        called = true;
        throw 42;
    });
    Get("json/SessionManager/SetSessionTimeOut/-5", {InSession(id)});
    ASSERT_TRUE(Eventually([&] { return watch.expired() && called; }));
    // The server goes on serving.
    EXPECT_TRUE(Sessions->FindSessionById(LogOn()));
}

TEST_F(AppServer, EndsTheTimerThreadOfAClosedSession) {
    const TScopeGuard leave(uCvAppServer::InitThreadVars);
    // One session exists before the count, so threads that come with the first one belong to the
    // baseline to which Logoff must return.
    Sessions->CreateSession("first", "", false);
    const size_t threads = CountThreads();
    for (int i = 0; i < 20; ++i)
        Sessions->CreateSession("ann", "", false);
    Sessions->Logoff();
    EXPECT_TRUE(Eventually([&] { return CountThreads() == threads; }));
}

TEST_F(AppServer, KeepsTheSessionOfARunningCallAliveWhenItsManagerEnds) {
    TRawConnection call = Connect();
    call.Send(RequestText("GET", "json/Shop/Block", {InSession(LogOn())}));
    // The call has to be inside Block before the manager goes; otherwise no running call would
    // depend on its session.
    ASSERT_EQ(Shop.Entered.WaitFor(cPatience), wrSignaled);
    Sessions.reset();
    EXPECT_EQ(Server.GetSessionManager(), nullptr);
    Shop.Gate.SetEvent();
    EXPECT_EQ(ReadReply(call).Body, "\"ann\"");
    EXPECT_EQ(Get("json/Shop/WhoAmI", {BasicLogin("bob")}).Body, "\"bob:clerk\"");
}

TEST_F(AppServer, NamesTheHolderOfTheLockWithoutItsArguments) {
    TEvent locked;
    // Runs on the request's thread and keeps the lock until Gate opens. The test waits for locked
    // before its own attempt, so that attempt meets a held lock.
    Shop.Module.BeforeExecute = [&](auto&&...) {
        Sessions->Lock("Stocktaking", cPatience);
        locked.SetEvent();
        Shop.Gate.WaitFor(cPatience);
        Sessions->Unlock();
    };
    TRawConnection call = Connect();
    call.Send(RequestText("GET", "json/Shop/Unlock/4711?x=0815"));
    ASSERT_EQ(locked.WaitFor(cPatience), wrSignaled);
    // The holder's thread name comes from the request path, but stops before the argument 4711 and
    // the query x=0815.
    EXPECT_THAT(ErrorOf([&] { Sessions->Lock("Test", 1); }),
                MatchesRegex("Exception: Failed to get a SessionManagerLock!\r\nThe session is already locked by: "
                             "Stocktaking \\(Thread: [0-9]+_app-json-Shop-Unlock-_[0-9]+\\)!"));
    EXPECT_THAT(ErrorOf([&] { Sessions->Sesssions(0); }), HasSubstr("You must lock the sessionmanager"));
    Shop.Gate.SetEvent();
    EXPECT_EQ(ReadReply(call).Body, "4711");
}

TEST_F(AppServer, ServesLogOnsCallsExpiriesAndLogOffsFromManyThreads) {
    std::atomic<int> closed = 0;
    Sessions->OnCreateSession = [&](auto& manager, std::string_view user, bool temporary) {
        const auto session = std::make_shared<TCvAppServerSession>(manager, user, temporary);
        session->SetOnCloseSession([&](auto&) { ++closed; });
        return session;
    };
    Connect();
    constexpr int threads = 8;
    constexpr int rounds = 30;
    const auto work = [&](int thread) {
        const std::string user = "user" + std::to_string(thread / 2);  // two threads log each other off
        for (int round = 0; round < rounds; ++round) {
            const std::string id = LogOn(user);
            const THeaders session{InSession(id)};
            Get("json/SessionManager/Advise/Shop/OnChanged", session);
            Shop.Fire(thread, round);
            // The other thread of this user may already have ended the session, so the lookup can
            // yield null and the call below may get 401. Both threads write to the same user
            // values.
            if (const auto own = Sessions->FindSessionById(id)) {
                own->GetUserValues()->SetValue("round", round);
                if (round % 3 == 0)
                    own->SetSessionTimeOut(0);
            }
            const TReply reply = Get("json/Shop/WhoAmI", session);
            EXPECT_TRUE(reply.Status == 401 || reply.Body == Concat("\"", user, ":clerk\"")) << reply.Body;
            // Rounds alternate between three endings: remainder 0 by time-out, 1 by Logoff and 2
            // by CloseSession.
            if (round % 3 != 0)
                Get(round % 3 == 1 ? "json/SessionManager/Logoff" : "json/SessionManager/CloseSession", session);
        }
    };
    std::vector<std::jthread> clients;
    for (int thread = 0; thread < threads; ++thread)
        clients.emplace_back(work, thread);
    // Clearing joins the clients, so no more sessions are opened. Eight threads of 30 rounds make
    // 240 closings, and equality demands exactly one per session, even where two endings raced.
    clients.clear();
    EXPECT_TRUE(Eventually([&] { return closed == threads * rounds; }));
    EXPECT_EQ(Sessions->SessionCount(), 0);  // whichever way each one closed
    // The factory and the close handlers refer to closed, so the manager has to end while that
    // local still exists.
    Sessions.reset();
}

}  // namespace
}  // namespace corvane::test
