#include "platform/common/Codings.h"

#include "platform/common/Crypto.h"
#include "platform/common/Encoding.h"
#include "platform/common/Zlib.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using namespace std::literals;
using testing::HasSubstr;

TEST(Codings, Base64AndHex) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foobar", "Zm9vYmFy"}, {"\xFF\xEF\0\xFB"sv, "/+8A+w=="}};
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(CvBase64Encode(bytes), text);
        EXPECT_EQ(CvBase64Decode(text), bytes);
    }
    EXPECT_EQ(CvBase64Decode(" Zm9v\r\nYg"), "foob");
    for (const char* bad : {"Z", "Z===", "=", "Zm9v=", "Zm8==", "Zg==Zg==", "Zm\xFF"})
        EXPECT_THROW(CvBase64Decode(bad), EConvertError) << bad;
    EXPECT_THAT(ErrorOf([] { CvBase64Decode("Zm9v*"); }), HasSubstr("offset 4"));

    EXPECT_EQ(CvHexEncode(CvHexDecode("00fFa1")), "00ffa1");
    for (const char* bad : {"abc", "0g", "-1"})
        EXPECT_THROW(CvHexDecode(bad), EConvertError) << bad;
}

TEST(Codings, URLsMarkupAndNames) {
    EXPECT_EQ(TURLEncoding::Encode("a b/é?%\"\n~", "?"), "a%20b/%C3%A9%3F%25%22%0A~");
    EXPECT_EQ(TURLEncoding::Decode("a+%2b%C3%a9%2541%zz%4"), "a +é%41%zz%4");
    EXPECT_EQ(TURLEncoding::Decode("a+b", false), "a+b");
    EXPECT_EQ(HTTPEncode("a b+c@d\r\n"), "a+b%2Bc@d%0D%0A");
    EXPECT_EQ(HTMLEncode("<a b=\"'&\">"), "&lt;a b=&quot;&#39;&amp;&quot;&gt;");
    EXPECT_EQ(CvStripLiterals("\"a'"), "\"a'");
    EXPECT_EQ(CvStripLiterals("\""), "\"");
    EXPECT_EQ(CvCharCase(" Get  userID", ccCamelCase), "getUserID");
    EXPECT_EQ(CvCharCase("order items", ccCapitalize), "OrderItems");
}

TEST(Crypto, MatchesThePublishedDigests) {
    EXPECT_EQ(MD5Hash("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CvHashString("abc", heHex), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(CvHashString({}, heBase64), "2jmj7l5rSw0yVb/vlWAYkK/YBwk=");
    const std::string secret = CvRandomBytes(16);
    EXPECT_TRUE(CvSameSecret(secret, secret));
    EXPECT_FALSE(CvSameSecret(secret, CvRandomBytes(16)));
    EXPECT_FALSE(CvSameSecret(secret, secret + '\0'));
}

TEST(Encoding, ConvertsInBothDirections) {
    const std::tuple<const char*, std::string_view, std::string_view> cases[] = {
        {"ISO-8859-1", "é\u0080", "\xE9\x80"},
        {" \"Windows-1252\"", "€", "\x80"},
        {"windows-1258", "a", "a"},
        {"utf-16", "a😀", "a\0\x3D\xD8\x00\xDE"sv},
        {"shift_jis", "日", "\x93\xFA"}};
    for (const auto& [charset, text, bytes] : cases) {
        EXPECT_EQ(TCvEncoding::ConvertA(text, CvCodePage(charset)), bytes) << charset;
        EXPECT_EQ(TCvEncoding::ConvertW(bytes, CvCodePage(charset)), text) << charset;
    }
    const std::string large(50'000, 'x');
    EXPECT_EQ(TCvEncoding::ConvertW(TCvEncoding::ConvertA(large, CP_UTF16), CP_UTF16), large);
}

TEST(Encoding, ReplacesWhatDoesNotConvert) {
    EXPECT_EQ(TCvEncoding::ConvertA("a€\xFFz\xC3", CP_ISO_8859_1), "a??z?");
    EXPECT_EQ(TCvEncoding::ConvertA("\xFF", CP_UTF16), "?\0"sv);
    EXPECT_EQ(TCvEncoding::ConvertW("\x3D\xD8z\0!"sv, CP_UTF16), "\uFFFDz\uFFFD");
    EXPECT_THROW(CvCodePage("klingon"), EConvertError);
    EXPECT_THROW(TCvEncoding::ConvertW("a", 7), EConvertError);
}

TEST(Encoding, AStringStreamFollowsAndDropsTheByteOrderMark) {
    EXPECT_EQ(TCvStringStream("\xEF\xBB\xBFz").GetDataString(), "z");
    EXPECT_EQ(TCvStringStream("\xFF\xFEz\0"s, CP_UTF16).GetDataString(), "z");
    EXPECT_EQ(TCvStringStream("\xFE\xFF\0z"s, CP_UTF16).GetDataString(), "z");
}

std::string Through(void (*filter)(TStream&, TStream&), std::string bytes) {
    TMemoryStream source(std::move(bytes));
    TMemoryStream destination;
    filter(source, destination);
    return destination.Bytes();
}

TEST(Zlib, RoundTripsAndNoticesDamage) {
    EXPECT_EQ(Through(ZlDecompressStream, CvHexDecode("789c4b4c4a0600024d0127")), "abc");
    for (const std::string& bytes : {""s, std::string(1 << 20, 'x'), CvRandomBytes(100'000)}) {
        std::string packed = Through(ZlCompressStream, bytes);
        EXPECT_EQ(Through(ZlDecompressStream, packed), bytes);
        EXPECT_EQ(Through(ZlDecompressStream, packed.substr(2, packed.size() - 6)), bytes) << "bare deflate";
        EXPECT_THROW(Through(ZlDecompressStream, packed.substr(0, packed.size() - 1)), EZlibError);
        packed.back() ^= 1;
        EXPECT_THROW(Through(ZlDecompressStream, packed), EZlibError);
    }
    EXPECT_THROW(Through(ZlDecompressStream, ""), EZlibError);
}

}  // namespace
}  // namespace corvane::test
