#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <chrono>
#include <csignal>
#include <list>

#include <fmt/core.h>

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Streams.h"
#include "tests/platform/httpapi/Fixture.h"

namespace corvane::test {
namespace {

/// More than the kernel's buffers take.
constexpr size_t cLarge = 12 << 20;

bool HasInput(const TRawConnection& client) {
    pollfd watched{client.GetHandle(), POLLIN};
    return poll(&watched, 1, 0) == 1;
}

/// Serves /memory and /file, whose sources are gone as soon as the handler returns.
THandler LargeReplies(const TTempDir& folder) {
    return [path = folder.Write("large", Pattern(cLarge))](THTTP_REQUEST& request) {
        if (request.RawUrl == "/memory")
            Reply(request, ReadFile(path));
        else if (request.RawUrl == "/file")
            Reply(request, THTTP_FILE_CHUNK{TFileStream(path, fmOpenRead).GetHandle()});
        else
            Echo(request);
    };
}

TEST(HttpService, SlowClientsHoldNoWorker) {
    const TTempDir folder;
    TTestServer server(LargeReplies(folder), "ReplyTimeout = 600000\nHeaderTimeout = 600000\nBodyTimeout = 600000");
    server.Listen();
    TRawConnection silent(server.Port), headers(server.Port), body(server.Port), memory(server.Port), file(server.Port);
    headers.Send("GET / HTTP/1.1\r\nHo");
    body.Send(Post(std::string(65'535, 'x'), 65'536));
    memory.Send(Get("/memory") + Get("/next"));
    file.Send(Get("/file") + Get("/next"));
    ASSERT_TRUE(Eventually([&] { return HasInput(memory) && HasInput(file); }));

    EXPECT_THAT(server.Ask(Get("/quick")), EndsWith("/quick"));

    for (TRawConnection* reader : {&memory, &file}) {
        EXPECT_TRUE(reader->ReadHttpReply().ends_with("\r\n\r\n" + Pattern(cLarge)));
        EXPECT_THAT(reader->ReadHttpReply(), EndsWith("/next"));
    }
    body.Send("!");
    EXPECT_THAT(body.ReadHttpReply(), EndsWith("x!"));
}

TEST(HttpService, AReplyBeyondTheBacklogStillArrivesWhole) {
    const TTempDir folder;
    TTestServer server(LargeReplies(folder), "MaxBacklogBytes = 1000");
    server.Listen();
    EXPECT_TRUE(server.Ask(Get("/memory")).ends_with("\r\n\r\n" + Pattern(cLarge)));
}

TEST(HttpService, TimesOutRequestsThatStallOrTrickle) {
    TTestServer server(Echo, "HeaderTimeout = 300\nIdleTimeout = 300\nBodyTimeout = 300 # milliseconds");
    server.Listen();
    TRawConnection silent(server.Port);
    EXPECT_EQ(silent.ReadToEnd(), "");

    for (const std::string& start :
         {std::string("GET / HTTP/1.1\r\nA: "), Post("", 60'000), Post(Pattern(100'000), 900'000)}) {
        TRawConnection client(server.Port);
        client.Send(start);
        for (pollfd watched{client.GetHandle(), POLLIN}; poll(&watched, 1, 50) == 0;)
            client.Send("x");
        // On a busy machine the time may be up before the first byte is read, which is not answered.
        EXPECT_THAT(client.ReadToEnd().substr(0, 12), testing::AnyOf("HTTP/1.1 408", ""));
    }
}

TEST(HttpService, DropsIdleConnectionsAndStalledReaders) {
    const TTempDir folder;
    TTestServer server(LargeReplies(folder), "IdleTimeout = 200\nReplyTimeout = 200\nMaxBacklogBytes = 1000");
    server.Listen();
    const size_t descriptors = CountOpenDescriptors();
    std::list<TRawConnection> clients;
    for (const char* target : {"/idle", "/file", "/memory"}) {
        clients.emplace_back(server.Port).Send(Get(target));
        ASSERT_TRUE(Eventually([&] { return HasInput(clients.back()); }));
    }
    EXPECT_TRUE(Eventually([&] { return CountOpenDescriptors() == descriptors + clients.size(); }));
}

/// What the kernels take into their buffers is no progress of the client's: one that reads nothing of a reply is
/// dropped once the reply's time-out has passed, not a time-out later. At this rate the client's buffer would buy
/// seconds, and the few bytes that a kernel acknowledges beyond the window it offered a few milliseconds.
TEST(HttpService, DropsAReaderThatTakesNothingWhenTheReplyTimesOut) {
    constexpr auto cReplyTimeout = std::chrono::milliseconds(1'000);
    const TTempDir folder;
    TTestServer server(LargeReplies(folder),
                       fmt::format("ReplyTimeout = {}\nMinBytesPerSecond = 20000", cReplyTimeout.count()));
    server.Listen();
    for (const char* target : {"/memory", "/file"}) {
        TRawConnection client(server.Port);
        const auto start = std::chrono::steady_clock::now();
        client.Send(Get(target));
        // Only a reset or an end is reported, since nothing is asked for.
        pollfd watched{client.GetHandle(), 0};
        ASSERT_EQ(poll(&watched, 1, static_cast<int>(cPatience)), 1) << target;
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_GE(elapsed, cReplyTimeout) << target;
        // Sweeps come every quarter of the time-out; a second time-out would take twice as long.
        EXPECT_LT(elapsed, cReplyTimeout * 7 / 4) << target;
    }
}

TEST(HttpService, SurvivesResetsAndDroppedRequestsWithoutLeaks) {
    std::signal(SIGPIPE, SIG_DFL);
    const TTempDir folder;
    TTestServer server([serve = LargeReplies(folder)](THTTP_REQUEST& request) {
        if (request.RawUrl != "/drop")
            serve(request);
    });
    server.Listen();
    const size_t descriptors = CountOpenDescriptors();
    for (int round = 0; round < 4; ++round) {
        for (const std::string& text :
             {std::string("GET /"), Post(Pattern(200'000), 900'000), Get("/file"), Get("/memory")}) {
            TRawConnection client(server.Port);
            client.Send(text);
            if (round >= 2 && text.ends_with("\r\n\r\n"))
                client.Read(1000);
            round % 2 == 0 ? client.Reset() : client.Close();
        }
        EXPECT_EQ(server.Ask(Get("/drop")), "");
    }
    EXPECT_THAT(server.Ask(Get("/alive")), EndsWith("/alive"));
    EXPECT_TRUE(Eventually([&] { return CountOpenDescriptors() == descriptors; }));
}

TEST(HttpService, RecoversFromRunningOutOfDescriptors) {
    TTestServer server(Echo, "HeaderTimeout = 600000");
    server.Listen();
    // UBSan needs descriptors of its own to check a type that it meets for the first time.
    const size_t descriptors = CountOpenDescriptors();
    server.Ask(Get("/warm-up"));
    ASSERT_TRUE(Eventually([&] { return CountOpenDescriptors() == descriptors; }));
    TRawConnection idle(server.Port);
    idle.Send(Get("/"));
    idle.ReadHttpReply();

    rlimit before{};
    getrlimit(RLIMIT_NOFILE, &before);
    const TScopeGuard restore([&] { setrlimit(RLIMIT_NOFILE, &before); });
    const rlimit few{64, before.rlim_max};
    setrlimit(RLIMIT_NOFILE, &few);
    std::vector<TFileDescriptor> hoard;
    while (TFileDescriptor taken{open("/dev/null", O_RDONLY)})
        hoard.push_back(std::move(taken));
    hoard.pop_back();

    // This takes the last descriptor, so the service can accept it only in place of the idle one.
    TRawConnection late(server.Port);
    late.Send(Get("/late"));
    const std::string reply = late.ReadHttpReply();
    hoard.clear();
    EXPECT_THAT(reply, EndsWith("/late"));
    EXPECT_EQ(idle.ReadToEnd(), "");
}

TEST(HttpService, ShuttingDownReleasesAWorkerThatWaitsForItsClient) {
    const size_t descriptors = CountOpenDescriptors();
    for (const std::string& text : {Post(Pattern(100'000), 900'000), Get("/")}) {
        TEvent serving;
        const auto handler = [&](THTTP_REQUEST& request) {
            serving.SetEvent();
            ReceiveBody(request);
            EXPECT_EQ(Reply(request, Pattern(cLarge)), ERROR_CONNECTION_INVALID);
        };
        std::optional<TTestServer> server(std::in_place, handler,
                                          "MaxBacklogBytes = 1\nBodyTimeout = 9000000\nReplyTimeout = 9000000");
        server->Listen();
        TRawConnection client(server->Port);
        client.Send(text);
        ASSERT_EQ(serving.WaitFor(cPatience), wrSignaled);
        server.reset();
    }
    // FreePort holds a descriptor for each port.
    EXPECT_LE(CountOpenDescriptors(), descriptors + 2);
}

std::chrono::microseconds ProcessorTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto time = [](const timeval& value) {
        return std::chrono::seconds(value.tv_sec) + std::chrono::microseconds(value.tv_usec);
    };
    return time(usage.ru_utime) + time(usage.ru_stime);
}

/// After a client that sends each request as soon as its reply is in, the service looks out for the next one for a
/// while; once requests stop, it must rest.
TEST(HttpService, RestsOnceRequestsStop) {
    TTestServer server;
    server.Listen();
    TRawConnection client(server.Port);
    for (int i = 0; i < 300; ++i) {
        client.Send(Get("/again"));
        ASSERT_THAT(client.ReadHttpReply(), EndsWith("/again"));
    }
    const auto before = ProcessorTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_LT(ProcessorTime() - before, std::chrono::milliseconds(100));
}

TEST(HttpService, RefusesToStartOnMalformedLimits) {
    for (const char* limits : {"MaxBodyBytes = lots", "MaxBodyBytes = 0", "Colour = 1"}) {
        WriteSettings("http/limits", limits);
        EXPECT_EQ(HttpInitialize(HTTPAPI_VERSION_1, HTTP_INITIALIZE_SERVER), ERROR_INVALID_DATA) << limits;
    }
}

}  // namespace
}  // namespace corvane::test
