#include <filesystem>
#include <future>

#include "network/uCvFirewall.h"
#include "platform/rtl/SystemError.h"
#include "tests/network/helpers/Namespace.h"

namespace corvane::test {
namespace {

using testing::ElementsAre;

TEST(Firewall, KeepsItsListOfPrograms) {
    const auto firewall = CvWindowsFirewall();
    EXPECT_FALSE(CvWindowsFirewallEnabled());
    CvWindowsFirewallRemoveApp("/opt/none");
    EXPECT_FALSE(CvWindowsFirewallAppIsEnabled("/opt/my [shop]/server"));
    EXPECT_TRUE(CvWindowsFirewallEnableApp("/opt/my [shop]/server"));
    firewall->Add({"Till", "/opt/till", NET_FW_SCOPE_ALL, NET_FW_IP_VERSION_V6, false});
    EXPECT_FALSE(CvWindowsFirewallAppIsEnabled("/opt/till"));
    EXPECT_TRUE(CvWindowsFirewallEnableApp("/opt/./till"));
    firewall->SetFirewallEnabled(true);
    EXPECT_THROW(CvWindowsFirewallEnableApp("/opt/a]\n[/opt/b"), EInvalidArgument);

    EXPECT_TRUE(CvWindowsFirewallEnabled());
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
    changes.clear();
    EXPECT_EQ(CvWindowsFirewall()->GetAuthorizedApplications().size(), 6U);
    std::filesystem::remove(SettingsPath("firewall.conf"));
}

TEST(Firewall, MalformedSettingsAreNotOverwritten) {
    WriteSettings("firewall.conf", "enabled = perhaps\n");
    EXPECT_THROW(CvWindowsFirewallEnableApp("/a"), EOSError);
    EXPECT_FALSE(CvWindowsFirewallAppIsEnabled("/a"));
    EXPECT_EQ(ReadSettings("firewall.conf"), "enabled = perhaps\n");
    std::filesystem::remove(SettingsPath("firewall.conf"));
}

}  // namespace
}  // namespace corvane::test
