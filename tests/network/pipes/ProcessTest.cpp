/*
 * Runs a pipe server as a process of its own and talks to it through a client in the test process.
 * The fixture starts the peer, waits until it reports that it is ready, and runs its tests once
 * for each way of receiving, with client and peer set alike. What happens to the client goes into
 * an event log, from which the tests read the order of events. The last test runs the example
 * programs instead.
 */
#include <csignal>
#include <future>

#include "platform/rtl/Files.h"
#include "tests/network/pipes/Fixtures.h"

namespace corvane::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

std::vector<std::string> Peer(TCvNamedPipeReceiveSyncType syncType) {
    return {ProgramPath("pipe-peer"), OwnPipeName(), syncType == rsThreaded ? "threaded" : "synchronized"};
}

class TwoProcesses : public testing::TestWithParam<TCvNamedPipeReceiveSyncType> {
protected:
    void SetUp() override {
        Log.Watch(Client);
        Client.SetReceiveSyncType(GetParam());
        Client.MinWaitBeforeReconnect = 10;
        ASSERT_TRUE(Server.WaitForOutput("ready"));
    }

    // Members are destroyed in reverse order, so Client goes before the Log that its handlers
    // write to.
    TProcess Server{Peer(GetParam())};
    TEventLog Log;
    TCvNamedPipeClient Client;
};

INSTANTIATE_TEST_SUITE_P(, TwoProcesses, testing::Values(rsSynchronized, rsThreaded));

TEST_P(TwoProcesses, ExchangeDataCommandsAndPings) {
    Client.OnDataReceivedS = [&](auto, std::string_view text) {
        EXPECT_EQ(IsMainThread(), GetParam() == rsSynchronized);
        Log.Add(Concat("text ", text));
    };
    Client.Connect(cPatience);
    EXPECT_EQ(Client.SendCmd("abc", cPatience), "cba");
    EXPECT_EQ(Client.SendCmd(TAnsiString{"xy"}, cPatience).Bytes, "yx");
    EXPECT_EQ(*Client.SendCmd(AsBytes("\0\1\2"s), cPatience), (TCvDataBuffer{btBinary, "\2\1\0"s}));
    EXPECT_GE(Client.SendPing(cPatience), 0);

    Client.SendMsg("grüße");
    Client.SendMsg(AsBytes("\0\xFF"s));
    Client.SendMsg("");
    EXPECT_THAT(Log.Take(4), ElementsAre("connected", "text grüße", "bytes \0\xFF"s, "text "));

    Server.Signal(SIGTERM);
    EXPECT_EQ(Server.Wait(), 0) << Server.Output();
}

TEST_P(TwoProcesses, ExchangeSixtyFourMebibytes) {
    // The text has 23 bytes, so after 22 doublings it is 96,468,992 bytes long and is cut to
    // 67,108,864. As 23 divides no power of two, a block of such a size that is lost or repeated
    // changes the text.
    std::string huge = "an odd number of bytes.";
    while (huge.size() < 64 << 20)
        huge += huge;
    huge.resize(64 << 20);
    std::atomic<bool> returned = false;
    Client.OnDataReceivedB = [&](auto, std::span<const std::byte> data) {
        EXPECT_TRUE(AsText(data) == huge);
        returned = true;
    };
    Client.Connect(cPatience);
    Client.SendMsg(AsBytes(huge));
    EXPECT_TRUE(Eventually([&] { return returned.load(); }));
    // The handler refers to locals that end before the fixture's Client does.
    Client.Disconnect(true);
}

TEST_P(TwoProcesses, TheClientFindsTheSuccessorOfAKilledServer) {
    Client.Connect(cPatience);
    EXPECT_THAT(Log.Take(1), ElementsAre("connected"));
    Server.Signal(SIGSTOP);
    // A signal takes effect some time after it is sent. In the stat file the state follows the
    // name in parentheses, and T means stopped, so from then on the peer cannot answer.
    ASSERT_TRUE(
        Eventually([&] { return Contains(ReadFile("/proc/" + std::to_string(Server.GetId()) + "/stat"), ") T "); }));
    auto command = std::async(std::launch::async, [&] { return CodeOf([&] { Client.SendCmd("?", INFINITE); }); });
    Server.Signal(SIGKILL);
    EXPECT_THAT(Log.Take(1), ElementsAre("disconnected"));
    // Nothing makes the kill wait until the command is under way, so either code may come. With an
    // INFINITE timeout only the broken connection can end the command.
    EXPECT_THAT(command.get(), testing::AnyOf(ERROR_NO_DATA, ERROR_PIPE_NOT_CONNECTED));
    EXPECT_EQ(Client.GetStatus(), npcsConnecting);
    EXPECT_TRUE(Eventually([&] { return Client.GetLastConnectErrCode() == ERROR_FILE_NOT_FOUND; }));

    Server.Wait();
    const TProcess successor(Peer(GetParam()));
    // Connect is not called again: the client has kept trying by itself.
    EXPECT_THAT(Log.Take(1), ElementsAre("connected"));
    EXPECT_EQ(Client.SendCmd("abc", cPatience), "cba");
}

TEST(PipeExample, TheClientGetsItsTextInCapitals) {
    if (!FileExists(ProgramPath("pipe-server")))
        GTEST_SKIP() << "The examples are not built.";
    TProcess server({ProgramPath("pipe-server"), OwnPipeName()});
    ASSERT_TRUE(server.WaitForOutput("Serving"));
    EXPECT_EQ(RunProcess({ProgramPath("pipe-client"), OwnPipeName(), "hello"}).Output, "HELLO\n");
    EXPECT_EQ(RunProcess({ProgramPath("pipe-server"), OwnPipeName()}).ExitCode, 1);
    server.Signal(SIGINT);
    EXPECT_EQ(server.Wait(), 0) << server.Output();
    EXPECT_EQ(RunProcess({ProgramPath("pipe-client"), OwnPipeName(), "hello"}).ExitCode, 1);
}

}  // namespace
}  // namespace corvane::test
