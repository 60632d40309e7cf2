/*
 * Checks the version record linked into the test program, and how a web address reaches the
 * program named by BROWSER, here a script that notes its arguments.
 */
#include "platform/common/System.h"

#include <sys/stat.h>

#include "platform/rtl/Files.h"
#include "platform/rtl/SystemError.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

TEST(System, ReadsTheLinkedVersionRecord) {
    EXPECT_EQ(CvFileVersionInfo().FileVersion, "1.2.3.4");
    EXPECT_EQ(CvFileVersionInfo().ProductVersion, "1.2.3.4");
    EXPECT_EQ(CvFileVersionInfo().ProductName, "Tests; \"all\" of them");
    EXPECT_EQ(CvFileVersionInfo().CompanyName, "");
}

TEST(System, HandsOnlyWebAddressesToTheBrowserAndNoShellSeesThem) {
    const TTempDir folder;
    // The script renames its finished output, so a waiting test never reads half of it.
    const std::string browser = folder.Write("browser", "#!/bin/sh\nprintf '[%s]' \"$@\" >$0.tmp; mv $0.tmp $0.out\n");
    chmod(browser.c_str(), 0700);

    setenv("BROWSER", folder.Path("none").c_str(), 1);
    EXPECT_THROW(CvShellExecOpenWebSite("http://localhost/"), EOSError);

    // Entries are separated by colons; the missing first one is passed over, and "--new" becomes
    // an argument.
    setenv("BROWSER", (folder.Path("none") + ":" + browser + " --new").c_str(), 1);
    for (const char* address : {"file:///etc/passwd", "--help", "http://a/\n"})
        EXPECT_THROW(CvShellExecOpenWebSite(address), EInvalidArgument) << address;
    // A shell would expand or split this address.
    CvShellExecOpenWebSite("https://localhost/?a=$(id)&b=c d");
    ASSERT_TRUE(Eventually([&] { return FileExists(browser + ".out"); }));
    EXPECT_EQ(ReadFile(browser + ".out"), "[--new][https://localhost/?a=$(id)&b=c d]");
}

}  // namespace
}  // namespace corvane::test
