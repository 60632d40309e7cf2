/*
 * Covers the path from XML text to a tree and back: the event parser that calls a TCvXMLHandler,
 * the DOM with its element handles, path selection, and the conversion of single values. Parser
 * tests look at the text handed to TRecorder or at the error message. DOM tests build or parse a
 * document, change it through handles and compare the written XML. The parser is reused between
 * documents, so several tests parse again after a failure or an unusual input to see that nothing
 * has leaked over.
 */
#include "platform/xml/DOM.h"

#include "platform/common/Encoding.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"
#include "platform/xml/Values.h"
#include "platform/xml/internal/ParserReuse.h"
#include "tests/support/Support.h"

namespace corvane {
namespace {

using test::ErrorOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using namespace std::literals;

struct TRecorder : TCvXMLHandler {
    void StartElement(std::string_view, std::span<const TCvXMLAttribute>) override {}
    // Each call adds an entry of its own, so the tests can see whether the parser split a run of
    // text.
    void Characters(std::string_view text) override { Texts.emplace_back(text); }
    void EndElement(std::string_view) override {}

    std::vector<std::string> Texts;
};

TEST(XMLParser, ReportsTextWholeAndNoSpaceBetweenElements) {
    TRecorder recorder;
    // Entity, CDATA section, comment and character reference must not split the text of "a". The
    // space in "b" is reported because that element holds nothing else, while the line breaks
    // around the elements are dropped.
    CvParseXML("<r>\n <a>x &amp; y\n<![CDATA[<z>]]><!-- c -->&#233;</a>\n <b> </b>\n</r>", recorder);
    EXPECT_THAT(recorder.Texts, ElementsAre("x & y\n<z>é", " "));
}

TEST(XMLParser, RefusesBadInputAndWorksAfterwards) {
    std::string deep;
    for (int i = 0; i < 100'000; ++i)
        deep += "<a>";
    const std::pair<std::string, std::string> cases[] = {
        {"<a>\n<b></a>", "line 2, column 6: mismatched tag"},
        {"", "no element found"},
        {"<a/><b/>", "junk after document element"},
        {"<a>\xff</a>", "not well-formed"},
        {"<a>&x;</a>", "undefined entity"},
        {R"(<!DOCTYPE a [<!ENTITY x SYSTEM "file:///etc/passwd">]><a>&x;</a>)", "DOCTYPE is not allowed"},
        {deep, "nested too deeply"},
    };
    for (const auto& [xml, problem] : cases) {
        const std::string error = ErrorOf([&] { TCvDOMDocument document(xml); });
        EXPECT_THAT(error, StartsWith("ECvXMLParseError"));
        EXPECT_THAT(error, HasSubstr(problem));
        // A refused document must not spoil the next one, whose parser may be a reused one.
        EXPECT_EQ(TCvDOMDocument("<a>ok</a>").GetDocumentElement().GetText(), "ok");
    }
}

// A parser that is kept walks on each reset all the names that it has met, so only one that met few may stay.
TEST(XMLParser, KeepsItsParserOnlyAfterASmallDocument) {
    std::string manyNames = "<r>";
    for (int i = 0; i < 1000; ++i)
        manyNames += Concat("<e", std::to_string(i), "/>");
    manyNames += "</r>";
    // The third document has few names but much text, and the last one fails; neither may leave
    // its parser behind.
    const std::pair<std::string, bool> documents[] = {
        {"<a x='1'><b/></a>", true},
        {manyNames, false},
        {Concat("<a>", std::string(70'000, 'x'), "</a>"), false},
        {"<a><b></a>", false},
    };
    TRecorder recorder;
    // Counts the parsers made during one call. Parse errors are swallowed because only the count
    // matters.
    const auto parsersMadeFor = [&](std::string_view xml) {
        const std::uint64_t before = detail::XMLParsersMade();
        try {
            CvParseXML(xml, recorder);
        } catch (const ECvXMLParseError&) {
        }
        return detail::XMLParsersMade() - before;
    };
    for (const auto& [xml, isKept] : documents) {
        // Makes sure that a parser is at hand, so the document under test needs no new one. The
        // parse after it then tells whether that parser was kept.
        parsersMadeFor("<warm/>");
        EXPECT_EQ(parsersMadeFor(xml), 0u) << xml.substr(0, 20);
        EXPECT_EQ(parsersMadeFor("<next/>"), isKept ? 0u : 1u) << xml.substr(0, 20);
    }
}

TEST(XMLParser, FollowsTheDeclaredEncodingUnlessTheStreamHasOne) {
    TRecorder recorder;
    CvParseXML("<?xml version='1.0' encoding='windows-1252'?><a>\x80</a>", recorder);
    // The stream was given its own code page, which wins over the declared utf-16. The parse after
    // it repeats the first one to show that this override does not stick to a reused parser.
    CvParseXML(TCvStringStream("<?xml version='1.0' encoding='utf-16'?><a>\xe9</a>", CP_ISO_8859_1), recorder);
    CvParseXML("<?xml version='1.0' encoding='windows-1252'?><a>\x80</a>", recorder);
    EXPECT_THAT(recorder.Texts, ElementsAre("€", "é", "€"));
}

TEST(DOM, BuildsADocument) {
    TCvDOMDocument document;
    document.AddDeclaration();
    const TCvDOMElement root = document.CreateRoot("s:Envelope", "urn:s");
    // The second SetAttribute replaces the first value, so "id" is written once, as 2.
    root.AddElement("s:Body", "urn:s").AddElement("Call", "urn:c").SetAttribute("id", "1").SetAttribute("id", "2");
    // Child creates the missing Token here, while the next line finds the same element again.
    // Header takes its namespace from the prefix already declared on the root.
    root.InsertElement(0, "s:Header").Child("Token").SetText("a<b");
    EXPECT_EQ(root.GetChild(0).Child("Token").GetText(), "a<b");
    EXPECT_EQ(root.FindChildNS("urn:s", "Body").GetChild(0).GetNamespaceURI(), "urn:c");
    EXPECT_FALSE(root.GetParent());
    EXPECT_EQ(document.GetXML(),
              R"(<?xml version="1.0" encoding="utf-8"?><s:Envelope xmlns:s="urn:s"><s:Header><Token>a&lt;b</Token>)"
              R"(</s:Header><s:Body><Call xmlns="urn:c" id="2"/></s:Body></s:Envelope>)");

    EXPECT_THROW(root.AddElement("a><b"), ECvDomError);
    EXPECT_THROW(root.SetAttribute("", "x"), ECvDomError);
    // The root has two children, Header and Body, so index 2 is one past the end.
    EXPECT_THROW(root.GetChild(2), ECvDomNotFound);
    EXPECT_THROW(root.FindChild("none").GetText(), ECvDomError);
}

TEST(DOM, IndentsOnlyWhereThereIsNoText) {
    const test::TTempDir folder;
    // "b" mixes text with an element, so it stays on one line: added white space would become part
    // of its content.
    TCvDOMDocument("<a><b>x<i>y</i></b><c/></a>").SaveToFile(folder.Path("a.xml"));
    EXPECT_EQ(ReadFile(folder.Path("a.xml")), "<a>\n  <b>x<i>y</i></b>\n  <c/>\n</a>\n");
}

TEST(DOM, WritesAnyTextAsWellFormedXML) {
    // The suffix keeps the zero byte inside the string. Seven units cannot be written: two control
    // characters, four stray bytes and U+FFFF; each comes back as U+FFFD.
    const auto text = "<&>\"'\r\n\t]]> é \x01\0\xff\xed\xa0\x80\uFFFF."s;
    const std::string expected = "<&>\"'\r\n\t]]> é \uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD.";
    TCvDOMDocument document;
    document.CreateRoot("a").SetAttribute("b", text).SetText(text);
    const std::string escaped = Concat("<a b='", CvStrToXML(text), "'>", CvStrToXML(text), "</a>");
    // Both the writer and CvStrToXML must write line breaks and tabs as references where needed,
    // since an XML parser normalises raw ones in attributes.
    for (const std::string& xml : {document.GetXML(), escaped}) {
        const TCvDOMElement read = TCvDOMDocument(xml).GetDocumentElement();
        EXPECT_EQ(read.GetText(), expected);
        EXPECT_EQ(read.GetAttribute("b"), expected);
    }
}

TEST(DOM, ReplacesContentAllOrNotAtAllAndKeepsHandlesValid) {
    // The document is a temporary, so the handle has to keep the tree alive by itself.
    const TCvDOMElement root = TCvDOMDocument("<r xmlns:p='urn:p'><old>1</old></r>").GetDocumentElement();
    const TCvDOMElement old = root.GetChild(0);
    EXPECT_THROW(root.SetInnerXML("<a/><b>"), ECvXMLParseError);
    // This would balance if it were simply pasted between the tags of a wrapping element "x", so
    // it must be refused as well.
    EXPECT_THROW(root.SetInnerXML("</x><x>"), ECvXMLParseError);
    EXPECT_EQ(root.GetInnerXML(), "<old>1</old>");

    // A declaration is accepted, and the prefix p is resolved from the root although the fragment
    // does not declare it.
    root.SetInnerXML("<?xml version='1.0'?>t<p:a/>");
    root.AppendXML("  <b/>\r\n");
    EXPECT_EQ(root.GetInnerXML(), "t<p:a/><b/>");
    EXPECT_EQ(root.GetChild(0).GetNamespaceURI(), "urn:p");
    // The removed element keeps its content for whoever still holds a handle, but has no parent
    // any more.
    EXPECT_EQ(old.GetText(), "1");
    EXPECT_FALSE(old.GetParent());

    root.SetValue(std::vector{1, 2});
    EXPECT_THAT(root.GetValue(TypeOf<std::vector<int>>()).As<std::vector<int>>(), ElementsAre(1, 2));
    root.SetValue(true);
    EXPECT_TRUE(root.GetValue(TypeOf<bool>()).As<bool>());
    EXPECT_THROW(root.GetValue(TypeOf<int>()), EInvalidCast);
}

TEST(DOM, SelectsByPath) {
    const TCvDOMElement root = TCvDOMDocument(R"(<w:defs xmlns:w="urn:w"><w:types>
        <type name="a/b" code="4">1</type><type name="B"><flags><out>true</out></flags></type>
        </w:types><type>3</type></w:defs>)")
                                   .GetDocumentElement();
    const auto select = [&](std::string_view path, TCvDOMSelectOptions options = {}) {
        std::string texts;
        for (const TCvDOMElement& element : root.SelectElements(path, options))
            texts += element.GetText() + ";";
        return texts;
    };
    EXPECT_EQ(select("w:types/type"), "1;true;");
    EXPECT_EQ(select("types/type"), "");
    EXPECT_EQ(select("/DEFS/Types/x:TYPE[@Name='B']", cLooseNames), "true;");
    // Loose matching ignores case and prefix in names, not in values: 'b' does not match "B".
    EXPECT_EQ(select("*/type[@name='b']", cLooseNames), "");
    // The slash inside the quotes does not end a step, and both conditions must hold.
    EXPECT_EQ(select("*/type[@name = \"a/b\"][@code=4]"), "1;");
    EXPECT_EQ(select("//type"), "1;true;3;");
    EXPECT_EQ(select("//type[flags/out='true']"), "true;");
    EXPECT_EQ(select(".//type[.='3']"), "3;");
    // Both named elements have the same parent, which is returned once, hence one semicolon.
    EXPECT_EQ(select("//type[@name]/.."), "1true;");
    EXPECT_FALSE(root.SelectSingleElement("none"));
    EXPECT_THROW(root.SelectSingleElement("none", {dsoRequired}), ECvDomNotFound);
    for (const char* path : {"", "a/", "a[", "a[@b='c]", "a]"})
        EXPECT_THAT(ErrorOf([&] { select(path); }), StartsWith("ECvDomError: The path")) << path;
}

TEST(XMLValues, ConvertExactlyOrNotAtAll) {
    for (const double value : {0.1, 1.0 / 3, -1e300, 5e-324, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(CvXMLToDouble(CvDoubleToXML(value)), value);
    EXPECT_EQ(CvDoubleToXML(-std::numeric_limits<double>::infinity()), "-INF");
    EXPECT_EQ(CvXMLToInt(" 42\n"), 42);
    EXPECT_THROW(CvXMLToInt("2147483648"), EConvertError);
    EXPECT_THROW(CvXMLToBool("yes"), EConvertError);

    // In a TZ string a positive offset lies west of UTC, so local time is UTC minus 3:30 and noon
    // is 15:30 in UTC.
    setenv("TZ", "XXX3:30", 1);
    tzset();
    const TDateTime noon = EncodeDateTime({2024, 5, 17, 12});
    EXPECT_EQ(CvDateTimeToXML(noon), "2024-05-17T12:00:00");
    EXPECT_EQ(CvDateTimeToXML(noon, tzUTC), "2024-05-17T15:30:00Z");
    EXPECT_EQ(CvDateTimeToXML(noon, tzOffset), "2024-05-17T12:00:00-03:30");
}

}  // namespace
}  // namespace corvane
