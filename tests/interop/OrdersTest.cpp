// The orders example as a process of its own, driven by other people's clients.

#include <csignal>

#include "platform/common/Crypto.h"
#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using testing::AllOf;
using testing::HasSubstr;
using testing::Not;

using TArguments = std::vector<std::string>;

class OrdersExample : public testing::Test {
protected:
    // Calls may start only once the server has announced its address; before that, a connection
    // could be refused.
    void SetUp() override { ASSERT_TRUE(Server.WaitForOutput("Listening on " + Url)) << Server.Output(); }

    /// A sanitizer's report would change the exit code.
    void TearDown() override {
        // The signal must lead to an orderly end with exit code 0. The output is examined after
        // Wait, so it includes what was logged while stopping; even at debug level it must not
        // show the password.
        Server.Signal(SIGTERM);
        EXPECT_EQ(Server.Wait(), 0) << Server.Output();
        EXPECT_THAT(Server.Output(), Not(HasSubstr("open-sesame")));
    }

    /// The body, a space and the status.
    std::string Curl(std::string_view path, TArguments arguments = {}) const {
        // The fixed options go in front, so a test adds only what differs. The write-out format
        // appends a space and the status, which makes a reply such as "42 200"; --globoff has curl
        // take brackets and braces in a URL literally.
        arguments.insert(arguments.begin(), {"curl", "--silent", "--show-error", "--globoff", "--write-out",
                                             " %{http_code}", Concat(Url, path)});
        return RunProcess(arguments).Output;
    }

    // The client finds the address, the user and the password as its last three arguments, and
    // reports failure through its exit code.
    void RunClient(TArguments command) const {
        command.insert(command.end(), {Url, "ann", "open-sesame"});
        const TRunResult result = RunProcess(command);
        EXPECT_EQ(result.ExitCode, 0) << result.Output;
    }

    // Members are initialised in the order of their declaration. Folder and Url must stay above
    // Server, whose command line is built from both.
    const TTempDir Folder;
    const std::string Url = Concat("http://127.0.0.1:", std::to_string(FreePort()), "/localserver/");
    // The users file holds the MD5 of user, realm and password joined by colons, as HTTP digest
    // authentication uses it, so the password itself is not in the file.
    TProcess Server{{ProgramPath("orders-server"), "--bind", Url, "--log-level", "debug", "--users",
                     Folder.Write("users", "ann:clerk:" + MD5Hash("ann:Corvane:open-sesame") + "\n")}};
};

TEST_F(OrdersExample, CurlCallsOneMethodInEveryWay) {
    // The same sum is asked for through the query, path segments, a JSON body and a form body, and
    // must come out as 42 each time.
    EXPECT_EQ(Curl("json/Calc/Add?a=20&b=22"), "42 200");
    EXPECT_EQ(Curl("json/Calc/Add/20/22"), "42 200");
    EXPECT_EQ(Curl("json/Calc/Add", {"--json", R"({"a":20,"b":22})"}), "42 200");
    EXPECT_EQ(Curl("json/Calc/Add", {"-d", "a=20&b=22"}), "42 200");
    EXPECT_THAT(Curl("json/Calc/Add",
                     {"-H", "Content-Type: text/xml", "-H", "Accept: text/xml", "-d", "<Add><a>20</a><b>22</b></Add>"}),
                HasSubstr(">42</Add> 200"));
    EXPECT_EQ(Curl("jsonp/Calc/Add?a=20&b=22&callback=f"), R"(f({"success": true, "value": 42}); 200)");
    // A call with two results answers with an object instead of a bare number: 17 is 3 times 5
    // with 2 left over.
    EXPECT_EQ(Curl("json/Calc/DivMod?a=17&b=5"), R"({"divModResult":3,"remainder":2} 200)");
}

TEST_F(OrdersExample, CurlUsesTheRESTVerbs) {
    const auto asAnn = [&](std::string_view path, const char* verb, const char* fields) {
        return Curl(path, {"--digest", "-u", "ann:open-sesame", "-X", verb, "-d", fields});
    };
    // Stops inside the status string, so each step adds the status that it expects and the closing
    // brackets. The steps build on each other: the order created first is number 1 on a fresh
    // server, and the later calls change, list and delete it.
    const std::string order = R"({"className":"TOrder","id":1,"customer":"Ada","total":12.5,"status":")";
    // Without credentials the change is refused, while the reads further down need none.
    EXPECT_THAT(Curl("rest/Orders/Order", {"-X", "PUT", "-d", "customer=Ada&total=12.5"}), testing::EndsWith(" 401"));
    EXPECT_EQ(asAnn("rest/Orders/Order", "PUT", "customer=Ada&total=12.5"), order + "Open\"} 200");
    EXPECT_EQ(asAnn("rest/Orders/Order/1", "POST", "status=Shipped"), "{} 200");
    EXPECT_EQ(Curl("rest/Orders/Order/1"), order + "Shipped\"} 200");
    EXPECT_EQ(asAnn("rest/Orders/Order/1", "PATCH", "status=Cancelled"), "{} 200");
    EXPECT_EQ(Curl("rest/Orders/Orders"), "[" + order + "Cancelled\"}] 200");
    EXPECT_EQ(asAnn("rest/Orders/Order/1", "DELETE", ""), "{} 200");
    EXPECT_THAT(Curl("rest/Orders/Order/1"), testing::EndsWith(" 404"));
}

