/*
 * Tests JSON values through parsing, building, path lookup and writing. Numbers keep their
 * spelling, broken input is refused with a message, and a lookup that finds nothing gives the
 * caller's default.
 */
#include "platform/xml/JSON.h"

#include "platform/rtl/Text.h"
#include "platform/xml/Values.h"
#include "tests/support/Support.h"

namespace corvane {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::literals;

TEST(JSON, KeepsOrderAndNumbersAsWritten) {
    // A conversion to double would lose the sign of -0, the last zero of 1.50 and most digits of
    // the long number.
    const std::string json = R"({"z":1.50,"a":[-0,1e2,123456789012345678901234567890,true,null,"\"é\n"],"e":{}})";
    EXPECT_EQ(TCvJSONValue::Parse(json).ToJSON(), json);
    EXPECT_EQ(TCvJSONValue::Parse(" -12.5e3 ").ToJSON(), "-12.5e3");
    EXPECT_EQ(CvFormatJSON(R"({"a":[1,2],"b":[]})"), "{\n  \"a\": [\n    1,\n    2\n  ],\n  \"b\": []\n}");
}

TEST(JSON, BuildsADocumentThroughStableReferences) {
    TCvJSONValue api = TCvJSONValue::Object({{"path", "/Orders"}, {"old", false}});
    // The missing member "items" becomes an array on the first Add. The reference must survive the
    // three further Adds, as it is written through afterwards.
    TCvJSONValue& first = api["items"].Add(TCvJSONValue::Object());
    for (int i = 0; i < 3; ++i)
        api["items"].Add(i + 0.5);
    first["id"] = 7;
    api["old"] = api["path"];
    EXPECT_EQ(api.ToJSON(), R"({"path":"/Orders","old":"/Orders","items":[{"id":7},0.5,1.5,2.5]})");
    EXPECT_THROW(api["path"].Add(1), ECvJSONError);
}

TEST(JSON, SelectsByPath) {
    const TCvJSONDocument document = CvCreateJSONDoc(R"({"a":{"B":[{"c":"5"},2]},"n":null,"big":4294967296})");
    EXPECT_EQ(CvGetJSONDocValue(document, "$.a.b[0].c").AsInteger(), 5);
    // Null, missing members, indexes out of range and a malformed path all end in the default.
    for (const char* path : {"$.n", "$.x.y", "$.a.B[2]", "$.a[0]", "$.a.B[-1]", "$.a.B["})
        EXPECT_EQ(CvGetJSONDocValue(document, path, "none"), Variant("none")) << path;
    EXPECT_THROW(document.SelectNode("$.x", true), ECvJSONError);
    EXPECT_THROW(document.FindMember("big")->AsInteger(), EConvertError);
    // The empty pair between the two ampersands is skipped, and the later "a" wins.
    EXPECT_EQ(TCvJSONValue::ParseForm("a=1&b=x+%26&&a=2").ValueOf("a"), "2");
}

TEST(JSON, SaysWhatIsWrongAndWhere) {
    // Offsets count from zero: in the first text the closing brace after the comma is at 7.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"a":1,})", "offset 7"}, {"", "incomplete"},     {"[1", "incomplete"},
        {"{} x", "extra data"},      {"\"\xff\"", "syntax"}, {std::string(100'000, '['), "too deep"},
    };
    for (const auto& [json, problem] : cases) {
        const std::string error = test::ErrorOf([&] { TCvJSONValue::Parse(json); });
        EXPECT_THAT(error, StartsWith("ECvJSONParseError"));
        EXPECT_THAT(error, HasSubstr(problem));
    }
}

TEST(JSON, WritesAnyTextWellFormed) {
    const std::string escaped = CvStrToJSON("\"\\\x01\x1f\0é\u2028\xff\xe2\x82"s);
    EXPECT_EQ(escaped, "\\\"\\\\\\u0001\\u001f\\u0000é\\u2028\uFFFD\uFFFD\uFFFD");
    EXPECT_NO_THROW(TCvJSONValue::Parse(Concat("\"", escaped, "\"")));
}

}  // namespace
}  // namespace corvane
