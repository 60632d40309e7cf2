#include <sys/resource.h>
#include <sys/socket.h>

#include <atomic>
#include <list>

#include "platform/rtl/Files.h"
#include "tests/network/server/ServerFixture.h"

namespace corvane::test {
namespace {

constexpr size_t cSlowClients = 1000;

/// Gives the server's connections send buffers as small as on a real network. Those of the loopback interface take
/// megabytes each, which hides a slow reader from the server and can use up the machine's memory for TCP.
void ShrinkSendBuffers() {
    for (int descriptor = 0; descriptor < 256; ++descriptor) {
        const int bytes = 16 << 10;
        int listens = 0;
        socklen_t size = sizeof listens;
        if (getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listens, &size) == 0 && listens)
            setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    }
}

class HttpSlowClients : public TServerFixture {
protected:
    void SetUp() override {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 4 * cSlowClients;
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
            GTEST_SKIP() << "This process may not have that many descriptors.";
        // No time-out comes to the rescue: a worker that a slow client gets hold of stays lost.
        WriteSettings("http/limits",
                      "HeaderTimeout = 600000\nBodyTimeout = 600000\nReplyTimeout = 600000\nMaxBacklogBytes = 4000000");
        Server.SetOnResponse([this](auto&, auto& request, auto& response) { Respond(request, response); });
        Server.SetActive(true);
        ShrinkSendBuffers();
        Descriptors = CountOpenDescriptors();
    }

    void TearDown() override {
        EXPECT_TRUE(IsSkipped() || Eventually([&] { return CountOpenDescriptors() == Descriptors; }));
        Server.SetActive(false);
    }

    void Respond(TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        ++Requests;
        request.GetBody();
        if (request.UrlData.Document == "file")
            response.SetResponseFileName(LargeFile);
        else if (request.UrlData.Document == "memory")
            response.SetResponseBuffer(AsBytes(Large));
        else
            response.SetResponseText("quick");
    }

    /// Has some clients to spare, since the server may refuse a few of a burst on a busy machine.
    TProcess Attack(const std::string& mode, std::string_view path) const {
        return TProcess({"slowhttptest", mode, "-u", Url(path), "-c", std::to_string(cSlowClients * 5 / 4), "-r",
                         "1000", "-i", "1", "-l", "150", "-p", "150"});
    }

    bool HoldsAllSlowClients() const { return CountOpenDescriptors() >= Descriptors + cSlowClients; }

    void ExpectAnswers() const {
        for (int call = 0; call < 20; ++call)
            ASSERT_TRUE(Eventually([&] { return Get("/").Body == "quick"; }));
    }

    /// Adds clients that stall after these bytes, until there are more of them than workers: counting only those that
    /// have reached a handler, unless the service may refuse them itself.
    void ExpectAnswersBeside(std::string_view bytes, bool reachHandlers) {
        std::list<TRawConnection> clients;
        ASSERT_TRUE(Eventually([&] {
            if (clients.size() < cSlowClients)
                clients.emplace_back(Port).Send(bytes);
            else
                clients.pop_back();
            return (reachHandlers ? Requests.load() : clients.size()) >= 200;
        }));
        ExpectAnswers();
    }

    const TTempDir Folder;
    const std::string Large = std::string(1 << 20, 'x');
    const std::string LargeFile = Folder.Write("large", Large);
    std::atomic<size_t> Requests = 0;
    size_t Descriptors = 0;
};

TEST_F(HttpSlowClients, AThousandSlowHeadersOrBodiesKeepNobodyWaiting) {
    for (const char* mode : {"-H", "-B"}) {
        ASSERT_TRUE(Eventually([&] { return CountOpenDescriptors() == Descriptors; }));
        const TProcess attack = Attack(mode, "/");
        ASSERT_TRUE(Eventually([&] { return HoldsAllSlowClients(); })) << attack.Output();
        ExpectAnswers();
        EXPECT_TRUE(HoldsAllSlowClients());
    }
}

TEST_F(HttpSlowClients, AThousandSlowReadersKeepNobodyWaiting) {
    const TProcess attack = Attack("-X", "/file");
    ASSERT_TRUE(Eventually([&] { return Requests >= cSlowClients; })) << attack.Output();
    ExpectAnswers();
    EXPECT_TRUE(HoldsAllSlowClients());
}

TEST_F(HttpSlowClients, ReadersBeyondTheBacklogDoNotGetAllWorkers) {
    ExpectAnswersBeside(RequestText("GET /memory"), true);
}

TEST_F(HttpSlowClients, LongBodiesDoNotGetAllWorkers) {
    ExpectAnswersBeside(RequestText("POST /", "Content-Length: 900000\r\n") + Large.substr(0, 66'000), false);
}

/// Within the second that a body was once given to arrive before its worker counted as waiting, as many slow bodies as
/// there are workers took them all.
TEST_F(HttpSlowClients, SlowBodiesCountAgainstTheWaitingWorkersAtOnce) {
    std::list<TRawConnection> clients;
    for (int client = 0; client < 160; ++client)
        clients.emplace_back(Port).Send(RequestText("POST /", "Content-Length: 900000\r\n") + Large.substr(0, 66'000));
    for (int call = 0; call < 20; ++call)
        ASSERT_EQ(Get("/").Body, "quick") << call;
}

}  // namespace
}  // namespace corvane::test
