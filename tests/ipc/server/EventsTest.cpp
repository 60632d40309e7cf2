#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "platform/rtl/Text.h"
#include "tests/ipc/server/Fixture.h"

namespace corvane::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

constexpr std::string_view cWaiting = "Wait for event to be triggered.";
constexpr std::string_view cTimedOut = R"({"success": false, "timeOut": true, "moduleName": "", "eventName": ""})";

class Events : public AppServer {
protected:
    /// A new session that has a subscription.
    std::shared_ptr<TCvAppServerSession> Subscriber(std::string_view moduleName = "Shop",
                                                    std::string_view eventName = "OnChanged",
                                                    std::string_view userName = "ann") {
        auto session = Sessions->FindSessionById(LogOn(userName));
        session->Advise(moduleName, eventName, true, sfJSON, "");
        return session;
    }

    /// A poll that waits far longer than a test does.
    TRawConnection BeginPoll(const TCvAppServerSession& session) {
        TRawConnection poll = Connect();
        poll.Send(RequestText("GET", "json/GetEvent?timeOut=999999", {InSession(session.GetSessionId())}));
        return poll;
    }

    /// The queued events, by their "number" or else their name.
    static std::string Drain(TCvAppServerSession& session) {
        std::string events;
        while (const auto event = session.GetQueudEvent())
            events +=
                event->EventData.empty() ? event->EventName : TCvJSONValue::Parse(event->EventData).ValueOf("number");
        return events;
    }
};

TEST_F(Events, AreSubscribedToAndPolledOverHTTP) {
    const THeaders session{InSession(LogOn())};
    const std::string advise = "json/shop/Advise?events=" +
                               CvURLEncode(R"([{"event":"OnChanged","all":false},{"event":"OnPing","format":"XML"}])");
    EXPECT_EQ(Get(advise).Status, 401);
    EXPECT_EQ(Get(advise, session).Body, R"({"success": true, "timeOut": false})");
    Shop.Fire(1, 1);
    Shop.Module.TriggerEvent("OnPing", {}, "**");
    Shop.Fire(1, 2);
    EXPECT_EQ(Get("jsonp/Any/GetEvent?success=cb", session).Body,
              R"(cb({"success": true, "timeOut": false, "moduleName": "Shop", "eventName": "OnPing"});)");
    EXPECT_EQ(Get("rest/SessionManager/Event", session).Body,
              R"({"success": true, "timeOut": false, "moduleName": "Shop", "eventName": "OnChanged", )"
              R"("value": {"source":1,"number":2}})");

    Get("json/Shop/Advise", session);
    Shop.Fire(1, 3);
    EXPECT_EQ(Send("POST", "json/GetEvent?timeOut=999999", session, R"({"timeOut": 1})").Body, cTimedOut);
    EXPECT_EQ(Send("POST", "json/GetEvent?timeOut=999999", session, "timeOut=1").Body, cTimedOut);
    EXPECT_THAT(Get("json/GetEvent", {BasicLogin("ann")}).Body, StartsWith(R"({"success": false, "timeOut": false)"));

    Get("json/SessionManager/Advise/Shop/OnChanged/true/XML", session);
    Shop.Fire(1, 4);
    EXPECT_THAT(TCvJSONValue::Parse(Get("json/GetEvent", session).Body).ValueOf("value"),
                HasSubstr("<number>4</number>"));
}

TEST_F(Events, ReachTheSessionsThatMatchAndAreAddressed) {
    const auto exact = Subscriber("Shop", "OnChanged", "north\\ann");
    const auto ofModule = Subscriber("Shop", "*", "north\\bob");
    const auto ofName = Subscriber("*", "OnPing");
    const auto everything = Subscriber("*", "*");
    EXPECT_TRUE(ofModule->IsListeningFor("Shop", "OnPing"));
    EXPECT_FALSE(everything->IsListeningFor("Shop", "OnPing"));
    exact->Advise("Shop", "OnChanged", false, sfXML, "");
    ofModule->Unadvise("Shop", "OnChanged");

    Shop.Fire(0, 1);
    Shop.Module.TriggerEvent("OnPing", {}, "**");
    Shop.Fire(0, 2, exact->GetSessionId() + "," + everything->GetSessionId());
    SetSession(exact);
    Shop.Fire(0, 3, "*");
    Shop.Module.Unadvise("OnChanged");
    EXPECT_FALSE(Shop.Module.IsListeningFor("OnChanged"));
    SetSession(nullptr);
    Shop.Fire(0, 4);

    EXPECT_EQ(Drain(*exact), "123");
    EXPECT_EQ(Drain(*ofModule), "1OnPing34");
    EXPECT_EQ(Drain(*ofName), "OnPing");
    EXPECT_EQ(Drain(*everything), "1OnPing24");
}

TEST_F(Events, WakeOnePollEachOldestFirst) {
    const TLogCapture log;
    const auto session = Subscriber();
    TRawConnection first = BeginPoll(*session);
    ASSERT_TRUE(log.Sees(cWaiting));
    TRawConnection second = BeginPoll(*session);
    ASSERT_TRUE(log.Sees(cWaiting, 2));
    Shop.Fire(0, 1);
    EXPECT_THAT(ReadReply(first).Body, HasSubstr(R"("number":1)"));
    Shop.Fire(0, 2);
    EXPECT_THAT(ReadReply(second).Body, HasSubstr(R"("number":2)"));
}

