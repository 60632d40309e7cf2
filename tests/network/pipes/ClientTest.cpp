#include <future>

#include "platform/rtl/FormStreaming.h"
#include "platform/rtl/Library.h"
#include "tests/network/pipes/Fixtures.h"

namespace corvane::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class PipeClient : public testing::Test {
protected:
    void SetUp() override {
        Log.Watch(Client);
        Server.PipeName = OwnPipeName();
        Client.OnStatusChanged = [this](auto&) { Statuses.push_back(Client.GetStatus()); };
    }

    [[nodiscard]] bool Becomes(TCvNamedPipeClientStatus status) {
        return Eventually([&] { return Statuses.back() == status; });
    }

    TEventLog Log;
    std::vector<TCvNamedPipeClientStatus> Statuses;
    TCvNamedPipeServer Server;
    TCvNamedPipeClient Client;
};

TEST_F(PipeClient, ATimedConnectRaisesAndGivesUp) {
    EXPECT_EQ(CodeOf([&] { Client.SendMsg("x"); }), ERROR_NOT_READY);
    EXPECT_EQ(ErrorOf([&] { Client.Connect(cPatience); }),
              "ECvNamedPipeConnectError: Failed to connect to the specified named pipe!\r\n" +
                  SysErrorMessage(ERROR_FILE_NOT_FOUND) + "\r\nCheck if the server is running.");
    EXPECT_EQ(Client.GetLastConnectErrCode(), ERROR_FILE_NOT_FOUND);
    EXPECT_THAT(Statuses, ElementsAre(npcsConnecting, npcsDisconnecting, npcsDisconnected));

    const TServedPipe busy(OwnPipePath());
    EXPECT_THAT(CodeOf([&] { Client.Connect(1); }), testing::AnyOf(ERROR_PIPE_NOT_CONNECTED, ERROR_PIPE_BUSY));
    EXPECT_FALSE(Client.GetActive());
}

TEST_F(PipeClient, RetriesOnlyWithAutoReconnect) {
    int failures = 0;
    Client.OnAutoConnectException = [&](auto, auto&, bool&) { ++failures; };
    Client.AutoReconnect = false;
    Client.Connect(-1);
    ASSERT_TRUE(Becomes(npcsDisconnected));
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(Client.GetLastConnectErrCode(), ERROR_FILE_NOT_FOUND);

    Client.AutoReconnect = true;
    Client.MinWaitBeforeReconnect = 1;
    Client.SetActive(true);
    Client.AutoReconnect = false;  // for the next time
    ASSERT_TRUE(Eventually([&] { return failures > 3; }));
    EXPECT_EQ(ErrorOf([&] { Client.SendMsg("x"); }),
              "ECvNamedPipeWriteError: Failed to write data!\r\nThe named pipe is not connected.");
    Server.Start();
    ASSERT_TRUE(Becomes(npcsConnected));
    EXPECT_THAT(Log.Take(1), ElementsAre("connected"));
}

TEST_F(PipeClient, WithoutAutoReconnectALossEndsIt) {
    Client.AutoReconnect = false;
    Client.OnCmdReceivedS = [](auto, std::string_view text) { return UpperCase(text); };
    Client.SetReceiveSyncType(rsThreaded);
    Server.Start();
    Client.Connect(cPatience);
    ASSERT_THAT(Log.Take(1), ElementsAre("connected"));
    ASSERT_TRUE(Eventually([&] { return Server.GetConnections().Count() == 1; }));
    EXPECT_EQ(Server.SendCmd(Server.GetConnections()[0]->GetID(), "bye", cPatience), "BYE");
    Statuses = {npcsConnected};
    Server.Stop();
    ASSERT_TRUE(Becomes(npcsDisconnected));
    EXPECT_THAT(Statuses, ElementsAre(npcsConnected, npcsConnecting, npcsDisconnected));
    EXPECT_THAT(Log.Take(0), ElementsAre("disconnected"));
}

TEST_F(PipeClient, AHandlerMayAskForADisconnect) {
    Server.OnConnected = [&](auto id) { Server.SendMsg(id, "go away"); };
    Server.Start();
    Client.OnDataReceivedS = [&](auto, auto) { Client.Disconnect(false); };
    for (const auto syncType : {rsSynchronized, rsThreaded}) {
        Statuses.clear();
        Client.SetReceiveSyncType(syncType);
        Client.Connect(-1);
        ASSERT_TRUE(Becomes(npcsDisconnected));
        EXPECT_EQ(Statuses.end()[-2], npcsDisconnecting);
        EXPECT_THAT(Log.Take(0), ElementsAre("connected", "disconnected"));
    }
}

TEST_F(PipeClient, ConnectCompletesAPendingDisconnectFirst) {
    Server.Start();
    Client.Connect(cPatience);
    Client.Disconnect(false);
    EXPECT_EQ(ErrorOf([&] { Client.SendPing(1); }), "ECvNamedPipe: Not connected!");
    Client.Connect(-1);
    EXPECT_THAT(Log.Take(3), ElementsAre("connected", "disconnected", "connected"));
    EXPECT_GE(Client.SendPing(cPatience), 0);
}

