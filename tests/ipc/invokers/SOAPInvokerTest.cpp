/*
 * Sends SOAP envelopes through TCvSOAPInvoker and compares the XML it writes. Call wraps the
 * arguments in a method element and a body, Envelope adds the outer element, and Send runs
 * Initialize and Invoke and returns either the written content or the error text. Tests of the
 * envelope itself go straight to Send, so that they can pass malformed or unusual requests. The
 * session found in the header is kept in the fixture as "user:id".
 */
#include "ipc/uCvSOAPInvoker.h"
#include "platform/common/Encoding.h"
#include "platform/rtl/Text.h"
#include "tests/ipc/invokers/Shop.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using ::testing::HasSubstr;

constexpr std::string_view cSOAP11 = "http://schemas.xmlsoap.org/soap/envelope/";

std::string Envelope(std::string_view content, std::string_view uri = cSOAP11) {
    return Concat("<s:Envelope xmlns:s='", uri, "' xmlns:i='", cXMLSchemaInstanceNamespace, "'>\n", content,
                  "\n</s:Envelope>");
}

class SOAPInvoker : public ::testing::Test {
protected:
    /// The content of the response element, or the error.
    std::string Send(std::string_view method, std::string request) {
        std::string content;
        TCvXMLWriter response(content);
        const std::string error = ErrorOf([&] {
            TCvSOAPInvoker invoker(Shop, "Shop");
            // The request stream is a temporary that ends with this statement, so Initialize must
            // have taken what it needs by the time it returns. The response writer has to live on
            // until Invoke.
            invoker.Initialize(method, TCvStringStream(std::move(request)), response);
            if (const auto* header = dynamic_cast<TCvSessionHeader*>(&invoker.GetMethodHeader()))
                Session = header->UserName + ":" + header->SessionId;
            invoker.Invoke();
        });
        return error.empty() ? content : error;
    }

    // Names the element after module and method, as in Shop_Add, and gives it a default namespace
    // that the arguments inherit. The blanks between the elements check that such text is skipped.
    std::string Call(std::string_view method, std::string_view arguments, std::string_view header = {}) {
        return Send(method, Envelope(Concat(header, "<s:Body> <Shop_", method, " xmlns='urn:shop'> ", arguments,
                                            " </Shop_", method, "> </s:Body>")));
    }

    TShop Shop;
    std::string Session;
};

TEST_F(SOAPInvoker, ChecksTheEnvelope) {
    const std::string body = "<s:Body><add><a>2</a><B>3</B></add></s:Body>";
    // Three namespaces are accepted: SOAP 1.1, the same without its final slash, and SOAP 1.2. The
    // method element is a bare "add" here, so the Shop_ prefix is optional and case does not
    // matter, nor does it for the argument B.
    for (const auto uri : {cSOAP11, cSOAP11.substr(0, cSOAP11.size() - 1), {"http://www.w3.org/2003/05/soap-envelope"}})
        EXPECT_EQ(Send("Add", Envelope(body, uri)), "<AddResult>5</AddResult>");
    // Level takes no arguments, so its request is left alone; this text is not XML and would fail
    // if it were parsed.
    EXPECT_EQ(Send("Level", "not read"), "<LevelResult>3</LevelResult>");

    const std::pair<std::string, const char*> cases[] = {
        {Envelope(body, "urn:other"), "missing and/or incorrect namespace"},
        {Envelope("<Body/>"), "missing and/or incorrect namespace"},
        {Envelope("<s:Body>text</s:Body>"), "missing and/or incorrect namespace"},
        {Envelope("<s:Header/><s:Header/>"),
         "request!\r\nThe \"Body\" element was expected, but the \"Header\" element was found."},
        {Envelope("<s:Body><Sub/></s:Body>"),
         R"(The "Shop_Add" element was expected, but the "Sub" element was found.)"},
        {Envelope("<s:Body><Add><c/></Add></s:Body>"), R"(There is no argument with the name "c"!)"},
        {"<!DOCTYPE x>" + Envelope(body), "DOCTYPE"},
    };
    for (const auto& [request, error] : cases)
        EXPECT_THAT(Send("Add", request), HasSubstr(error));
}

