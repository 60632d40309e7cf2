/*
 * Drives TCvJSONInvoker through whole calls: arguments come from the query, the path or the body,
 * and the reply comes back as JSON, XML or the bytes of a stream. The fixture's Call builds the
 * body, runs Initialize, notes the session and then runs Invoke. It returns the reply or the error
 * as one string, so that both are compared in the same way. MimeType and SessionId stay in the
 * fixture for a test to inspect afterwards.
 */
#include "ipc/uCvJSONInvoker.h"
#include "network/uCvHTTPServer.h"
#include "platform/rtl/Text.h"
#include "tests/ipc/invokers/Shop.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::string cNamespaces = R"( xmlns="urn:shop" xmlns:xsd="http://www.w3.org/2001/XMLSchema")"
                                R"( xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")";

// The parts of an HTTP request that matter to the invoker. By default the body is empty JSON and
// any reply format is accepted.
struct TRequest {
    std::string Query;
    std::string Path;
    std::string Body;
    std::string ContentType = "application/json";
    std::string Accept = "*/*";
};

class JSONInvoker : public ::testing::Test {
protected:
    /// The reply, or the error.
    std::string Call(std::string_view method, const TRequest& request = {}) {
        std::shared_ptr<TStream> reply;
        const std::string error = ErrorOf([&] {
            TCvBodyContent body(request.Body, request.ContentType);
            TCvJSONInvoker invoker(Shop, "Shop", "urn:shop");
            invoker.Initialize(method, request.Query, request.Path, &body);
            // Initialize has filled the header, so it can be read before the call. For a member
            // with another header, such as Tenant, the cast gives null and SessionId keeps its
            // former value.
            if (const auto* header = dynamic_cast<TCvSessionHeader*>(&invoker.GetMethodHeader()))
                SessionId = header->SessionId;
            // MimeType goes in as the Accept value and comes out as the type of the reply.
            MimeType = request.Accept;
            reply = invoker.Invoke(MimeType);
        });
        // The invoker and the body are gone by now, so the reply has to stay readable without
        // them, even for Lend, which returns its own argument.
        return reply ? reply->ReadToEnd() : error;
    }

    TShop Shop;
    std::string MimeType;
    std::string SessionId;
};

TEST_F(JSONInvoker, TakesArgumentsFromEverySource) {
    // The sum is 2 + 3, or 0 + 5 for the last request, where an empty value counts as 0. Unknown
    // names and the "a" nested in "x" are passed over. Where sources compete, the path beats the
    // query and the body beats the path: a goes from 9 to 2, and b from 9 to 3.
    const TRequest requests[] = {
        {.Query = "a=2&B=3&_=1&cacheBuster"},
        {.Query = "%7B%22a%22%3A2,%22b%22%3A3%7D"},
        {.Path = "2/3"},
        {.Body = " {\"x\":{\"a\":9},\"A\":2,\"b\":\"3\"}"},
        {.Body = "a=2&b=3"},
        {.Body = "a=2&b=3", .ContentType = "application/x-www-form-urlencoded"},
        {.Body = "<Add>\n <a>2</a>\n <x>9</x><b> 3 </b>\n</Add>", .ContentType = "text/xml"},
        {.Query = "a=9&b=9", .Path = "2/9", .Body = R"({"b":3})"},
        {.Query = "a=&b=5"},
    };
    for (const TRequest& request : requests) {
        EXPECT_EQ(Call("Add", request), "5") << request.Query << request.Path << request.Body;
        EXPECT_EQ(MimeType, "application/json; charset=utf-8");
    }
    // Text has a single parameter, so the slash belongs to the value instead of separating two.
    EXPECT_EQ(Call("Text", {.Path = "a/b"}), R"("a/b")");
    EXPECT_EQ(Call("Text", {.Body = "{\"value\":\"\xe9\"}", .ContentType = "application/json; charset=iso-8859-1"}),
              "\"é\"");
}