TEST_F(PipeClient, AServerThatDoesNotReadCannotHangDisconnect) {
    const TServedPipe served(OwnPipePath());
    TPipe deaf(16);
    Client.Connect(-1);
    ASSERT_EQ(deaf.Accept(served), NO_ERROR);
    ASSERT_TRUE(Becomes(npcsConnected));
    auto sender = std::async(std::launch::async, CodeOf, [&] { Client.SendMsg(std::string(4 << 20, 'x')); });
    EXPECT_EQ(sender.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    Client.Disconnect(true);
    EXPECT_NE(sender.get(), NO_ERROR);
}

TEST_F(PipeClient, ThreadsThatSendAtOnceKeepTheirMessagesWhole) {
    constexpr size_t cSize = 300'000;
    constexpr int cSenders = 6;
    constexpr int cMessages = 20;
    std::atomic<int> whole = 0;
    std::atomic<int> broken = 0;
    Server.SetReceiveSyncType(rsThreaded);
    Server.OnDataReceivedB = [&](auto, std::span<const std::byte> data) {
        const std::string_view text = AsText(data);
        ++(text.size() == cSize && text.find_first_not_of(text[0]) == text.npos ? whole : broken);
    };
    Server.Start();
    Client.Connect(cPatience);
    std::vector<std::future<void>> senders;
    for (char mark = 'a'; mark < 'a' + cSenders; ++mark)
        senders.push_back(std::async(std::launch::async, [&, mark] {
            for (int i = 0; i < cMessages; ++i)
                Client.SendMsg(AsBytes(std::string(cSize, mark)));
        }));
    EXPECT_TRUE(Eventually([&] { return whole + broken == cSenders * cMessages; }));
    EXPECT_EQ(broken, 0);
}

TEST_F(PipeClient, ItsPasswordIsReadButNeverStored) {
    Client.UserName = "ann";
    Client.Password = "secret";
    EXPECT_THAT(WriteComponentText(Client), testing::AllOf(HasSubstr("ann"), testing::Not(HasSubstr("secret"))));
    ReadComponentText("object C: TCvNamedPipeClient\n  Password = 'old'\n  ReceiveSyncType = rsThreaded\nend\n",
                      Client);
    EXPECT_EQ(Client.Password, "old");
    EXPECT_EQ(Client.GetReceiveSyncType(), rsThreaded);
}

TEST(NetworkComponents, AreKnownToAFormByTheirClassNames) {
    const std::string form = "object Form: TDataModule\n"
                             "  object Server: TCvNamedPipeServer\n    MaxConnections = 9\n  end\n"
                             "  object Client: TCvNamedPipeClient\n    ServerName = 'other'\n  end\n"
                             "  object Socket: TCvTCPClient\n    Port = 7\n  end\n"
                             "  object Adapters: TCvNetworkAdapters\n  end\n"
                             "end\n";
    TDataModule module;
    ReadComponentText(form, module);
    const std::string written = WriteComponentText(module);
    for (const std::string_view line : CvTokenize(form, '\n'))
        EXPECT_THAT(written, HasSubstr(std::string(line)));
}

TEST_F(PipeClient, OtherMachinesCannotBeReached) {
    Client.SetServerName("127.0.0.2");
    EXPECT_EQ(CodeOf([&] { Client.Connect(cPatience); }), ERROR_BAD_NETPATH);
    Client.UserName = "ann";
    EXPECT_EQ(CodeOf([&] { Client.Connect(cPatience); }), ERROR_BAD_NETPATH);
    EXPECT_THAT(Client.GetLastConnectErrMsg(), testing::StartsWith("Failed to connect to the specified server!\r\n"));
}

/// Stands in for a machine whose pipe opens only after a logon with the right password, or as a guest.
struct TOtherMachine {
    static inline TEventLog Calls;
    static inline bool LoggedOn = false;

    static TErrorCode LogOn(std::string_view name, std::string_view password, std::string_view user) {
        Calls.Add(Concat("log on ", name, " ", user, ":", password));
        LoggedOn = user.empty() || password == "right";
        return LoggedOn ? NO_ERROR : ERROR_LOGON_FAILURE;
    }
    static TErrorCode LogOff(std::string_view) {
        Calls.Add("log off");
        LoggedOn = false;
        return NO_ERROR;
    }
    static TErrorCode Open(TPipe& pipe, std::string_view path, TMilliSeconds) {
        Calls.Add("open");
        return LoggedOn || path == OwnPipePath() ? pipe.Open(OwnPipePath(), cPatience) : ERROR_ACCESS_DENIED;
    }

    TLibraryRegistration Mpr{"Mpr.dll", {{"WNetAddConnection2W", &LogOn}, {"WNetCancelConnection2W", &LogOff}}};
    TLibraryRegistration Kernel{"Kernel32.dll", {{"OpenNamedPipe", &Open}}};
};

TEST_F(PipeClient, LogsOnWhereItMustAndOffAgain) {
    const TOtherMachine machine;
    const auto attempt = [&](std::string_view server, std::string_view user, std::string_view password) {
        Client.SetServerName(server);
        Client.UserName = user;
        Client.Password = password;
        const TErrorCode code = CodeOf([&] { Client.Connect(cPatience); });
        Client.Disconnect(true);
        return std::to_string(code) + ": " + Join(TOtherMachine::Calls.Take(0), ", ");
    };
    EXPECT_EQ(attempt("127.0.0.2", "ann", "wrong"), R"(1326: log on \\127.0.0.2 ann:wrong)");
    EXPECT_EQ(attempt("127.0.0.2", "ann", "right"), R"(2: log on \\127.0.0.2 ann:right, open, log off)");
    const auto served = [&](auto... arguments) {
        Server.Stop();
        Server.Start();
        return attempt(arguments...);
    };
    EXPECT_EQ(served("127.0.0.2", "ann", "right"), R"(0: log on \\127.0.0.2 ann:right, open, log off)");
    EXPECT_EQ(served("127.0.0.2", "", ""), R"(0: open, log on \\127.0.0.2 :, open, log off)");
    EXPECT_EQ(served(".", "ann", "wrong"), "0: open");
}

}  // namespace
}  // namespace corvane::test
