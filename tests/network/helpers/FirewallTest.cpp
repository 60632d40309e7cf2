/*
 * Checks the firewall's list of programs, which lives in the settings file firewall.conf, and then
 * its effect on who can reach the HTTP server. The first three tests share that file and remove it
 * at their end, so that the next one starts without settings. The last test needs several source
 * addresses and therefore runs in a network of its own.
 */
#include <filesystem>
#include <future>

#include "network/uCvFirewall.h"
#include "network/uCvHTTPServer.h"
#include "platform/common/Logging.h"
#include "platform/rtl/SystemError.h"
#include "tests/network/helpers/Namespace.h"

namespace corvane::test {
namespace {

using testing::ElementsAre;

TEST(Firewall, KeepsItsListOfPrograms) {
    const auto firewall = CvWindowsFirewall();
    EXPECT_FALSE(CvWindowsFirewallEnabled());
    // Removing a program that is not listed does nothing.
    CvWindowsFirewallRemoveApp("/opt/none");
    EXPECT_FALSE(CvWindowsFirewallAppIsEnabled("/opt/my [shop]/server"));
    EXPECT_TRUE(CvWindowsFirewallEnableApp("/opt/my [shop]/server"));
    firewall->Add({"Till", "/opt/till", NET_FW_SCOPE_ALL, NET_FW_IP_VERSION_V6, false});
    EXPECT_FALSE(CvWindowsFirewallAppIsEnabled("/opt/till"));
    // The path is normalised first, so this finds the entry for /opt/till. It is only switched on
    // and keeps its name, scope and IP version, as the list below shows.
    EXPECT_TRUE(CvWindowsFirewallEnableApp("/opt/./till"));
    firewall->SetFirewallEnabled(true);
    // A line break in the path could start a new section in the settings file. The call is
    // refused, and the list below is unchanged by it.
    EXPECT_THROW(CvWindowsFirewallEnableApp("/opt/a]\n[/opt/b"), EInvalidArgument);

    EXPECT_TRUE(CvWindowsFirewallEnabled());
    // A program enabled by its path alone is named after its file and admits the local subnet.
    EXPECT_THAT(firewall->GetAuthorizedApplications(),
                ElementsAre(TFirewallApplication{"server", "/opt/my [shop]/server", NET_FW_SCOPE_LOCAL_SUBNET},
                            TFirewallApplication{"Till", "/opt/till", NET_FW_SCOPE_ALL, NET_FW_IP_VERSION_V6}));
    CvWindowsFirewallRemoveApp("/opt/till");
    EXPECT_FALSE(CvWindowsFirewallAppIsEnabled("/opt/till"));
    std::filesystem::remove(SettingsPath("firewall.conf"));
}

TEST(Firewall, SimultaneousChangesAreAllKept) {
    std::vector<std::future<bool>> changes;
    for (const char* path : {"/a", "/b", "/c", "/d", "/e", "/f"})
        changes.push_back(std::async(std::launch::async, CvWindowsFirewallEnableApp, path));
    // Destroying a future from std::async waits for its thread, so all six changes are finished
    // before the entries are counted.
    changes.clear();
    EXPECT_EQ(CvWindowsFirewall()->GetAuthorizedApplications().size(), 6U);
    std::filesystem::remove(SettingsPath("firewall.conf"));
}

/// Keeps what is logged while it lives.
class TLogJournal : public TCvBaseAppender {
public:
    TLogJournal() : TCvBaseAppender("Journal") {}

    // Copies the message, so that the journal does not depend on the entry after the call.
    void Write(const TCvLogEntry& entry) override { FLines.Lock()->push_back(std::string(entry.Message)); }
    std::vector<std::string> Lines() const { return *FLines.Lock(); }

private:
    TCvThreadSafeObject<std::vector<std::string>> FLines;
};

TEST(Firewall, MalformedSettingsAreNotOverwritten) {
    WriteSettings("firewall.conf", "enabled = perhaps\n");
    // A change must fail here: writing the list back would lose what could not be read. Queries
    // answer "no" instead.
    EXPECT_THROW(CvWindowsFirewallEnableApp("/a"), EOSError);
    EXPECT_FALSE(CvWindowsFirewallAppIsEnabled("/a"));

    const auto journal = std::make_shared<TLogJournal>();
    // Added only now, so that the journal holds the single line that the next query logs.
    TCvLogger::Root().AddAppender(journal);
    EXPECT_FALSE(CvWindowsFirewallEnabled());
    TCvLogger::Root().RemoveAppender(*journal);
    EXPECT_THAT(journal->Lines(), ElementsAre(testing::HasSubstr("enabled = perhaps")));
    EXPECT_EQ(ReadSettings("firewall.conf"), "enabled = perhaps\n");
    std::filesystem::remove(SettingsPath("firewall.conf"));
}

TEST(Firewall, DecidesWhoReachesTheHTTPServer) {
    InOwnNetwork([] {
        // Makes 10.9.0.x a source of packets without making it a subnet of this machine's.
        Shell("ip route add local 10.9.0.0/24 dev lo");
        TCvHTTPServer server;
        server.SetBindings({"http://+:8080/"});
        server.SetOnResponse([](auto&, auto&, TCvHTTPServerResponse& response) { response.SetResponseText("in"); });
        server.SetActive(true);
        // Gives the names of the peers that get the server's answer, in the order of the table. A
        // refused peer is simply left out.
        const auto admitted = [] {
            const std::tuple<std::string, std::string, std::string> peers[] = {{"loopback", "127.0.0.1", "127.0.0.1"},
                                                                               {"subnet", "10.1.0.2", "10.1.0.2"},
                                                                               {"subnet6", "fd00:1::2", "[fd00:1::2]"},
                                                                               {"outside", "10.9.0.7", "10.1.0.2"}};
            std::vector<std::string> names;
            // The option --interface sets the source address that the firewall judges, and -g
            // keeps curl from reading the brackets of an IPv6 address as a pattern.
            for (const auto& [name, from, to] : peers)
                if (RunProcess({"curl", "-sg", "--interface", from, "http://" + to + ":8080/"}).Output == "in")
                    names.push_back(name);
            return Join(names, " ");
        };

        const auto firewall = CvWindowsFirewall();
        EXPECT_EQ(admitted(), "loopback subnet subnet6 outside");
        firewall->SetFirewallEnabled(true);
        // The firewall is on and this program is not listed, so only loopback gets through.
        CvWindowsFirewallEnableApp("/opt/another");
        EXPECT_EQ(admitted(), "loopback");
        // This link leads to the running program itself, which is now admitted for its subnets but
        // not for 10.9.0.7.
        CvWindowsFirewallEnableApp("/proc/self/exe");
        EXPECT_EQ(admitted(), "loopback subnet subnet6");
        // Replaces the entry for the same program. The wider scope lets the outside in, while the
        // limit to IPv4 shuts out subnet6.
        firewall->Add({"Test", ExecutablePath(), NET_FW_SCOPE_ALL, NET_FW_IP_VERSION_V4});
        EXPECT_EQ(admitted(), "loopback subnet outside");
        // A disabled entry has the same effect as none.
        firewall->Add({.ProcessImageFileName = ExecutablePath(), .Enabled = false});
        EXPECT_EQ(admitted(), "loopback");
        firewall->SetFirewallEnabled(false);
        EXPECT_EQ(admitted(), "loopback subnet subnet6 outside");
        // Unreadable settings close the server to all but loopback, although the firewall had just
        // been turned off.
        WriteSettings("firewall.conf", "damaged");
        EXPECT_EQ(admitted(), "loopback");
    });
}

}  // namespace
}  // namespace corvane::test