TEST_F(JSONInvoker, ConvertsEachKindOfArgument) {
    // asString wins over asInt when both are given. A set's mask adds 1, 2 and 4 for the three
    // states, so "[Open,Shipped]" is 3. A className is followed only if it fits: TGift is a TItem
    // and gets created, TCvSessionHeader is not, so the declared TItem is used. For the TValue of
    // Kind, an unsuitable class leaves the JSON text as a string.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"State", R"({"value":1})", R"("Shipped")"},
        {"State", "value=cANCELLED", R"("Cancelled")"},
        {"State", R"({"value":{"asString":"Shipped","asInt":2}})", R"("Shipped")"},
        {"State", R"(value={"asInt":2})", R"("Cancelled")"},
        {"State", R"({"value":""})", R"("Open")"},
        {"Mask", "states=5", "5"},
        {"Mask", "states=[Open,Shipped]", "3"},
        {"Mask", R"({"states":["Shipped"]})", "2"},
        {"Text", "value=[not+json", R"("[not json")"},
        {"Text", R"({"value":1.50})", R"("1.50")"},
        {"Raw", R"({"value":{"a": [1]}})", R"({"a": [1]})"},
        {"Sum", "values=[1,2,3]", "6"},
        {"Maybe", R"({"value":null})", "null"},
        {"Bytes", R"({"value":"UE5H"})", R"("UE5H")"},
        {"Order", R"(value={"id":4,"state":2})", R"({"className":"TOrder","id":4,"customer":"","state":"Cancelled"})"},
        {"Inspect", R"({"item":{"count":1,"part":{"count":2},"className":"TGift"}})", R"("TGift1+TItem2")"},
        {"Inspect", R"({"item":{"className":"TCvSessionHeader","count":1}})", R"("TItem1")"},
        {"Inspect", R"({"item":null})", R"("TItem0")"},
        {"Kind", R"({"value":5})", R"("string5")"},
        {"Kind", R"({"value":{"className":"TOrder"}})", R"x("TOrder(TOrder)")x"},
        {"Kind", R"({"value":{"className":"TShop"}})", R"("string{\"className\":\"TShop\"}")"},
    };
    for (const auto& [method, body, reply] : cases)
        EXPECT_EQ(Call(method, {.Body = body}), reply) << body;
}

TEST_F(JSONInvoker, FillsTheSessionHeader) {
    EXPECT_EQ(Call("Nothing", {.Query = "sessionHeader=%7B%22sessionId%22%3A%22abc%22%7D"}), "{}");
    EXPECT_EQ(SessionId, "abc");
    EXPECT_EQ(Call("Nothing", {.Body = R"({"sessionHeader":null})"}), "{}");
    EXPECT_EQ(Call("Tenant", {.Body = R"({"tenantHeader":{"tenant":"t"}})"}), R"("t")");
}

TEST_F(JSONInvoker, RefusesBadArguments) {
    // Several values lie one step too far: 2147483648 is one above the largest 32-bit int, 3 is
    // one above Cancelled, and 8 is the first bit after those of the three states.
    const std::tuple<const char*, TRequest, const char*> cases[] = {
        {"Add", {.Path = "1/2/3"}, "Exception: Too many parameters!"},
        {"Add", {.Path = "1/x"}, "An invalid argument was specified (x)!"},
        {"Order", {.Path = "1"}, "An invalid argument was specified (1)!"},
        {"DivMod", {.Path = "1/2/3"}, "cannot be called using a PATH based REST call!"},
        {"Add", {.Query = "a=2147483648"}, "EConvertError"},
        {"Add", {.Body = R"({"a":[1]})"}, "EConvertError"},
        {"Add", {.Body = R"({"a":1)"}, "ECvJSONParseError"},
        {"Add", {.Body = "<a>", .ContentType = "text/xml"}, "ECvXMLParseError"},
        {"Add", {.Body = "[1,2]"}, "No argument found"},
        {"Add",
         {.Query = "sessionHeader=x"},
         "Failed to deserialize the value \"x!\r\nNo argument found to store the value in."},
        {"State",
         {.Query = "value=Lost"},
         "Failed to deserialize the value \"Lost!\r\nNo matching enumeration value found."},
        {"State", {.Query = "value=3"}, "No matching enumeration value found."},
        {"Mask", {.Query = "states=8"}, "lies outside the range"},
        {"Order", {.Query = "value=5"}, R"(Exception: The value "5" of type "tkRecord" is not supported!)"},
        {"Order", {.Body = R"({"value":{},"value":{}})"}, "is given twice"},
    };
    for (const auto& [method, request, error] : cases)
        EXPECT_THAT(Call(method, request), HasSubstr(error));
}

TEST_F(JSONInvoker, RepliesInTheRequestedFormat) {
    // DivMod has a result and an output parameter, so the reply is an object that names both: 7 /
    // 2 is 3, remainder 1.
    EXPECT_EQ(Call("DivMod", {.Path = "7/2", .Accept = "text/html,application/xml"}),
              R"({"divModResult":3,"remainder":1})");
    EXPECT_EQ(Call("Twice", {.Path = "ab"}), R"({"text":"abab"})");
    EXPECT_EQ(Call("Level"), "3");
    EXPECT_EQ(Call("Make"), "{}");
    EXPECT_EQ(Call("Adapted"), R"({"className":"TItem","count":0,"part":null})");
    EXPECT_THAT(Call("Opaque"), HasSubstr("Only ICvSerializable interfaces can be used as function results"));

    EXPECT_EQ(Call("Nothing", {.Accept = "Text/XML"}), "<Nothing" + cNamespaces + "></Nothing>");
    EXPECT_EQ(MimeType, "application/xml; charset=utf-8");
    EXPECT_EQ(Call("List", {.Query = "value=[1]", .Accept = "text/xml"}),
              "<List" + cNamespaces + "><int>1</int></List>");
    // With several outputs, each has an element of its own, and the namespaces go on the first of
    // them, not on the outer element.
    EXPECT_EQ(Call("DivMod", {.Path = "7/2", .Accept = "text/xml"}),
              "<DivMod><DivModResult" + cNamespaces + ">3</DivModResult><Remainder>1</Remainder></DivMod>");

    EXPECT_THAT(Call("Add", {.Accept = "text/csv"}), HasSubstr(R"(The "tkInteger" type may not be used)"));
    EXPECT_THAT(Call("List", {.Accept = "text/csv"}), HasSubstr(R"(The "tkDynArray" type may not be used)"));
    EXPECT_THAT(Call("Make", {.Path = "true", .Accept = "text/csv"}), HasSubstr("No serializer found for TGift!"));
}

TEST_F(JSONInvoker, RepliesInTheMethodsMimeType) {
    // "UE5H" is "PNG" in Base64. The bytes are encoded when an image meets a caller who accepts
    // text/plain, and go out unchanged when the types agree or anything is accepted.
    EXPECT_EQ(Call("Download", {.Query = "type=image/png", .Accept = "text/plain"}), "UE5H");
    EXPECT_EQ(Call("Download", {.Query = "type=text/plain", .Accept = "text/plain"}), "PNG");
    EXPECT_EQ(Call("Download", {.Query = "type=image/png"}), "PNG");
    EXPECT_EQ(MimeType, "image/png");
    EXPECT_EQ(Call("Lend", {.Body = "lent", .ContentType = "application/octet-stream"}), "lent");

    EXPECT_THAT(Call("Export", {.Query = "type=text/xml"}), StartsWith("<TItem "));
    EXPECT_THAT(Call("Export", {.Query = "type=application/json;charset=utf-8"}), StartsWith("{"));
    EXPECT_THAT(Call("Export", {.Query = "type=image/png"}), HasSubstr("an instance is returned, but no compatible"));
}

TEST_F(JSONInvoker, PassesTheBodyToTheOnlyStreamParameter) {
    // The 3 is the position Upload finds on entry: the stream arrives at its end, and ReadAll
    // still returns the whole content. In the text/plain request, "YWJj" is Base64 for "abc" and
    // is decoded first.
    EXPECT_EQ(Call("Upload", {.Body = "abc", .ContentType = "application/octet-stream"}), R"("abc@3")");
    EXPECT_EQ(Call("Upload", {.Body = "YWJj", .ContentType = "text/plain; charset=utf-8"}), R"("abc@3")");
    // With two stream parameters the body goes to neither; UploadTwo asserts that both are empty.
    EXPECT_EQ(Call("UploadTwo", {.Body = "abc", .ContentType = "application/octet-stream"}), "{}");
}

}  // namespace
}  // namespace corvane::test