TEST_F(SOAPInvoker, ReadsTheHeaderWithOrWithoutItsElement) {
    const std::string values = "<SessionId>id</SessionId> <UserName>ann</UserName>";
    // A UserName inside a foreign element must not be taken for the session's. It is placed before
    // and after the real values, so that neither a first nor a last match could hide the mistake.
    const std::string foreign = "<Security><UserName>eve</UserName></Security>";
    for (const std::string& header :
         {values, "<TCvAppServerSessionHeader>" + values + "</TCvAppServerSessionHeader>"}) {
        EXPECT_EQ(Call("Add", "<a>1</a>", Concat("<s:Header>", foreign, header, foreign, "</s:Header>")),
                  "<AddResult>1</AddResult>");
        EXPECT_EQ(Session, "ann:id");
    }
    EXPECT_EQ(Call("Tenant", "", "<s:Header><TTenantHeader><Tenant>t</Tenant></TTenantHeader></s:Header>"),
              "<TenantResult>t</TenantResult>");
}

TEST_F(SOAPInvoker, CarriesEachKindOfValue) {
    // A null result writes no element, as Maybe and the second Make show; that Make also shows
    // that a missing bool argument is false. The type attribute counts for the TValue of Kind when
    // it names TOrder, but Inspect keeps its declared TItem and answers TItem1, not TGift1. Make
    // likewise writes by the declared type, so the Note of the TGift does not appear.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"Nothing", "", ""},
        {"DivMod", "<a>7</a><b>2</b><Remainder/>", "<DivModResult>3</DivModResult><Remainder>1</Remainder>"},
        {"Text", "<value> a&lt;<![CDATA[&]]></value>", "<TextResult> a&lt;&amp;</TextResult>"},
        {"Twice", "<text>&lt;</text>", "<text>&lt;&lt;</text>"},
        {"Markup", "<value>&lt;b/></value>", "<MarkupResult><b/></MarkupResult>"},
        {"State", "<value>shipped</value>", "<StateResult>Shipped</StateResult>"},
        {"Date", "<value>2024-05-17T09:30:00</value>", "<DateResult>2024-05-17T09:30:00</DateResult>"},
        {"Maybe", "<value i:nil='true'/>", ""},
        {"Bytes", "<value>UE\n5H</value>", "<BytesResult>UE5H</BytesResult>"},
        {"Sum", "<values> <int>1</int> <int>2</int> </values>", "<SumResult>3</SumResult>"},
        {"Mask", "<states><TState>Cancelled</TState></states>", "<MaskResult>4</MaskResult>"},
        {"Order", "<value><Id>4</Id></value>", "<OrderResult><Id>4</Id><Customer/><State>Open</State></OrderResult>"},
        {"Inspect", "<item i:type='TGift'><Count>1</Count></item>", "<InspectResult>TItem1</InspectResult>"},
        {"Kind", "<value i:type='t:TOrder'><Id>1</Id></value>", "<KindResult>TOrder(TOrder)</KindResult>"},
        {"Kind", "<value i:type='TMemoryStream'>UE5H</value>", "<KindResult>stringUE5H</KindResult>"},
        {"Make", "<really>true</really>", "<MakeResult><Count>0</Count></MakeResult>"},
        {"Make", "", ""},
        {"Adapted", "", "<AdaptedResult><TItem><Count>0</Count></TItem></AdaptedResult>"},
    };
    for (const auto& [method, arguments, reply] : cases)
        EXPECT_EQ(Call(method, arguments), reply);
}

TEST_F(SOAPInvoker, RefusesWhatItCannotCarry) {
    // A set argument needs an element for each state, so plain text is refused for Mask. List and
    // States fail on their results, not on their arguments: Sum does accept an array. Markup fails
    // because its text goes into the reply as XML, and the element in it is not closed.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"State", "<value>7</value>", "No matching enumeration value found."},
        {"Mask", "<states>Open</states>", R"(The value "Open" of type "tkSet" is not supported!)"},
        {"List", "", "DynArray AValuetypes are not supported yet!"},
        {"States", "", R"(The "tkSet" type may not be used as a function AValue type of a WebMethod!)"},
        {"Opaque", "", "Only ICvSerializable interfaces can be used as function AValues for WebMethods!"},
        {"Markup", "<value>&lt;b></value>", "ECvXMLParseError"},
    };
    for (const auto& [method, arguments, error] : cases)
        EXPECT_THAT(Call(method, arguments), HasSubstr(error));
}

}  // namespace
}  // namespace corvane::test
