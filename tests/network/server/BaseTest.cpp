/*
 * Checks how CvDecodeURL splits or refuses a text, and how CvURLEncode and CvURLDecode treat
 * reserved and non-ASCII characters, by comparing the results with expected strings.
 */
#include "network/uCvHTTPBase.h"
#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

// A missing scheme counts as http, and a missing port becomes the scheme's own, such as 115 for
// sftp, or 0 for ws. An @ behind the host belongs to the path or query, not to a user.
TEST(HttpBase, SplitsUrls) {
    // Scheme, user, password, host, port, origin, sub-path, document, resource
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"ftp://user:pw@host:2121/a/b/c.html?x=1#top",
         "ftp|user|pw|host|2121|ftp://host:2121|a/b|c.html|/a/b/c.html?x=1#top"},
        {"https://host/", "https|||host|443|https://host|||/"},
        {"host:8080/app/", "http|||host|8080|http://host:8080|app||/app/"},
        {"ftp://host", "ftp|||host|21|ftp://host|||"},
        {"ftp://ann@[::1]:81/x", "ftp|ann||[::1]|81|ftp://[::1]:81||x|/x"},
        {"sftp://host?to=a@b/c", "sftp|||host|115|sftp://host|||?to=a@b/c"},
        {"ws://host/a@b", "ws|||host|0|ws://host||a@b|/a@b"}};
    for (const auto& [text, expected] : cases) {
        const TCvURLData url = CvDecodeURL(text);
        const std::vector pieces{url.Scheme, url.Username, url.Password, url.Hostname, std::to_string(url.Port),
                                 url.Origin, url.SubPath,  url.Document, url.Resource};
        EXPECT_EQ(Join(pieces, "|"), expected);
        EXPECT_EQ(url.URL, text);
        EXPECT_EQ(url.DocumentUri, url.Origin + url.FilePath);
    }
    // A port ends at 65535, so 65536 fails, and so does a colon with nothing behind it.
    for (const std::string_view text : {"ftp://host:abc/", "http://host:65536/", "http://host:/", "http://[::1/"})
        EXPECT_EQ(ErrorOf([&] { CvDecodeURL(text); }), "EInvalidArgument: The provided URL is not a valid URL!")
            << text;
    // Empty text fails an assertion instead of raising the error above.
    EXPECT_THROW(CvDecodeURL(""), EAssertionFailed);
}

TEST(HttpBase, EncodesAndDecodesUrlPieces) {
    // A space is written as %20, though decoding also reads + as a space.
    EXPECT_EQ(CvURLEncode("a b+c/ä%"), "a%20b%2Bc%2F%C3%A4%25");
    EXPECT_EQ(CvURLDecode("a+b%2Bc%2F%C3%A4%25"), "a b+c/ä%");
}

}  // namespace
}  // namespace corvane::test
