/*
 * Tests the server from the other end of the pipe: mostly a raw end writes encoded messages and
 * reads the answers, and where client behaviour matters real clients take its place. Connect()
 * opens the raw end and leaves the connection's ID in Id. Events go to Log; the number given to
 * Take is how many to wait for, not a limit, so Take(0) returns what is there already.
 * Synchronized handlers need the main thread, which serves them while it waits for the log but not
 * while it blocks in a read.
 */
#include <future>
#include <list>
#include <set>

#include "platform/rtl/Application.h"
#include "tests/network/pipes/Fixtures.h"

namespace corvane::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using PipeServer = TRawClientTest;

std::string Text(std::string_view text) {
    return Concat(EncodePipeMessageHead({.DataType = btUTF8, .Payload = text}), text);
}

std::string Command(std::string_view text) {
    return Concat(EncodePipeMessageHead({.MsgType = dtCmdRequest, .DataType = btUTF8, .Payload = text}), text);
}

TEST_F(PipeServer, RefusesBadArguments) {
    Connect();
    const std::string unknown = "ECvNamedPipe: There is no connection for the given ID!";
    EXPECT_EQ(ErrorOf([&] { Server.SetMaxConnections(-1); }),
              "EInvalidArgument: You must specify a value of 0 or greater!");
    EXPECT_EQ(ErrorOf([&] { Server.SetServerName("other"); }), "EPropReadOnly: This property is read-only!");
    // An unknown ID is handled in three ways: data is dropped silently, a binary command returns
    // null and a text command throws. An ID of 0, which means everybody for data, is an assertion
    // failure for a command.
    EXPECT_EQ(ErrorOf([&] { Server.SendMsg(Id + 100, "nobody"); }), "");
    EXPECT_EQ(Server.SendCmd(Id + 100, AsBytes("?"), 1), nullptr);
    EXPECT_EQ(ErrorOf([&] { Server.SendCmd(Id + 100, "?", 1); }), unknown);
    EXPECT_EQ(ErrorOf([&] { Server.SendCmd(0, "?", 1); }), "EAssertionFailed: Assertion failure");
    EXPECT_EQ(std::async(std::launch::async, ErrorOf, [&] { Server.Stop(); }).get(),
              "EAssertionFailed: The thread may only be disconnected in the thread that created the connection!");

    // The held object can still be called after the server has dropped the connection, and then
    // reports that by an exception.
    const auto connection = Server.GetConnections()[0];
    Server.CloseConnection(Id);
    EXPECT_THAT(Log.Take(0), ElementsAre("disconnected"));
    EXPECT_EQ(ErrorOf([&] { Server.CloseConnection(Id); }), unknown);
    EXPECT_EQ(ErrorOf([&] { connection->SendMsg("late"); }),
              "ECvNamedPipeWriteError: Failed to write data!\r\nThe connection has been terminated.");
}

TEST_F(PipeServer, SendsToOneConnectionOrToAll) {
    Connect();
    TPipe other(4096);
    ASSERT_EQ(other.Open(OwnPipePath(), cPatience), NO_ERROR);
    ASSERT_THAT(Log.Take(1), ElementsAre("connected"));
    Server.SendMsg(Id, "one");
    Server.SendMsg(0, "all");
    EXPECT_EQ(Read(), Text("one"));
    EXPECT_EQ(Read(), Text("all"));
    std::string message;
    EXPECT_EQ(other.Read(message), NO_ERROR);
    EXPECT_EQ(message, Text("all"));
}

TEST_F(PipeServer, AdmitsNoMoreThanMaxConnections) {
    Server.SetMaxConnections(1);
    Connect();
    TCvNamedPipeClient second;
    second.PipeName = OwnPipeName();
    EXPECT_EQ(ErrorOf([&] { second.Connect(cPatience); }),
              "ECvNamedPipeConnectError: Failed to connect to the given pipe!\r\nCheck if the server is running.");
    EXPECT_EQ(second.GetLastConnectErrCode(), ERROR_PIPE_BUSY);

    Raw.Close();
    EXPECT_THAT(Log.Take(1), ElementsAre("disconnected"));
    // There is a free place again, but while no connections are accepted a newcomer finds the pipe
    // busy, not missing.
    Server.StopAcceptingNewConnections();
    EXPECT_EQ(Raw.Open(OwnPipePath(), 50), ERROR_PIPE_BUSY);
    Server.StartAcceptingNewConnections();
    second.Connect(cPatience);
    second.SendMsg("in at last");
    EXPECT_THAT(Log.Take(2), ElementsAre("connected", "text in at last"));
}

