#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <future>
#include <thread>

#include "platform/net/Broadcast.h"
#include "platform/net/Firewall.h"
#include "platform/net/Pipe.h"
#include "platform/net/Processes.h"
#include "platform/net/internal/NativeAddress.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

std::string OwnName() {
    return "net-test-" + std::to_string(getpid());
}

/// Runs the action on a thread that belongs to the user "nobody". False when this process may not change its user.
bool AsAnotherUser(const std::function<void()>& action) {
    constexpr uid_t cNobody = 65534;
    bool changed = false;
    std::thread([&] {
        // The C library's function would change every thread.
        changed = getuid() != cNobody && syscall(SYS_setresuid, cNobody, cNobody, cNobody) == 0;
        if (changed)
            action();
    }).join();
    prctl(PR_SET_DUMPABLE, 1);
    return changed;
}

/// The names of this user's sockets that wait for broadcasts.
std::vector<std::string> BroadcastSockets() {
    const std::string sockets = ReadFile("/proc/self/net/unix");
    std::vector<std::string> names;
    for (const std::string_view line : CvTokenize(sockets, '\n'))
        if (Contains(line, " @corvane/window/"))
            names.emplace_back(Cut(line, " @").After);
    return names;
}

TEST(Pipe, AnotherUserMayConnectButNotServe) {
    const std::string path = R"(\\.\pipe\)" + OwnName();
    const TServedPipe served(path);
    TPipe server(64);
    auto accepted = std::async(std::launch::async, [&] { return server.Accept(served); });
    const bool ran = AsAnotherUser([&] {
        EXPECT_EQ(TServedPipe(path).GetError(), ERROR_ACCESS_DENIED);
        EXPECT_EQ(TPipe(64).Open(path, cPatience), NO_ERROR);
    });
    server.Cancel();
    if (!ran)
        GTEST_SKIP() << "Only root can act as another user.";
}

TEST(Pipe, AnAnnouncedLengthCostsNoMemory) {
    const TServedPipe served(R"(\\.\pipe\)" + OwnName());
    const TFileDescriptor client(socket(AF_UNIX, SOCK_STREAM, 0));
    const TNativeAddress address("corvane/pipe/" + OwnName());
    ASSERT_EQ(connect(client.Get(), address.Get(), address.Size()), 0);
    ASSERT_EQ(send(client.Get(), "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x3Fsome", 12, 0), 12);
    shutdown(client.Get(), SHUT_WR);

    TPipe server(5);
    ASSERT_EQ(server.Accept(served), NO_ERROR);
    std::string message;
    EXPECT_EQ(server.Read(message), ERROR_BROKEN_PIPE);
    EXPECT_LT(message.capacity(), 1000U);
}

TEST(Broadcast, ReachesEveryWindowOfTheUserAndComesFromNoOther) {
    const std::uint32_t forged = RegisterWindowMessage(OwnName() + " forged");
    const std::uint32_t genuine = RegisterWindowMessage(OwnName());
    int received = 0;
    const auto count = [&](TMessage& message) {
        EXPECT_NE(message.Msg, forged);
        received += message.Msg == genuine;
    };
    const TBroadcastWindow first(count);
    const TBroadcastWindow second(count);
    AsAnotherUser([&, names = BroadcastSockets()] {
        const TFileDescriptor sender(socket(AF_UNIX, SOCK_DGRAM, 0));
        for (const std::string& name : names) {
            const TNativeAddress address(name);
            sendto(sender.Get(), &forged, sizeof forged, MSG_DONTWAIT, address.Get(), address.Size());
        }
    });
    BroadcastMessage(genuine);
    EXPECT_TRUE(Eventually([&] { return received == 2; }));
}

TEST(FirewallSettings, ChangeOnlyForWhoMayWriteThem) {
    const bool ran = AsAnotherUser([] {
        try {
            ChangeFirewallSettings([](TFirewallSettings& settings) { settings.Enabled = true; });
            ADD_FAILURE();
        } catch (const EOSError& error) {
            EXPECT_EQ(error.ErrorCode, ERROR_ACCESS_DENIED);
        }
    });
    if (!ran)
        GTEST_SKIP() << "Only root can act as another user.";
}

TEST(Processes, AreFoundByNameWhileTheyRun) {
    const TTempDir folder;
    const std::string name = OwnName() + "-with-a-long-name";
    std::filesystem::create_symlink("/bin/sleep", folder.Path(name));
    EXPECT_FALSE(CvProcessExists(name));
    const TProcess process({folder.Path(name), "600"});
    ASSERT_TRUE(Eventually([&] { return CvProcessExists(name); }));
    EXPECT_TRUE(CvProcessExists(UpperCase(name) + ".exe"));
    EXPECT_FALSE(CvProcessExists(name + "r"));
    process.Signal(SIGKILL);  // and it is not waited for
    EXPECT_TRUE(Eventually([&] { return !CvProcessExists(name); }));
}

}  // namespace
}  // namespace corvane::test
