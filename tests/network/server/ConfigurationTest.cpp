/*
 * Drives TCvHTTPServerConfiguration through its URL, address and certificate lists and compares
 * what they hold with what a second configuration object reads back. A change goes to a store
 * outside the object, so later objects see it, while a list can show an entry as it was given
 * until it is refreshed. Failures are compared as text, with Refusal building the message for a
 * system error code.
 */
#include <sys/stat.h>
#include <unistd.h>

#include "network/uCvHTTPBase.h"
#include "network/uCvHTTPServer/Configuration.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Library.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"
#include "tests/support/Certificate.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using testing::ElementsAre;

template <class List>
auto EntriesOf(const List& list) {
    return std::vector(list.begin(), list.end());
}

std::string Refusal(TErrorCode code) {
    return "ECvHTTPException: System Error: " + SysErrorMessage(code) + "!";
}

TEST(HTTPServerConfiguration, HoldsTheServiceFromFirstUseToItsEnd) {
    // Looked up before the registration below takes the library's name, so that the entry is the
    // function that was there already. The registration then tells through IsLoaded when the
    // service is held.
    const auto initialize = TLibrary(cHttpApiLibrary).GetProcAddress<decltype(HttpInitialize)>("HttpInitialize");
    const TLibraryRegistration library(cHttpApiLibrary, {{"HttpInitialize", initialize}});
    {
        TCvHTTPServerConfiguration configuration;
        EXPECT_FALSE(library.IsLoaded());
        // Asking for a list is the first use that loads the library; constructing the
        // configuration is not.
        EXPECT_EQ(configuration.GetUrlAclList().Count() + configuration.GetSSLList().Count(), 0u);
        EXPECT_TRUE(library.IsLoaded());
    }
    EXPECT_FALSE(library.IsLoaded());
}

TEST(HTTPServerConfiguration, KeepsReservations) {
    const TCvHTTPServerUrlAclReservation shop{"http://+:8080/Shop/", "D:(A;;GX;;;WD)"};
    TCvHTTPServerConfiguration configuration;
    auto& list = configuration.GetUrlAclList();
    list.Add("https://+:443/", "D:(A;;GX;;;BA)");
    list.Add(shop.UrlPrefix, shop.SecurityDescriptor);
    // Neither the letter case nor the missing final slash makes this prefix a different one from
    // that of shop.
    EXPECT_EQ(ErrorOf([&] { list.Add("http://+:8080/shop", "D:"); }), Refusal(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(ErrorOf([&] { list.Delete("http://+:8081/", ""); }), Refusal(ERROR_FILE_NOT_FOUND));
    list.Delete(list[0].UrlPrefix, list[0].SecurityDescriptor);
    EXPECT_THAT(EntriesOf(list), ElementsAre(shop));
    EXPECT_THAT(EntriesOf(TCvHTTPServerConfiguration().GetUrlAclList()), ElementsAre(shop));
}

TEST(HTTPServerConfiguration, KeepsListenAddresses) {
    TCvHTTPServerConfiguration configuration;
    auto& list = configuration.GetIPListenList();
    for (const char* address : {"127.0.0.1", "FE80:0::1%12", "::1"})
        list.Add(address);
    EXPECT_EQ(ErrorOf([&] { list.Add(""); }), "Exception: Invalid IPAddress!");
    // Found by value and not by spelling, as FE80:0::1%12 was added. The zone counts too, so %13
    // below is another address.
    EXPECT_EQ(list.IndexOf("FE80::1%12"), 1);
    EXPECT_EQ(list.IndexOf("10.0.0.1"), -1);
    EXPECT_EQ(ErrorOf([&] { list.Delete("fe80::1%13"); }), Refusal(ERROR_FILE_NOT_FOUND));
    list.Delete("fe80::1%12");
    list.Delete(size_t{0});

    // FillIPList replaces the old contents, so this line must be gone afterwards.
    TStringList addresses{"stale"};
    TCvHTTPServerConfiguration().GetIPListenList().FillIPList(addresses);
    EXPECT_THAT(addresses.Lines, ElementsAre("::1"));
}

TEST(HTTPServerConfiguration, KeepsCertificateBindings) {
    const std::string thumbprint = StoreCertificate().Thumbprint;
    TCvHTTPServerConfiguration configuration;
    auto& list = configuration.GetSSLList();
    list.Add("", UpperCase(thumbprint), "10.0.0.1", 443);
    EXPECT_THAT(EntriesOf(list), ElementsAre(TCvHTTPServerSSLRegistration{"10.0.0.1", 443, "", UpperCase(thumbprint)}));
    EXPECT_EQ(ErrorOf([&] { list.Add("my", thumbprint, "", 443); }), Refusal(ERROR_ALREADY_EXISTS));
    // 65,616 cut to 16 bits would be port 80, so the refusal shows that the number is not
    // shortened unnoticed.
    EXPECT_EQ(ErrorOf([&] { list.Add("my", thumbprint, "", 65'536 + 80); }), Refusal(ERROR_INVALID_PARAMETER));
    // Until here the list shows the entry as it was given. Now it shows the stored form, with the
    // general address, the store's name filled in and the thumbprint as StoreCertificate spelled
    // it.
    list.Refresh();
    EXPECT_THAT(EntriesOf(list), ElementsAre(TCvHTTPServerSSLRegistration{"0.0.0.0", 443, "my", thumbprint}));
    list.Delete(0);
    EXPECT_EQ(list.Count() + TCvHTTPServerConfiguration().GetSSLList().Count(), 0u);
}

TEST(HTTPServerConfiguration, ExplainsACertificateThatCannotBeUsed) {
    const TStoredCertificate whole = StoreCertificate("whole");
    const TStoredCertificate keyless = StoreCertificate("keyless");
    unlink(keyless.KeyPath.c_str());
    TCvHTTPServerConfiguration configuration;
    // A certificate without its key, a thumbprint without a certificate, a store that lacks it and
    // a path in place of a store's name all get the same answer.
    const std::pair<std::string, std::string> cases[] = {{"my", keyless.Thumbprint},
                                                         {"my", std::string(40, '0')},
                                                         {"other", whole.Thumbprint},
                                                         {"../certificates/my", whole.Thumbprint}};
    for (const auto& certificate : cases)
        EXPECT_THAT(ErrorOf([&] { configuration.GetSSLList().Add(certificate.first, certificate.second, "", 443); }),
                    testing::StartsWith(Refusal(1312) + "\r\nThe most common reasons for this error are: \r\n - The"));
    EXPECT_EQ(configuration.GetSSLList().Count(), 0u);
}

TEST(HTTPServerConfiguration, FilePermissionsDecideWhoMayChangeIt) {
    const std::string folder = SettingsPath("");
    const uid_t user = geteuid();
    // Made before anything changes, so that the skip below restores too. The user comes back
    // first, because another user may not change the folder's mode.
    const TScopeGuard restore([&] {
        EXPECT_EQ(seteuid(user), 0);
        chmod(folder.c_str(), 0700);
    });
    chmod(folder.c_str(), 0555);
    // Root is not held back by the mode, so the test becomes another user for the attempt.
    if (user == 0 && seteuid(65'534) != 0)
        GTEST_SKIP() << "Cannot become another user.";
    EXPECT_EQ(ErrorOf([] { TCvHTTPServerConfiguration().GetIPListenList().Add("127.0.0.1"); }),
              Refusal(ERROR_ACCESS_DENIED));
}

}  // namespace
}  // namespace corvane::test