TEST_F(PipeServer, ANameHasOneServerWhateverItsCaseOrLength) {
    // The two names used below differ only in their last character, after more than 200 equal
    // ones. If names were cut to a shorter length, the second would find the server of the first.
    const std::string name = OwnPipeName() + std::string(200, 'x');
    Server.PipeName = name + "1";
    Server.Start();
    TCvNamedPipeServer rival;
    Log.Watch(rival);
    rival.PipeName = UpperCase(name + "1");
    rival.Start();
    EXPECT_THAT(Log.Take(1), ElementsAre("ECvNamedPipeConnectError: Permission denied."));
    EXPECT_EQ(rival.GetMaxConnections(), -1);
    EXPECT_EQ(Raw.Open(R"(\\.\pipe\)" + name + "2", cPatience), ERROR_FILE_NOT_FOUND);

    Server.Stop();
    rival.SetMaxConnections(0);
    rival.StartAcceptingNewConnections();
    TCvNamedPipeClient client;
    client.PipeName = name + "1";
    client.MinWaitBeforeReconnect = 10;
    client.Connect(-1);
    // Log watches the rival and not this client, so the entry shows that the rival has taken over
    // the freed name.
    EXPECT_THAT(Log.Take(1), ElementsAre("connected"));
}

TEST_F(PipeServer, EventsKeepTheirOrderAndNothingSentBeforeLeavingIsLost) {
    Server.OnCmdReceivedS = [&](auto, std::string_view text) {
        Log.Add(Concat("command ", text));
        return "";
    };
    Connect();
    for (const std::string& message : {Text("1"), Command("2"), Text("3")})
        Raw.Write(message);
    EXPECT_THAT(Log.Take(3), ElementsAre("text 1", "command 2", "text 3"));
    Raw.Write(Text("4"));
    Raw.Write(Text("5"));
    // The server may not have read both texts yet when this end closes; they must still come out
    // before the disconnect.
    Raw.Close();
    EXPECT_THAT(Log.Take(3), ElementsAre("text 4", "text 5", "disconnected"));
}

TEST_F(PipeServer, QueuedDataOfAClosedConnectionIsDropped) {
    Connect();
    Raw.Write(Text("queued"));
    // Messages are handled in order, and a ping is answered without the main thread. Its answer
    // therefore proves that the text was received, while the handler for it still waits for
    // ProcessMessages.
    Raw.Write(EncodePipeMessageHead({.MsgType = dtPingRequest}));
    Read();  // so the data has been posted by now
    Server.CloseConnection(Id);
    ProcessMessages();
    EXPECT_THAT(Log.Take(0), ElementsAre("disconnected"));
}

TEST_F(PipeServer, AHandlerMayStopIt) {
    Server.OnCmdReceivedS = [&](auto, auto) {
        // The handler belongs to the connection that Stop ends, so Stop must not wait for it to
        // return. Its answer has nowhere to go, and the client sees a broken pipe.
        Server.Stop();
        return "too late";
    };
    Connect();
    Raw.Write(Command("quit"));
    EXPECT_THAT(Log.Take(1), ElementsAre("disconnected"));
    std::string message;
    EXPECT_EQ(Raw.Read(message), ERROR_BROKEN_PIPE);
}

TEST_F(PipeServer, AFailingHandlerEndsTheConnectionOnlyWhenThreaded) {
    Application().OnException = [&](const std::exception& error) { Log.Add(Concat("loop: ", error.what())); };
    Server.OnCmdReceivedS = [](auto, auto) -> std::string { throw Exception("Oops"); };
    Connect();
    Raw.Write(Command("?"));
    // Synchronized, the exception goes to the application's handler and the client gets an empty
    // reply. Threaded, it is logged as an error of the server and ends the connection.
    EXPECT_THAT(Log.Take(1), ElementsAre("loop: Oops"));
    EXPECT_EQ(Read(), EncodePipeMessageHead({.MsgType = dtCmdResponse}));

    Server.SetReceiveSyncType(rsThreaded);
    Raw.Write(Command("?"));
    EXPECT_THAT(Log.Take(2), ElementsAre("Exception: Oops", "disconnected"));
    // Application() outlives the test, and the handler refers to the fixture's Log.
    Application().OnException = nullptr;
}

