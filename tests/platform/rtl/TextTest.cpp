/*
 * Pins down the edge cases of text conversion, UTF-8, searching, string lists, variants and dates.
 * Most tests run a table of inputs through a conversion and back, or expect a refusal by an empty
 * optional or an exception. The last test sets the TZ variable of the whole process and leaves it
 * set.
 */
#include "platform/rtl/Text.h"

#include <cmath>
#include <ctime>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Variant.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using testing::ElementsAre;

TEST(Text, NumbersAreReadWholeAndNeverWrap) {
    EXPECT_EQ(TryStrToInt("+12"), 12);
    EXPECT_EQ(TryStrToInt("-2147483648"), INT32_MIN);
    for (const char* text : {"", "+", "+-1", " 1", "1 ", "1.0", "0x10", "2147483648"})
        EXPECT_EQ(TryStrToInt(text), std::nullopt) << text;
    // A negative number must be refused for an unsigned type, not wrapped to 65535.
    EXPECT_EQ(TryStrToInt<std::uint16_t>("-1"), std::nullopt);
    EXPECT_THROW(CvStrToFloat("1,5"), EConvertError);
    EXPECT_THROW(CvStrToFloat("1e999"), EConvertError);
    // The last two are the lowest finite double and the smallest one above zero; the text needs
    // enough digits to give back the same bits.
    for (const double value : {0.1, 1.0 / 3, -1.7976931348623157e308, 5e-324})
        EXPECT_EQ(CvStrToFloat(FloatToStr(value)), value);
}

