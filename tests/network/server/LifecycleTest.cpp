/*
 * Takes a server through activation, load, failure and deactivation, and checks what each of them
 * leaves behind. Small derived classes show which destructors may run while workers are still
 * busy. Other tests put functions of their own in place of the service's, hold handlers back with
 * events, or keep raw connections half finished, so that a stage that is usually brief lasts long
 * enough to be observed. The object that Serve returns keeps the server active for its scope, so
 * whatever must outlive the workers is declared before it.
 */
#include <csignal>
#include <deque>
#include <thread>

#include "platform/rtl/Files.h"
#include "platform/rtl/FormStreaming.h"
#include "tests/network/server/ServerFixture.h"

namespace corvane::test {
namespace {

using testing::StartsWith;
using HttpServer = TServerFixture;

void Hello(TCvHTTPServerRequest&, TCvHTTPServerResponse& response) {
    response.SetResponseText("Hello");
}

/// Has an override that the workers run, and no destructor that deactivates before it is gone.
class TCarelessServer : public TCvHTTPServer {
protected:
    void DoOnResponseRaw(TCvHTTPServerResponseThread& worker) override { TCvHTTPServer::DoOnResponseRaw(worker); }
};

/// Deactivates first, as a server with overrides must.
class TCarefulServer : public TCvHTTPServer {
public:
    ~TCarefulServer() override { SetActive(false); }

protected:
    void DoOnResponseRaw(TCvHTTPServerResponseThread& worker) override { TCvHTTPServer::DoOnResponseRaw(worker); }
};

/// One level further down, with an override of its own and no destructor.
class TCarelessLeaf : public TCarefulServer {
protected:
    // The inherited destructor does deactivate, but it runs after this class's part of the object
    // is gone, which is too late for a worker that calls this override.
    void DoOnResponseRaw(TCvHTTPServerResponseThread& worker) override { TCarefulServer::DoOnResponseRaw(worker); }
};

/// Its own deactivation comes first in an override of SetActive, which its destructor calls.
class TSwitchingServer : public TCvHTTPServer {
public:
    ~TSwitchingServer() override { SetActive(false); }
    // The check comes before the base class deactivates. While ~TSwitchingServer runs, the call
    // reaches this version, and the object no longer counts as one of a class derived from it;
    // that is how a missing destructor further down shows.
    void SetActive(bool active) override {
        if (!active)
            CheckStillActiveClass();
        TCvHTTPServer::SetActive(active);
    }
};

/// Two levels below one that deactivates in its own SetActive, with an override and no destructor.
class TCarelessGrandchild : public TSwitchingServer {
protected:
    void DoOnResponseRaw(TCvHTTPServerResponseThread& worker) override { TSwitchingServer::DoOnResponseRaw(worker); }
};
// Adds nothing of its own, yet the message must name this class and not the one with the override,
// as the outermost destructor is the one that has to begin.
class TCarelessGreatGrandchild : public TCarelessGrandchild {};

/// Destroys the server while another thread keeps sending requests to it, or with `load` false before any came.
template <class Server>
void ServeAndForget(bool load = true) {
    const std::uint16_t port = FreePort();
    // Counted by the client's thread and read by this one, hence atomic.
    std::atomic<int> replies = 0;
    // Declared before the server and so destroyed after it: requests keep coming during the whole
    // destruction. Then the thread is told to stop and is joined.
    const std::jthread client([&](std::stop_token stop) {
        while (load && !stop.stop_requested()) {
            try {
                TRawConnection connection(port);
                connection.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
                // Adds 1 for a reply and 0 for a connection that ended without one.
                replies += !connection.ReadHttpReply().empty();
            } catch (const EOSError&) {
                // Not listening yet, or any more.
            }
        }
    });
    Server server;
    server.SetBindings({Concat("http://127.0.0.1:", std::to_string(port), "/")});
    server.SetOnResponse([](auto&, auto&, auto& response) { response.SetResponseText("Hello"); });
    server.SetActive(true);
    // With ten replies in, the workers are known to be running the handler when the scope ends and
    // destroys the server. Without load there is nothing to wait for.
    ASSERT_TRUE(!load || Eventually([&] { return replies >= 10; }));
}

#ifdef __SANITIZE_THREAD__
// Once a worker has called an override, the destructor that was left out races with that call, and the thread sanitizer
// stops the program before the server can.
constexpr bool cLoadWhileMisused = false;
#else
constexpr bool cLoadWhileMisused = true;
#endif

TEST(HttpServerDeathTest, ADerivedServerThatIsDestroyedActiveAborts) {
    // This style starts the test program anew for each death instead of only forking it, which
    // matters once a process has several threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The .* before a class name leaves room for its namespaces, and the parentheses are escaped
    // because the text is a regular expression.
    EXPECT_DEATH(ServeAndForget<TCarelessServer>(cLoadWhileMisused),
                 "A .*TCarelessServer was destroyed while it was active: the destructor of .*TCarelessServer must "
                 "begin with SetActive\\(false\\)");
    EXPECT_DEATH(ServeAndForget<TCarelessLeaf>(cLoadWhileMisused),
                 "A .*TCarelessLeaf was destroyed while it was active: the destructor of .*TCarelessLeaf must "
                 "begin with SetActive\\(false\\)");
    EXPECT_DEATH(ServeAndForget<TCarelessGreatGrandchild>(cLoadWhileMisused),
                 "A .*TCarelessGreatGrandchild was destroyed while it was active: the destructor of "
                 ".*TCarelessGreatGrandchild must begin with SetActive\\(false\\)");
    // The server itself, and a derived one that deactivates, may be destroyed active.
    ServeAndForget<TCvHTTPServer>();
    ServeAndForget<TOpenServer>();
    ServeAndForget<TCarefulServer>();
    ServeAndForget<TSwitchingServer>();
}

TEST_F(HttpServer, AFailedActivationLeavesNothingBehind) {
    // Registers the real function again, so that IsLoaded can tell whether a failed activation
    // still holds the service.
    const TLibraryRegistration service(cHttpApiLibrary,
                                       {{"HttpInitialize", HttpApiProc<THttpInitialize>("HttpInitialize")}});
    // The failures come at different stages: before any binding is looked at, at a second binding
    // after a good first one, and at a prefix that the service has already been given.
    const std::pair<TStringList, std::string_view> cases[] = {
        {{}, "Exception: No bindings defined!"},
        {{Url("/"), "http://host:port/"}, "EInvalidArgument: The provided URL is not a valid URL!"},
        {{Url("/"), Url("/")}, "ECvHTTPException: System Error: "}};
    for (const auto& [bindings, error] : cases) {
        Server.SetBindings(bindings);
        EXPECT_THAT(ErrorOf([&] { Server.SetActive(true); }), StartsWith(std::string(error)));
        EXPECT_FALSE(Server.GetActive());
        EXPECT_FALSE(service.IsLoaded());
    }

    Server.SetBindings({Url("/")});
    {
        // A null entry stands for a function that the library lacks. The scope ends the
        // registration before the activation that has to succeed.
        const TLibraryRegistration incomplete(cHttpApiLibrary, {{"HttpAddUrl", THttpAddUrl()}});
        EXPECT_EQ(ErrorOf([&] { Server.SetActive(true); }),
                  "EAssertionFailed: There is no function HttpAddUrl in Httpapi.dll.");
    }
    const auto serving = Serve(Hello);
    EXPECT_EQ(Get("/").Body, "Hello");
    EXPECT_TRUE(service.IsLoaded());
}

TEST_F(HttpServer, Version2NamesItsQueueAfterTheComponent) {
    Server.SetServerVersion(HTTPServerV2);
    // The version applies beyond this server, so later tests need the old one back. It cannot
    // change while the API is initialized, so the guard is declared before serving and runs after
    // it has ended.
    const TScopeGuard restore([] { SetHttpServerVersion(HTTPServerV1); });
    const auto serving = Serve(Hello);
    EXPECT_EQ(ErrorOf([&] { Server.SetServerVersion(HTTPServerV1); }),
              "Exception: You can not change the version when the Http API is initialized!");

    TCvHTTPServer other;
    other.SetBindings({Url("/other/")});
    other.SetOnResponse([](auto&, auto&, auto& response) { response.SetResponseText("Other"); });
    // In this version a second server cannot be active beside the first until it has a name of its
    // own.
    EXPECT_THROW(other.SetActive(true), ECvHTTPException);
    other.SetName("Other");
    other.SetActive(true);
    // Both servers have a binding that fits, and the longer prefix wins. Once the other server is
    // inactive, the same address falls to the one bound to the root.
    EXPECT_EQ(Get("/other/").Body, "Other");
    other.SetActive(false);
    EXPECT_EQ(Get("/other/").Body, "Hello");
}

TEST_F(HttpServer, StoresItsBindings) {
    TCvHTTPServer original;
    original.GetBindings().Add(Url("/"));
    TCvHTTPServer copy;
    ReadComponentText(WriteComponentText(original), copy);
    // The first line is the binding that a new server starts with. The copy had it as well, so
    // reading must replace its list; adding to it would give that line twice.
    EXPECT_THAT(copy.GetBindings().Lines, testing::ElementsAre("http://localhost:8080/localserver/", Url("/")));
}

TEST_F(HttpServer, DropsRequestsUntilTheNextActivation) {
    const auto serving = Serve([&](TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        // A handler cannot deactivate the server it runs in. The assertion leaves the server
        // active, and the reply still goes out.
        EXPECT_THROW(Server.SetActive(false), EAssertionFailed);
        Hello(request, response);
    });
    // The server stays active but gives no reply. Accepting begins again only with a new
    // activation, hence the change to false and back.
    Server.StopAcceptingRequests();
    EXPECT_EQ(Get("/").Status(), "");
    Server.SetActive(false);
    Server.SetActive(true);
    EXPECT_EQ(Get("/").Body, "Hello");
}

TEST_F(HttpServer, KeepsListeningWhenReceivingFails) {
    // These are static so that the function below can use them without a capture.
    static std::atomic<int> calls;
    static const auto receive = HttpApiProc<THttpReceiveHttpRequest>("HttpReceiveHttpRequest");
    const THttpReceiveHttpRequest unreliable = [](THTTP_QUEUE_HANDLE queue, THttpRequestPtr& request, size_t& ready) {
        // Calls take turns: 0 throws, 1 returns an error and 2 really receives. A listener that
        // gave up at either failure would never get to the request.
        const int call = calls++ % 3;
        if (call == 0)
            throw std::bad_alloc();
        return call == 1 ? ERROR_NOT_ENOUGH_MEMORY : receive(queue, request, ready);
    };
    const TLibraryRegistration service(cHttpApiLibrary, {{"HttpReceiveHttpRequest", unreliable}});
    const auto serving = Serve(Hello);
    EXPECT_EQ(Get("/").Body, "Hello");
    // The count goes on from the first request, so this one has to get past failures again.
    EXPECT_EQ(Get("/").Body, "Hello");
}

TEST_F(HttpServer, Answers503WhileAllWorkersAreBusyAndRecovers) {
    std::atomic<int> entered = 0;
    TEvent release;
    const auto serving = Serve([&](TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        ++entered;
        // Holds the worker until the event is set. The time limit keeps a failed test from
        // hanging.
        request.WaitForEvents(cPatience, {&release});
        Hello(request, response);
    });
    // All at once, so that the workers wake each other: none may wait for the handler of the one before it.
    std::deque<TRawConnection> clients;
    // The connections are all made before the first request is sent, so the requests arrive close
    // together.
    for (int i = 0; i < 128; ++i)
        clients.emplace_back(Port);
    for (TRawConnection& client : clients)
        client.Send(RequestText("GET /"));
    // Reached only if 128 handlers are running at once, as none of them can leave before the
    // release.
    ASSERT_TRUE(Eventually([&] { return entered == 128; }));

    TRawConnection refused(Port);
    refused.Send(RequestText("GET /"));
    // The next request finds no worker left. It is answered at once and its connection closed, so
    // reading to the end returns.
    EXPECT_EQ(TReply(refused.ReadToEnd()).Status(), "503 Server resources exhausted... Try again later.");

    // Taken while all workers are busy. The equal count afterwards shows that none was lost or
    // added by the recovery.
    const size_t threads = CountThreads();
    release.SetEvent();
    for (TRawConnection& client : clients)
        EXPECT_EQ(TReply(client.ReadHttpReply()).Body, "Hello");
    EXPECT_EQ(Get("/").Body, "Hello");
    EXPECT_EQ(CountThreads(), threads);
}

TEST_F(HttpServer, DeactivatesUnderLoadWithIdleAndHalfSentConnections) {
    // A deactivation that waited for any of these would outlast the test's own time limit.
    WriteSettings("http/limits", "HeaderTimeout = 3600000\nIdleTimeout = 3600000\nBodyTimeout = 3600000\n"
                                 "ReplyTimeout = 3600000\nMinBytesPerSecond = 1");
    std::atomic<int> served = 0;
    std::atomic<int> stuck = 0;
    // 33,554,432 bytes, meant to exceed what the connection can buffer, so that the reply stays
    // stuck while its client reads nothing.
    const std::string large(32 << 20, 'x');
    const auto serving = Serve([&](TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        const std::string& document = request.UrlData.Document;
        // Counted before anything blocks. The root counts as served, any other document as stuck.
        ++(document.empty() ? served : stuck);
        request.GetBody();
        // Without events and without a time limit, this wait has to be ended by the deactivation.
        if (document == "poll")
            request.WaitForEvents(INFINITE, {});
        if (document == "unread")
            response.SetResponseBuffer(AsBytes(large));
    });
    // In order: nothing sent, half a request line, a complete request whose connection then idles,
    // an endless wait, an unread reply, and an upload with 100,000 of its 1,000,000 bytes.
    std::deque<TRawConnection> open;
    for (const std::string& text :
         {std::string(), std::string("GET / HT"), RequestText("GET /"), RequestText("GET /poll"),
          RequestText("GET /unread"),
          RequestText("POST /upload", "Content-Length: 1000000\r\n") + std::string(100'000, 'x')})
        open.emplace_back(Port).Send(text);
    // The three are poll, unread and upload, each of which has now reached its handler.
    ASSERT_TRUE(Eventually([&] { return stuck == 3; }));

    std::vector<std::jthread> load;
    // Each client sends its next request after the last reply and leaves its loop when the
    // deactivation ends its connection.
    for (int i = 0; i < 16; ++i)
        load.emplace_back([client = TRawConnection(Port), request = RequestText("GET /")]() mutable {
            while (client.Send(request) && !client.ReadHttpReply().empty()) {
            }
        });
    EXPECT_TRUE(Eventually([&] { return served > 1000; }));

    Server.SetActive(false);
    // Each connection must come to its end; one that the server had left open would keep this read
    // waiting.
    for (TRawConnection& client : open)
        EXPECT_NO_THROW(client.ReadToEnd());
}

TEST_F(HttpServer, ServesWhatBeginsAloneOnAQuietServerWhateverComesBetweenAndEndsMeanwhile) {
    // Such a request has its worker woken before it is read. Here others come between the wake-up and the hand-off,
    // or none does, or the deactivation does.
    for (int round = 0; round < 20; ++round) {
        const auto serving = Serve([](TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
            response.SetResponseText(request.UrlData.Document);
        });
        TRawConnection client(Port);
        for (int i = 0; i < 50; ++i) {
            const std::string request = RequestText(Concat("GET /", std::to_string(i)));
            // Seven characters end inside the request line: "GET /0 " for the first request and
            // "GET /10" for the eleventh.
            client.Send(request.substr(0, 7));
            // In even steps another request is served between the two halves, in odd ones the
            // worker that was woken gets the request it was woken for.
            if (i % 2 == 0) {
                ASSERT_EQ(Get("/other").Body, "other");
            }
            client.Send(request.substr(7));
            ASSERT_EQ(TReply(client.ReadHttpReply()).Body, std::to_string(i));
        }
        // Enough to wake a worker but never completed. The connection must end without a reply.
        client.Send("GET /e");
        Server.SetActive(false);
        EXPECT_EQ(client.ReadToEnd(), "");
    }
}

TEST_F(HttpServer, ActivationsLeakNoDescriptorOrThread) {
    const auto cycle = [&] {
        const auto serving = Serve(Hello);
        const TRawConnection idle(Port);
        EXPECT_EQ(Get("/").Body, "Hello");
    };
    // The first cycle stays out of the comparison, since it may create things that are then kept
    // for the whole process.
    cycle();
    const size_t descriptors = CountOpenDescriptors();
    const size_t threads = CountThreads();
    for (int i = 0; i < 200; ++i)
        cycle();
    EXPECT_EQ(CountOpenDescriptors(), descriptors);
    // A finished thread can take a moment to disappear from the count, so this is awaited, while
    // descriptors must match at once.
    EXPECT_TRUE(Eventually([&] { return CountThreads() <= threads; }));
}

#ifdef CORVANE_HAS_EXAMPLES
TEST_F(HttpServer, TheEchoExampleEchoesAndEndsOnASignal) {
    TProcess echo({ProgramPath("echo-server"), Url("/echo/")});
    ASSERT_TRUE(echo.WaitForOutput("Listening"));
    for (const std::string method : {"POST", "PUT", "PATCH", "DELETE", "GET"})
        EXPECT_EQ(Curl({"-X", method, "--data-binary", "Hello, " + method, Url("/echo/a")}), "Hello, " + method);
    echo.Signal(SIGTERM);
    // Exit code 0 means that the program handled the signal and ended by itself.
    EXPECT_EQ(echo.Wait(), 0) << echo.Output();
}
#endif

}  // namespace
}  // namespace corvane::test
