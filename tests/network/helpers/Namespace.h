#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

namespace corvane::test {

/// How the kernel lists the route to fd00:1::2 itself.
inline constexpr std::string_view cLanAddressRoute = "fd000001000000000000000000000002 80";

inline void Shell(const std::string& commands) {
    const TRunResult result = RunProcess({"sh", "-ec", "PATH=$PATH:/usr/sbin:/sbin\n" + commands});
    ASSERT_EQ(result.ExitCode, 0) << result.Output;
}

/// Runs the current test again in network and mount namespaces of its own, and there runs `body`. The namespace has
/// loopback, and the two ends of a cable: "spare", without an address, and "lan", with 10.1.0.2/24 and fd00:1::2/64.
inline void InOwnNetwork(const std::function<void()>& body) {
    if (std::getenv("CORVANE_TEST_OWN_NETWORK")) {
        ASSERT_NO_FATAL_FAILURE(Shell(R"(
            ip link add name spare index 5 address 02:00:00:00:00:05 type veth peer name lan index 7 address 02:00:00:00:AB:07
            ip link set dev spare addrgenmode none
            ip address add 10.1.0.2/24 dev lan
            ip address add fd00:1::2/64 dev lan nodad
            for name in lo spare lan; do ip link set dev $name up; done)"));
        // The kernel takes an IPv6 address into use some time after its link has come up.
        ASSERT_TRUE(Eventually([] { return Contains(ReadFile("/proc/net/ipv6_route"), cLanAddressRoute); }));
        return body();
    }
    const TRunResult probe = RunProcess({"unshare", "--map-root-user", "--net", "--mount", "sh", "-c",
                                         "PATH=$PATH:/usr/sbin:/sbin ip link add name x type veth peer name y"});
    if (probe.ExitCode != 0)
        GTEST_SKIP() << "A network namespace is not permitted here (exit code " << probe.ExitCode
                     << "): " << probe.Output;
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const TRunResult result = RunProcess({"unshare", "--map-root-user", "--net", "--mount", ExecutablePath(),
                                          Concat("--gtest_filter=", test.test_suite_name(), ".", test.name())},
                                         {"CORVANE_TEST_OWN_NETWORK=1"});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
}

}  // namespace corvane::test
