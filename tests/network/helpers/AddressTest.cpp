/*
 * Checks how addresses become text, how names and literals resolve, what happens when entry points
 * of the system libraries are missing, and how socket errors are reported. The test of the missing
 * entry points skips itself unless it is the only one to run, while the others use the libraries
 * as they are.
 */
#include <sys/socket.h>

#include <cerrno>

#include "network/uCvIPHelper.h"
#include "platform/net/Resolver.h"
#include "platform/rtl/Library.h"
#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using namespace std::string_literals;

const TIn6Addr cLinkLocal{{0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1A}};
const TIn6Addr cGlobal{{0x20, 0x01, 0x0D, 0xB8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}};

TEST(Addresses, DottedQuadsAreValidated) {
    for (const char* text : {"192.168.0.1", "0.0.0.0", "255.255.255.255"})
        EXPECT_TRUE(CvIsValidIPV4Addr(text)) << text;
    for (const char* text : {"", "256.1.1.1", "1.2.3", "1.2.3.4.5", "1..3.4", "1.2.3.-4", "a.b.c.d"})
        EXPECT_FALSE(CvIsValidIPV4Addr(text)) << text;
}

TEST(Addresses, BecomeText) {
    EXPECT_EQ(CvIPAddrToStr(TInAddr{{10, 0, 0, 1}}), "10.0.0.1");
    EXPECT_EQ(CvIPAddrToStr(cLinkLocal), "fe80::1a");
    // The scope is written after a link-local address, which means nothing without its interface.
    // A global address, as in the next check, drops it.
    EXPECT_EQ(CvIPAddrToStr(TSockAddr{.Family = afInet6, .V6 = cLinkLocal, .ScopeId = 12}), "fe80::1a%12");
    EXPECT_EQ(CvIPAddrToStr(cGlobal, 12), "2001:db8::1");
    EXPECT_EQ(ErrorOf([] { CvIPAddrToStr(TSockAddr()); }), "Exception: Invalid socket fammilly");
}

TEST(Addresses, NamesResolveInTheOrderAskedFor) {
    EXPECT_EQ(CvResolveHostName("localhost"), "127.0.0.1");
    EXPECT_EQ(CvResolveHostName("::1"), "::1");
    EXPECT_EQ(CvResolveHostName("[::1]", {ipV6}), "::1");
    // A literal of a kind that was not asked for gives an empty result, not an error. With both
    // kinds allowed, as below, the second one is tried too.
    EXPECT_EQ(CvResolveHostName("::1", {ipV4}), "");
    EXPECT_EQ(CvResolveHostName("10.0.0.1", {ipV6, ipV4}), "10.0.0.1");
    EXPECT_EQ(CvResolveHostName("fe80::1a%1"), "fe80::1a%1");
    EXPECT_EQ(CvResolveHostName(""), "");
    // The suffix keeps the zero byte and what follows it, 18 characters in all. Cut off at the
    // zero, the name would be "localhost" and would resolve.
    EXPECT_EQ(CvResolveHostName("localhost\0.example"s), "");
    EXPECT_EQ(CvGetHostName(), CvTrim(RunProcess({"uname", "-n"}).Output));
}

// A process binds the libraries only once, so this needs one to itself.
TEST(Addresses, MissingEntryPointsHaveFallbacks) {
    if (testing::UnitTest::GetInstance()->test_to_run_count() > 1)
        GTEST_SKIP() << "This test runs alone.";
    {
        // The block limits this registration to the one check, before others are made for the same
        // library.
        const TLibraryRegistration missing("Ntdll.dll", {});
        EXPECT_EQ(ErrorOf(InitializeWinsock), "Exception: Failed to load the Ntdll dll!");
    }
    // Each entry is a null pointer of the function's own type, which stands for a library that
    // lacks the function.
    const TLibraryRegistration winsock("ws2_32.dll", {{"GetAddrInfoW", decltype(&GetAddrInfoW)()}});
    const TLibraryRegistration ntdll("Ntdll.dll", {{"RtlIpv6AddressToStringW", decltype(&RtlIpv6AddressToStringW)()},
                                                   {"RtlIpv6StringToAddressW", decltype(&RtlIpv6StringToAddressW)()}});
    // The fallback writes all eight groups in full and in capitals, unlike the short form of the
    // system function.
    EXPECT_EQ(CvIPAddrToStr(cLinkLocal, 3), "FE80:0000:0000:0000:0000:0000:0000:001A%3");
    // Without the system function a dotted quad still resolves, a name gives nothing, and an IPv6
    // literal raises an exception.
    EXPECT_EQ(CvResolveHostName("10.0.0.1"), "10.0.0.1");
    EXPECT_EQ(CvResolveHostName("localhost"), "");
    EXPECT_EQ(ErrorOf([] { CvResolveHostName("[::1]"); }),
              "Exception: This function is not supported by your version of Windows!");
}

TEST(SocketErrors, CarryTheirCodeAndText) {
    // A code without a known text is reported by its number.
    EXPECT_EQ(SocketErrorText(12345), "Socket Error # 12345");
    const auto error = ECvSocketError::CreateError(10061, "No luck");
    EXPECT_EQ(error.GetMessage(), "No luck\r\nConnection refused (10061).");
    EXPECT_EQ(error.GetSocketErrorCode(), 10061);

    // The list names codes to let pass. Here the failure is 10009 and not the listed 10035, so it
    // is raised.
    EXPECT_EQ(ErrorOf([] { CvCheckSocketResult(listen(-1, 1), {10035}); }), "ECvSocketError: Bad file number (10009).");
    // EWOULDBLOCK corresponds to 10035. It is set right before the check, which takes the code
    // from errno when the result is -1.
    errno = EWOULDBLOCK;
    EXPECT_NO_THROW(CvCheckSocketResult(-1, {10035}));
    EXPECT_NO_THROW(CvCheckSocketResult(0));
}

}  // namespace
}  // namespace corvane::test