TEST_F(OrdersExample, BadInputGetsAnErrorBodyAndTheNextCallWorks) {
    // The leading @ has curl read the body from the file. The 100,000 open brackets must end in an
    // error reply and not in a stack overflow.
    const std::string deepJSON = "@" + Folder.Write("deep.json", "{\"a\":" + std::string(100'000, '['));
    const TArguments xml{"-H", "Content-Type: text/xml", "-H", "Accept: text/xml", "-d"};
    const TArguments soap{"-H", "Content-Type: text/xml", "-H", "SOAPAction: Calc/Add", "-d"};
    // Takes the list by value, so the shared one stays as it is for the next case. Both lists end
    // in -d, which still needs the body that is added here.
    const auto with = [](TArguments arguments, std::string last) {
        arguments.push_back(std::move(last));
        return arguments;
    };
    const std::string json = R"({"className":")";
    std::string opening, closing;
    // 10,000 levels make 70,000 characters of tags. Each is closed again, so the document is
    // well-formed and its fault is not one of syntax.
    for (int depth = 0; depth < 10'000; ++depth) {
        opening += "<a>";
        closing += "</a>";
    }
    const std::string deepXML = Concat("<s:Envelope xmlns:s='http://schemas.xmlsoap.org/soap/envelope/'><s:Body><Add>",
                                       opening, closing, "</Add></s:Body></s:Envelope>");
    // The numbers sit on the edge of 32 bits: 2147483647 + 1 and -2147483648 / -1 both give
    // 2147483648, which does not fit. A SOAP fault is expected with status 200, the other errors
    // with 500.
    const std::tuple<std::string_view, TArguments, std::string, std::string_view> cases[] = {
        {"json/Calc/Add", {"--json", R"({"a":20,)"}, json, " 500"},
        {"json/Calc/Add", {"--json", deepJSON}, json, " 500"},
        {"json/Calc/Add", {"-H", "Content-Type: text/xml", "-d", "<Add><a>1</b>"}, json, " 500"},
        {"json/Calc/Add?a=twenty&b=1", {}, json, " 500"},
        {"json/Calc/Add?a=2147483647&b=1", {}, json, " 500"},
        {"json/Calc/DivMod?a=-2147483648&b=-1", {}, json, " 500"},
        {"json/Calc/Divide?a=1&b=0", {}, json, " 500"},
        {"json/Calc/Subtract", {}, json, " 500"},
        {"json/AppServer/WebServerRootDir", {}, json, " 500"},
        {"jsonp/Calc/Add?a=twenty&b=1&success=show", {}, "showError(" + json, " 500"},
        {"json/Calc/Add", with(xml, "<Add><a>1</b>"), "<Error><ClassName>", " 500"},
        {"json/Calc/Add", with(xml, "<Add><a>twenty</a></Add>"), "<Error><ClassName>", " 500"},
        {"soap/Calc", with(soap, "<s:Envelope"), "<soap:Fault><faultcode>", " 200"},
        {"soap/Calc", with(soap, deepXML), "<soap:Fault><faultcode>", " 200"},
    };
    for (const auto& [path, arguments, body, status] : cases) {
        EXPECT_THAT(Curl(path, arguments), AllOf(HasSubstr(body), testing::EndsWith(status))) << path;
        // A good call after each bad one shows that the process still runs and answers correctly.
        EXPECT_EQ(Curl("json/Calc/Add/1/2"), "3 200");
    }
}

TEST_F(OrdersExample, DescribesItself) {
    EXPECT_THAT(Curl("json/Docs/Swagger/Orders"), HasSubstr(Url + "json/Orders"));
    EXPECT_THAT(Curl("json/Docs/Description?module=Calc"), HasSubstr(R"(<method name="DivMod">)"));
    EXPECT_THAT(Curl("json/Docs/Script/Nobody"), testing::EndsWith(" 404"));
}

TEST_F(OrdersExample, ZeepCallsItThroughItsWSDL) {
    RunClient({"/usr/bin/python3", SourcePath("tests/interop/soap_client.py")});
}

TEST_F(OrdersExample, ChromiumSeesAnotherTabsChanges) {
    RunClient({"node", SourcePath("tests/interop/two_tabs.mjs")});
}

TEST_F(OrdersExample, RefusesToStartWithOneClearLine) {
    // The first command asks for the address that the fixture's server already holds. The others
    // fail on their arguments: a missing value, an unknown option, a bad level, a malformed users
    // file and a folder that does not exist.
    for (TArguments command : {TArguments{"--bind", Url},
                               {"--bind"},
                               {"--colour"},
                               {"--log-level", "loud"},
                               {"--users", Folder.Write("bad", "ann")},
                               {"--web-root", Folder.Path("none")}}) {
        command.insert(command.begin(), ProgramPath("orders-server"));
        const TRunResult result = RunProcess(command);
        EXPECT_EQ(result.ExitCode, 1);
        // MatchesRegex has to match the whole output, so a second line or a missing line end fails
        // the test.
        EXPECT_THAT(result.Output, testing::MatchesRegex("orders-server: [^\n]+\n"));
    }
}

TEST(OrdersExampleAlone, TheCommandsThatItPrintsWork) {
    const std::string url = Concat("http://127.0.0.1:", std::to_string(FreePort()), "/shop/api/");
    TProcess server({ProgramPath("orders-server"), "--bind", url});
    // The welcome text is read only once this part of it has arrived, or commands printed before
    // it could be missed.
    ASSERT_TRUE(server.WaitForOutput("?wsdl'\n")) << server.Output();
    const std::string welcome = server.Output();
    for (const std::string_view line : CvTokenize(welcome, '\n'))
        if (CvTrim(line).starts_with("curl")) {
            // With --fail, curl turns an HTTP error status into a nonzero exit code; without it a
            // 404 would pass.
            EXPECT_EQ(RunProcess({"sh", "-c", Concat(line, " --fail")}).ExitCode, 0) << line;
        }
    server.Signal(SIGINT);
    EXPECT_EQ(server.Wait(), 0);
}

}  // namespace
}  // namespace corvane::test
