#include <netinet/in.h>
#include <sys/socket.h>

#include <future>

#include "network/uCvTCPClient.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

class TCPClient : public testing::Test {
protected:
    void SetUp() override {
        Client.Host = "localhost";
        Client.Port = FreePort();
        Client.TimeOut = cPatience;
        const sockaddr_in address{AF_INET, htons(static_cast<std::uint16_t>(Client.Port)), {htonl(INADDR_LOOPBACK)}};
        ASSERT_EQ(bind(Listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(Listener.Get(), 4), 0);
    }

    /// Connects, and has the reply waiting before the command is sent.
    void Prepare(std::string_view reply) {
        Client.Connect();
        Peer = TFileDescriptor(accept(Listener.Get(), nullptr, nullptr));
        ASSERT_EQ(send(Peer.Get(), reply.data(), reply.size(), 0), std::ssize(reply));
    }

    std::string Receive(size_t size) const {
        std::string bytes(size, '\0');
        EXPECT_EQ(recv(Peer.Get(), bytes.data(), size, MSG_WAITALL), std::ssize(bytes));
        return bytes;
    }

    TFileDescriptor Listener{socket(AF_INET, SOCK_STREAM, 0)};
    TFileDescriptor Peer;
    TCvTCPClient Client;
};

TEST_F(TCPClient, SendConnectsAndSendsEverything) {
    const std::string big(8 << 20, 'x');
    auto sent = std::async(std::launch::async, [&] { Client.Send(big); });
    Peer = TFileDescriptor(accept(Listener.Get(), nullptr, nullptr));
    EXPECT_TRUE(Receive(big.size()) == big);
    sent.get();
    EXPECT_TRUE(Client.GetActive());
}

TEST_F(TCPClient, AReplyEndsWithTheChunkThatEndsInTheTerminator) {
    const std::string reply = "first\n" + std::string(3000, 'x') + "\n";
    Prepare(reply);
    EXPECT_EQ(Client.SendCmd("GET\r\n", '\n'), reply);
    EXPECT_EQ(Receive(5), "GET\r\n");
}

TEST_F(TCPClient, AReplyThatStallsIsReturnedAsFarAsItCame) {
    Prepare("half");
    EXPECT_EQ(Client.SendCmd("?", '\n'), "half");
}

TEST_F(TCPClient, SilenceRaisesAndKeepsTheConnection) {
    Client.TimeOut = 0;
    EXPECT_THROW(Client.SendCmd("?", '\n'), ECvSocketWaitForData);
    EXPECT_TRUE(Client.GetActive());
}

TEST_F(TCPClient, AReplyThatIsCutOffRaises) {
    Prepare("half");
    shutdown(Peer.Get(), SHUT_WR);
    EXPECT_THROW(Client.SendCmd("?", '\n'), ECvSocketNotAllDataRetrieved);
    EXPECT_FALSE(Client.GetActive());
}

TEST_F(TCPClient, SocketFailuresDisconnect) {
    Prepare("");
    const linger reset{1, 0};
    setsockopt(Peer.Get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    Peer.Close();
    EXPECT_THROW(Client.SendCmd("?", '\n'), ESocketError);
    EXPECT_FALSE(Client.GetActive());

    Listener.Close();
    Client.Host = "127.0.0.1";
    EXPECT_THAT(ErrorOf([&] { Client.Send("?"); }), testing::EndsWith("Connection refused (10061)."));
    Client.Port += 65536;
    EXPECT_THAT(ErrorOf([&] { Client.Connect(); }), testing::EndsWith("(10049)."));
}

}  // namespace
}  // namespace corvane::test