TEST(Text, OnlyWellFormedUTF8IsACharacter) {
    // These sit at the limits of the encoded lengths: 0x7F takes one byte, 0x80 two, 0x800 three
    // and 0x10000 four.
    for (const char32_t character : {0x7FU, 0x80U, 0x7FFU, 0x800U, 0xFFFFU, 0x10000U, 0x10FFFFU}) {
        std::string text;
        AppendUTF8(text, character);
        std::string_view rest = text;
        EXPECT_TRUE(TakeUTF8(rest) == character && rest.empty()) << text;
    }
    // In order: a lone continuation byte, an overlong form, a cut sequence, a broken one, a
    // surrogate and a value above 0x10FFFF.
    for (const std::string_view bad :
         {"\x80", "\xC0\xAF", "\xE2\x82", "\xE2(\xAC", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
        std::string_view rest = bad;
        EXPECT_FALSE(TakeUTF8(rest));
        // A refusal consumes exactly one byte, so a caller can go on with the next; after E2 the
        // "(" is still there to be read.
        EXPECT_EQ(rest.size(), bad.size() - 1);
    }
}

TEST(Text, IsCutAndSearchedAtItsEdges) {
    EXPECT_THAT(CvTokenize(",a,,", ','), ElementsAre("", "a", "", ""));
    EXPECT_THAT(CvTokenize("", ','), ElementsAre());
    // The result is not searched again: the first two letters become "a", the third stays, and
    // "aa" remains.
    EXPECT_EQ(ReplaceAll("aaa", "aa", "a"), "aa");
    // The match at 1 lies before the start position 2. The result counts from the beginning of the
    // text, not from the start position.
    EXPECT_EQ(FindText("abcABC", "Bc", 2), 4u);
    EXPECT_EQ(FindText("abc", "c", 9), std::string_view::npos);
    EXPECT_EQ(FindText("xAbAbC", "abc"), 3u);
    EXPECT_EQ(FindText("a-b", "-B"), 1u);
    EXPECT_EQ(FindText("ab", "abc"), std::string_view::npos);
    EXPECT_EQ(FindText("abc", "", 3), 3u);
    EXPECT_EQ(FindText("abc", "", 4), std::string_view::npos);
    EXPECT_EQ(FindText("AxaBAb", "ab"), 2u);
    EXPECT_EQ(FindText("xxAB", "ab"), 2u);
    EXPECT_EQ(FindText("abA", "ab", 1), std::string_view::npos);
    EXPECT_EQ(FindText("1.2", ".2"), 1u);
    EXPECT_EQ(CvTrim("\t é \r\n"), "é");
    // The first é fills bytes 80 and 81, and the cut drops it whole instead of keeping half a
    // character.
    EXPECT_EQ(Quoted(std::string(79, 'a') + "éé"), '"' + std::string(79, 'a') + "...\"");
}

TEST(StringList, HoldsLinesAndNamedValues) {
    TStringList list;
    list.SetText("a=1\r\n\nB=x=y\nb");
    EXPECT_EQ(list.GetValue("b"), "x=y");
    // Setting an empty value removes the line, and names ignore case, so "a=1" goes.
    list.SetValue("A", "");
    list.SetValue("c", list.GetValue("b"));
    EXPECT_EQ(list.GetText(), "\r\nB=x=y\r\nb\r\nc=x=y\r\n");
    EXPECT_THROW(list.Assign(TPersistent()), EConvertError);
}

TEST(Variant, ConvertsWhereNothingIsLost) {
    EXPECT_EQ(Variant(" 42 ").AsInteger(), 42);
    EXPECT_EQ(Variant(INT64_MAX).AsString(), "9223372036854775807");
    EXPECT_EQ(Variant(2.5).AsInteger(), 2);
    EXPECT_TRUE(Variant("TRUE").AsBoolean());
    // 1900-01-01 is day 2, and noon adds one half.
    EXPECT_EQ(Variant("1900-01-01T12:00").AsDateTime().Days, 2.5);
    EXPECT_EQ(Variant::Null().AsString(), "");
    EXPECT_NE(Variant::Null(), Variant());
    for (const Variant& value : {Variant("x"), Variant(1LL << 31), Variant(UINT64_MAX), Variant(std::nan(""))})
        EXPECT_THROW(value.AsInteger(), EVariantError) << value.AsString();
}

TEST(DateTime, RoundTripsThroughText) {
    for (const char* text :
         {"0001-01-01T00:00:00", "1899-12-29T06:00:00.001", "2024-02-29T23:59:59.999", "9999-12-31T23:59:59.999"})
        EXPECT_EQ(DateTimeToISO8601(TryISO8601ToDateTime(text).value()), text);
    for (const char* text : {"", "2023-02-29", "2024-1-1", "2024-01-01T", "2024-01-01T24:00", "2024-01-01T10:00:00.",
                             "2024-01-01T10:00+1", "2024-01-01T10:00Zx"})
        EXPECT_FALSE(TryISO8601ToDateTime(text)) << text;
    EXPECT_THROW(DecodeDateTime({std::nan("")}), EConvertError);
    EXPECT_EQ(DayOfWeek(UnixToDateTime(0)), 4);
}

TEST(DateTime, FollowsTheLocalZoneAcrossDaylightSaving) {
    // Summer time begins on the last Sunday of March at 02:00 and ends on the last Sunday of
    // October at 03:00, both in local time.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    // In the second case the local clock jumps from 01:59:59 to 03:00:00. The third falls just
    // before the hour that occurs twice, so it converts back without doubt.
    const std::pair<const char*, const char*> cases[] = {{"2024-03-31T00:59:59", "2024-03-31T01:59:59"},
                                                         {"2024-03-31T01:00:00", "2024-03-31T03:00:00"},
                                                         {"2024-10-26T23:30:00", "2024-10-27T01:30:00"}};
    for (const auto& [utc, local] : cases) {
        EXPECT_EQ(DateTimeToISO8601(TryISO8601ToDateTime(Concat(utc, "Z")).value()), local);
        EXPECT_EQ(DateTimeToISO8601(CvLocalToUTC(TryISO8601ToDateTime(local).value())), utc);
    }
    EXPECT_EQ(TryISO8601ToDateTime("2024-01-01T00:00-05:30"), TryISO8601ToDateTime("2024-01-01T06:30"));
}

}  // namespace
}  // namespace corvane::test