TEST_F(PipeServer, AClientThatDoesNotReadCannotHangStop) {
    const std::string big(4 << 20, 'x');
    Connect();
    auto command = std::async(std::launch::async, CodeOf, [&] { Server.SendCmd(Id, big, INFINITE); });
    // This loop has no end but an exception, and the command above has no timeout. Both futures
    // can be fetched below only because Stop makes the calls fail.
    auto data = std::async(std::launch::async, CodeOf, [&] {
        for (const auto connection = Server.GetConnections().ConnectionByID(Id);;)
            connection->SendMsg(big);
    });
    EXPECT_EQ(data.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    Server.Stop();
    EXPECT_NE(command.get(), NO_ERROR);
    EXPECT_NE(data.get(), NO_ERROR);
    EXPECT_THAT(Log.Take(0), ElementsAre("disconnected"));
}

TEST_F(PipeServer, StoppingWithManyBusyClientsLeavesNothingBehind) {
    constexpr size_t cClients = 24;
    std::async(std::launch::async, [] {}).get();  // a sanitizer starts a thread of its own with the first one
    const size_t descriptors = CountOpenDescriptors();
    const size_t threads = CountThreads();
    Server.SetMaxConnections(0);
    Server.DisableNetworkCheck = false;
    Server.OnDataReceivedS = nullptr;
    Server.OnDisconnected = [&](auto) {
        // This makes the server write to the remaining connections while it is being stopped.
        Server.SendMsg(0, "somebody left");
        Log.Add("disconnected");
    };
    for (const auto syncType : {rsSynchronized, rsThreaded}) {
        TCvThreadSafeObject<std::set<TCvNamedPipeConnectionID>> served;
        Server.OnCmdReceivedS = [&](auto id, std::string_view text) {
            served.Lock()->insert(id);
            return std::string(text);
        };
        Server.SetReceiveSyncType(syncType);
        Server.Start();
        // A future from std::async waits for its thread when it is destroyed. The list ends after
        // Stop and before the next round, so by then each client has left its loop and closed its
        // pipe.
        std::list<std::future<void>> clients;
        for (size_t i = 0; i < cClients; ++i)
            clients.push_back(std::async(std::launch::async, [] {
                TPipe pipe(4096);
                ASSERT_EQ(pipe.Open(OwnPipePath(), cPatience), NO_ERROR);
                // NO_ERROR is 0, so the loop goes on until a write or read fails.
                for (std::string reply; !pipe.Write(Text("data")) && !pipe.Write(Command("?")) && !pipe.Read(reply);) {
                }
            }));
        EXPECT_TRUE(Eventually([&] { return served.Lock()->size() == cClients; }));
        EXPECT_THAT(Log.Take(0), testing::SizeIs(cClients));
        Server.Stop();
        EXPECT_EQ(Log.Take(0), std::vector<std::string>(cClients, "disconnected"));
    }
    EXPECT_EQ(CountOpenDescriptors(), descriptors);
    EXPECT_TRUE(Eventually([&] { return CountThreads() <= threads; }));
    EXPECT_THAT(Log.Take(0), IsEmpty());
}

TEST(PipeServerEnd, MayComeOnAnotherThreadWhileItsClientsAreBusy) {
    auto server = std::make_unique<TCvNamedPipeServer>();
    server->PipeName = OwnPipeName();
    server->SetMaxConnections(0);
    server->OnDataReceivedS = [&](auto id, std::string_view text) { server->SendMsg(id, text); };
    server->Start();
    // The vector never grows, so the handlers may keep references to its elements.
    std::vector<std::unique_ptr<TCvNamedPipeClient>> clients(8);
    for (auto& client : clients) {
        client = std::make_unique<TCvNamedPipeClient>();
        client->PipeName = OwnPipeName();
        client->AutoReconnect = false;
        client->SetReceiveSyncType(rsThreaded);
        // Both ends echo, so each text travels until the connection breaks; CodeOf catches the
        // error that sending then throws.
        client->OnDataReceivedS = [&client](auto, std::string_view text) { CodeOf([&] { client->SendMsg(text); }); };
        client->Connect(-1);
    }
    for (const auto& client : clients) {
        ASSERT_TRUE(Eventually([&] { return client->GetStatus() == npcsConnected; }));
        client->SendMsg("back and forth");
    }
    // The main thread blocks in get() and handles no messages, so the destructor must finish
    // without its help.
    std::async(std::launch::async, [&] { server.reset(); }).get();
    for (const auto& client : clients)
        EXPECT_TRUE(Eventually([&] { return client->GetStatus() == npcsDisconnected; }));
}

TEST_F(PipeServer, RestartsAfterStandBy) {
    Connect();
    Server.OnStopped = [&](auto&) { Log.Add("stopped"); };
    Server.OnStarted = [&](auto&) { Log.Add("started"); };
    PostMessageToAll({WM_POWERBROADCAST, PBT_APMSUSPEND});
    PostMessageToAll({WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC});
    // The messages were only posted above and take effect while Take waits. Suspending ends the
    // connection before the server reports that it stopped, and resuming starts it without a call
    // to Start.
    EXPECT_THAT(Log.Take(3), ElementsAre("disconnected", "stopped", "started"));
    EXPECT_EQ(Raw.Open(OwnPipePath(), cPatience), NO_ERROR);
}

}  // namespace
}  // namespace corvane::test