TEST_F(Events, PollsEndOnDisconnectCancelCloseAndDeactivation) {
    const TLogCapture log;
    const auto session = Subscriber();
    size_t polls = 0;
    const auto waitingPoll = [&](const TCvAppServerSession& owner) {
        TRawConnection poll = BeginPoll(owner);
        EXPECT_TRUE(log.Sees(cWaiting, ++polls));
        return poll;
    };

    waitingPoll(*session).Close();
    ASSERT_TRUE(log.Sees("Done Waiting"));
    Shop.Fire(0, 1);
    EXPECT_EQ(Drain(*session), "1");

    TRawConnection cancelled = waitingPoll(*session);
    Get(Concat("json/SessionManager/SessionExists/ann/", session->GetSessionId(), "/true"));
    EXPECT_EQ(ReadReply(cancelled).Body, cTimedOut);

    TRawConnection closed = waitingPoll(*session);
    Get("json/SessionManager/CloseSession", {InSession(session->GetSessionId())});
    EXPECT_EQ(ReadReply(closed).Body, cTimedOut);

    TRawConnection stopped = waitingPoll(*Subscriber());
    Server.SetActive(false);
    EXPECT_EQ(Sessions->SessionCount(), 0);
    // Ended by the closing of its session, or by the server: the time-out reply, an error, or the end of the
    // connection.
    const auto reply = ReadReply(stopped);
    EXPECT_TRUE(reply.Status != 200 || reply.Body == cTimedOut) << reply.Body;
}

TEST_F(Events, TenThousandArriveOnceAndInOrder) {
    constexpr int sources = 4;
    constexpr int eventsOfEach = 2500;
    const auto poll = [&](const std::string& sessionId) {
        TRawConnection connection = Connect();
        const std::string request = RequestText("GET", "json/GetEvent?timeOut=999999", {InSession(sessionId)});
        std::array<int, sources> next{};
        for (int i = 0; i < sources * eventsOfEach; ++i) {
            connection.Send(request);
            const auto reply = TCvJSONValue::Parse(ReadReply(connection).Body);
            ASSERT_EQ(reply.SelectNode("$.value.number", true)->AsInteger(),
                      next.at(reply.SelectNode("$.value.source")->AsInteger())++);
        }
    };
    const std::array subscribers{Subscriber(), Subscriber("*", "*")};
    std::vector<std::jthread> threads;
    for (const auto& session : subscribers)
        threads.emplace_back(poll, session->GetSessionId());
    for (int source = 0; source < sources; ++source)
        threads.emplace_back([&, source] {
            for (int number = 0; number < eventsOfEach; ++number) {
                Shop.Fire(source, number);
                std::this_thread::yield();
            }
        });
    threads.clear();
    for (const auto& session : subscribers)
        EXPECT_EQ(Drain(*session), "");
}

TEST_F(Events, ReachAnHTTPListenerThatMayCallTheServerMeanwhile) {
    const std::string id = LogOn();
    const std::string address = Concat("http://127.0.0.1:", std::to_string(FreePort()), "/hook/");
    TCvThreadSafeObject<std::string> received;
    TCvHTTPServer listener;
    listener.SetBindings({address});
    listener.SetOnResponse([&](auto&, TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        EXPECT_THAT(Get("json/GetEvent", {InSession(id)}).Body, HasSubstr("OnChanged"));
        *received.Lock() += Concat(request.GetBody()->GetContentType(), request.GetBody()->AsString());
        response.StatusCode = 500;  // which is no failure of the delivery
    });
    listener.SetActive(true);

    Get("json/SessionManager/Advise/Shop/OnChanged/true/JSON?eventCallBack=" + CvURLEncode(address), {InSession(id)});
    Shop.Fire(1, 1);
    Shop.Fire(1, 2);
    EXPECT_THAT(*received.Lock(), testing::MatchesRegex(R"((application/json[^{]*\{"source":1,"number":[12]\}){2})"));
}

TEST_F(Events, ReachATCPListener) {
    const std::uint16_t port = FreePort();
    const TFileDescriptor listener(socket(AF_INET, SOCK_STREAM, 0));
    const sockaddr_in address{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}};
    ASSERT_EQ(bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener.Get(), 1), 0);

    for (const char* scheme : {"", "tcp://"}) {
        const std::string id = LogOn();
        Get(Concat("json/Shop/Advise?events=", CvURLEncode(R"([{"event":"OnChanged"}])"), "&eventCallBack=", scheme,
                   "127.0.0.1:", std::to_string(port)),
            {InSession(id)});
        const std::jthread firing([&] { Shop.Fire(1, 2, id); });
        pollfd ready{listener.Get(), POLLIN};
        ASSERT_EQ(poll(&ready, 1, cPatience), 1);
        const TFileDescriptor peer(accept(listener.Get(), nullptr, nullptr));
        std::string line;
        for (char c = 0; c != '\n' && read(peer.Get(), &c, 1) == 1;)
            line += c;
        EXPECT_EQ(line, "{\"source\":1,\"number\":2}\r\n");
        EXPECT_EQ(write(peer.Get(), "OK\n", 3), 3);
    }
}

TEST_F(Events, ADeadListenerIsUnsubscribedAndItsEventStaysQueued) {
    for (const char* scheme : {"tcp://", "http://"}) {
        const auto session = Sessions->FindSessionById(LogOn());
        session->Advise("Shop", "OnChanged", true, sfJSON, Concat(scheme, "127.0.0.1:", std::to_string(FreePort())));
        Shop.Fire(0, 1);
        Shop.Fire(0, 2);
        EXPECT_EQ(Drain(*session), "1") << scheme;
    }
    const auto session = Subscriber();
    EXPECT_THAT(ErrorOf([&] { session->Advise("a", "b", true, sfJSON, "file:///x"); }), HasSubstr("valid protcols!"));
    EXPECT_THAT(ErrorOf([&] { session->Advise("a", "b", true, sfOther, "x:1"); }), HasSubstr("Only XML and JSON"));
}

}  // namespace
}  // namespace corvane::test
