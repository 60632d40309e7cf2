/*
 * Checks adapters, pings, wake-up packets and wireless functions against a network whose layout is
 * known. InOwnNetwork supplies it, with "spare" at index 5 and "lan" at index 7, and the tests
 * change it further through ip commands that can't touch the machine's real network. Expected
 * values such as "%7" and the hardware addresses come from that layout. The test of the failed
 * query needs no such network, but a process of its own that it can restrict for good.
 */
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>

#include <cstddef>
#include <cstdlib>
#include <iterator>
#include <set>

#include "network/uCvIPHelper.h"
#include "network/uCvWLAN.h"
#include "platform/rtl/Library.h"
#include "tests/network/helpers/Namespace.h"

namespace corvane::test {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;

std::vector<std::string> Texts(const TCvIPAddressList& list) {
    std::vector<std::string> texts;
    for (const auto& address : list)
        texts.push_back(address->GetAsString());
    return texts;
}

std::vector<std::string> LocalIPs(bool includeIPv4, bool includeIPv6) {
    TStringList list;
    CvGetLocalIPs(list, includeIPv4, includeIPv6);
    return list.Lines;
}

TEST(Adapters, HaveTheirAddressesAndGateways) {
    InOwnNetwork([] {
        // The alias given to "lan" is what the adapter later reports as its description.
        Shell(R"(ip address add 10.2.0.2/16 dev spare
                 ip address add fe80::7/64 dev lan nodad
                 ip link set dev lan alias "Office network")");
        // Without a default route, the first adapter that is not loopback supplies the hardware
        // address, and no local address is listed.
        EXPECT_EQ(CvGetMacAddress(), "02:00:00:00:00:05");
        EXPECT_THAT(LocalIPs(true, true), testing::IsEmpty());
        Shell(R"(ip route add default via 10.1.0.1
                 ip route add 10.9.0.0/16 via 10.2.0.1
                 ip -6 route add default via fe80::1 dev lan)");
        EXPECT_EQ(CvGetMacAddress(), "02:00:00:00:AB:07");
        EXPECT_THAT(LocalIPs(true, false), ElementsAre("10.1.0.2"));
        // Not an exact match, because the kernel may give "lan" a further link-local address of
        // its own.
        EXPECT_THAT(LocalIPs(false, true), testing::IsSupersetOf({"fd00:1::2", "fe80::7%7"}));

        const TCvNetworkAdapters adapters;
        // Loopback comes last, although its index is the lowest.
        EXPECT_EQ(adapters[adapters.Count() - 1].Name, "lo");
        // Part of a name finds nothing, while a full name is found in any case, as the next lookup
        // shows.
        EXPECT_EQ(adapters.FindAdapter("la"), nullptr);
        const TCvNetworkAdapter* lan = adapters.FindAdapter("LAN");
        ASSERT_NE(lan, nullptr);
        EXPECT_EQ(lan->Description, "Office network");
        EXPECT_EQ(lan->AdapterIndex, 7U);
        EXPECT_THAT(Texts(lan->Gateways), ElementsAre("10.1.0.1", "fe80::1%7"));
        // The prefix length 24 written as a mask. IPv4 addresses come before IPv6 ones, hence the
        // positions 0 and 1.
        EXPECT_EQ(dynamic_cast<const TCvIPV4AddressExt&>(lan->IPAddresses[0]).GetMask(), "255.255.255.0");
        const auto& v6 = dynamic_cast<const TCvIPV6AddressExt&>(lan->IPAddresses[1]);
        EXPECT_EQ(v6.PrefixLength, 64U);
        EXPECT_EQ(v6.PrefixOrigin, IpPrefixOriginManual);
        EXPECT_THAT(lan->GetInterfaces(), ElementsAre(testing::FieldsAre(7U, "lan")));
        EXPECT_EQ(lan->RenewIPV4Address(), ERROR_NOT_SUPPORTED);

        // The lines cover a commented-out server, a trailing comment, a tab, and a scope given by
        // name or by number; printf turns "%%" into "%". The mount hides the real file only within
        // the test's own mount namespace.
        Shell(
            R"(printf '# nameserver 1.1.1.1\nnameserver 10.1.0.53 # ours\nnameserver\tfe80::53%%lan\nnameserver fe80::54%%5\n' > $CORVANE_CONFIG_DIR/dns
                 mount --bind $CORVANE_CONFIG_DIR/dns /etc/resolv.conf)");
        const TCvNetworkAdapters configured;
        // A server without a scope counts for every adapter, a link-local one only for the adapter
        // that its scope names.
        EXPECT_THAT(Texts(configured.FindAdapter("lan")->DNSServers), ElementsAre("10.1.0.53", "fe80::53%7"));
        EXPECT_THAT(Texts(configured.FindAdapter("spare")->DNSServers), ElementsAre("10.1.0.53", "fe80::54%5"));
    });
}

/// From now on, the process can open no netlink socket, so that asking the kernel about its adapters fails.
void RefuseNetlinkSockets() {
    // Loads the number of the system call and, for socket, its first argument. A call other than
    // socket skips three instructions and another address family skips one; both land on the last
    // line, which allows the call. Only a netlink socket reaches the line that fails it with
    // EACCES.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_socket, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AF_NETLINK, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EACCES),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    // Without the first setting, an unprivileged process may not install a filter. The filter
    // can't be removed again, so this belongs in a child process. Exit code 2 tells a failure here
    // from the results 0 and 1 of the test.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        std::_Exit(2);
}

TEST(Adapters, AFailedQueryGivesNoAdapters) {
    // Starts the program afresh for the child instead of only forking, which matters once other
    // threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Shows that the machine has adapters, so that an empty list in the child is due to the
    // refused sockets.
    EXPECT_GT(TCvNetworkAdapters().Count(), 0);
    EXPECT_EXIT(
        {
            RefuseNetlinkSockets();
            const TCvNetworkAdapters adapters;
            const bool empty = adapters.Count() == 0 && CvGetMacAddress().empty() && LocalIPs(true, true).empty();
            std::_Exit(empty ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Adapters, ReportChanges) {
    InOwnNetwork([] {
        using TChange = std::tuple<TCvIPAddrType, int, bool, TMIB_NOTIFICATION_TYPE>;
        TCvThreadSafeObject<std::set<TChange>> changes;
        // Clears earlier changes first, so that only the command can bring the expected one.
        // Reports arrive some time after the command and may include others, hence the waiting and
        // the search in a set.
        const auto reports = [&](const std::string& command, const TChange& change) {
            changes.Lock()->clear();
            Shell(command);
            EXPECT_TRUE(Eventually([&] { return changes.Lock()->contains(change); })) << command;
        };
        TCvNetworkAdapters adapters;
        // Counted before the first handler and compared at the end: neither replacing a handler
        // nor removing it may leave a descriptor open.
        const size_t descriptors = CountOpenDescriptors();
        adapters.SetOnInterfaceChanged([](auto...) {});
        adapters.SetOnInterfaceChanged([&](auto... change) { changes.Lock()->emplace(change...); });
        // The numbers are the interface indexes, 7 for "lan" and 1 for loopback. The flag is false
        // for an interface that is down and true once it is up.
        reports("ip link set dev lan down", {ipV4, 7, false, MibParameterNotification});
        reports("ip link set dev lan up", {ipV6, 7, true, MibParameterNotification});
        reports("ip address add 10.3.0.1/24 dev lo", {ipV4, 1, true, MibParameterNotification});
        reports("ip link add name new index 9 type veth peer name other index 10", {ipV4, 9, false, MibAddInstance});
        reports("ip link delete dev new", {ipV4, 9, false, MibDeleteInstance});
        adapters.SetOnInterfaceChanged(nullptr);
        EXPECT_EQ(CountOpenDescriptors(), descriptors);
    });
}

// Expects the layout of InOwnNetwork and the neighbour settings of the test below. It runs once
// for each kind of socket, and the results must be the same.
void ExpectPings() {
    TInAddr v4;
    std::uint32_t roundTripTime = 0;
    EXPECT_EQ(PingV4("localhost", cPatience, v4, roundTripTime), prSuccess);
    EXPECT_EQ(CvIPAddrToStr(v4), "127.0.0.1");
    TIn6Addr v6;
    EXPECT_EQ(PingV6("::1", cPatience, v6, roundTripTime), prSuccess);
    EXPECT_EQ(CvIPAddrToStr(v6), "::1");

    // Starts as the wrong kind, so that the check for ipV6 proves that Ping has set it.
    TCvIPAddrType type = ipV4;
    std::string address;
    EXPECT_EQ(Ping("fd00:1::2", cPatience, type, address, roundTripTime), prSuccess);
    EXPECT_EQ(type, ipV6);
    EXPECT_EQ(address, "fd00:1::2");
    EXPECT_EQ(Ping("10.7.0.1", cPatience, type, address, roundTripTime, {ipV4}), prDestNetUnreachable);
    EXPECT_EQ(address, "");
    // This neighbour has a fixed hardware address that nobody answers to, so the packet leaves and
    // the full time passes. That is why the time is short.
    EXPECT_EQ(Ping("10.1.0.50", 50, ipV4), prReqTimedOut);
    // Nobody answers the search for this neighbour's hardware address, which the kernel reports as
    // an unreachable host.
    EXPECT_EQ(Ping("10.1.0.99", cPatience, ipV4), prDestHostUnreachable);
    EXPECT_EQ(Ping("no-such-host.invalid", cPatience, ipV4), prGeneralFailure);
}

TEST(Ping, WorksOverRawAndDatagramSockets) {
    InOwnNetwork([] {
        Shell(R"(ip neighbour add 10.1.0.50 lladdr 02:00:00:00:00:50 dev lan
                 ip ntable change name arp_cache dev lan retrans 20)");
        ExpectPings();
        // Lets group 0, as which the test runs here, open ICMP datagram sockets. A new network
        // namespace allows them to no group, so the first round had to do without.
        Shell("echo 0 0 > /proc/sys/net/ipv4/ping_group_range");
        ExpectPings();
    });
}

TFileDescriptor ListenUDP(std::uint16_t port) {
    TFileDescriptor udp(socket(AF_INET, SOCK_DGRAM, 0));
    const sockaddr_in address{AF_INET, htons(port)};
    // Whole seconds, from a value in milliseconds. The limit keeps a missing packet from blocking
    // recv forever.
    const timeval patience{cPatience / 1000};
    setsockopt(udp.Get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    EXPECT_EQ(bind(udp.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    return udp;
}

TEST(WakeOnLan, SendsTenMagicPacketsToEachPort) {
    InOwnNetwork([] {
        const TFileDescriptor ports[] = {ListenUDP(9), ListenUDP(7)};
        const auto expectPackets = [&](const std::string& address) {
            // A packet is six bytes of 0xFF and then the address 16 times: 6 + 16 * 6 = 102 bytes.
            std::string expected(6, '\xFF');
            while (expected.size() < 102)
                expected += address;
            for (const TFileDescriptor& port : ports)
                for (int i = 0; i < 10; ++i) {
                    // Larger than a packet, so that one that is too long shows up in the length.
                    char packet[200];
                    ASSERT_EQ(recv(port.Get(), packet, sizeof packet, 0), 102);
                    EXPECT_EQ(std::string(packet, 102), expected);
                }
        };
        // Ten digits make five bytes, one too few for an address. The next call fails because no
        // route leads to its target.
        EXPECT_FALSE(CvWakeOnLan("0011223344", "127.0.0.1"));
        EXPECT_FALSE(CvWakeOnLan("001122334455", "10.7.0.1"));
        EXPECT_TRUE(CvWakeOnLan("00112233aAFf", "127.0.0.1"));
        // Without the suffix, the text would end at its leading zero byte.
        expectPackets("\x00\x11\x22\x33\xAA\xFF"s);
        // The next call names no target, and this route gives its packets a way out.
        Shell("ip route add default via 10.1.0.1");
        // Separators are skipped, and a pair that is not hexadecimal counts as zero, so "zz"
        // becomes 0x00.
        EXPECT_TRUE(CvWakeOnLan("01-11-22-zz-44-55"));
        expectPackets("\x01\x11\x22\x00\x44\x55"s);
    });
}

TEST(Wlan, AMachineWithoutWirelessHasNoInterfaces) {
    InOwnNetwork([] {
        {
            // Registers the library without any functions. WlanAvailable then says no, and a call
            // made all the same raises an exception that names the function.
            const TLibraryRegistration missing("WlanAPI.dll", {});
            EXPECT_FALSE(WlanAvailable());
            EXPECT_EQ(ErrorOf([] { WlanCloseHandle({}); }),
                      "EAssertionFailed: There is no function WlanCloseHandle in the specfied library.");
        }
        std::uint32_t version = 0;
        const TWlanHandle handle = WlanOpenHandle(version);
        EXPECT_EQ(version, 2U);
        PWLAN_INTERFACE_INFO_LIST list = WlanEnumInterfaces(handle);
        EXPECT_TRUE(list->InterfaceInfo.empty());
        // The list belongs to the caller, who gives it back through this function.
        WlanFreeMemory(list);
        EXPECT_THAT(ErrorOf([&] { WlanScan(handle, {99}); }), testing::StartsWith("Exception: Error: "));
        EXPECT_EQ(WlanCloseHandle(handle), NO_ERROR);
        EXPECT_EQ(WlanCloseHandle(handle), ERROR_INVALID_HANDLE);
        // Error 6 is ERROR_INVALID_HANDLE, the same code that the second closing returned.
        EXPECT_EQ(ErrorOf([&] { WlanEnumInterfaces(handle); }), "Exception: Error: 6");
        const TWlanHandle next = WlanOpenHandle(version);
        // A closed handle's value is not given out again at once, so a stale copy does not reach
        // the new session.
        EXPECT_NE(next, handle);
        EXPECT_TRUE(WlanEnumInterfaces(next)->InterfaceInfo.empty());
        EXPECT_EQ(WlanCloseHandle(next), NO_ERROR);
    });
}

}  // namespace
}  // namespace corvane::test
