#include "ipc/uCvAppServer/internal/Route.h"
#include "platform/common/Crypto.h"
#include "platform/rtl/Text.h"
#include "platform/xml/DOM.h"
#include "tests/ipc/server/Fixture.h"

namespace corvane::test {
namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

constexpr const char* cJSON = "application/json; charset=utf-8";

TEST(QueryParams, TypesEachValue) {
    const TCvAppServerQueryParams params(
        "a=1&b=2.5&c=true&d=tomato&e=&f&g=-5&h=007&i=1.2.3&j=1234567890123456789012345&k=false&l=foo&m=%5B1"
        "&session%48eader=%7B%22sessionId%22%3A%22abc%22%7D");
    EXPECT_EQ(params.SelectNode("$")->ToJSON(),
              R"({"a":1,"b":2.5,"c":true,"d":"tomato","e":null,"f":null,"g":"-5","h":7,"i":"1.2.3",)"
              R"("j":"1234567890123456789012345","k":false,"l":"foo","m":"[1","sessionHeader":{"sessionId":"abc"}})");
    EXPECT_EQ(params.SelectNode("$.sessionHeader.sessionId")->AsString(), "abc");
    EXPECT_TRUE(params.FindMember("sessionHeader"));
    EXPECT_EQ(params.ValueOfField("z"), "");
    EXPECT_EQ(ErrorOf([&] { params.ValueOfField("z", true); }),
              "ECvHTTPException: There is no value for the parameter with the name z!");
    EXPECT_EQ(ErrorOf([] { TCvAppServerQueryParams("a=1&=5"); }), "Exception: Invalid QueryString (missing keyname)!");
}

TEST(Route, SplitsThePathOnceForEveryEndpoint) {
    struct TCase {
        std::string_view Path, Protocol, Module, Method, Arguments, ServiceModule;
    };
    const TCase cases[] = {
        {"/app/json/Orders/Get/17/x", "json", "Orders", "Get", "17/x", "Orders"},
        {"/app/json/GetVersion", "json", "", "GetVersion", "", "GetVersion"},
        {"/app/soap/Orders.asmx", "soap", "", "Orders.asmx", "", "Orders"},
        {"/app/soap/Orders.xsd", "soap", "", "Orders.xsd", "", "Orders"},
        {"/app/soap/Orders/Cancel", "soap", "Orders", "Cancel", "", "Orders"},
        {"/app/soap/Orders.v2/x", "soap", "Orders.v2", "x", "", "Orders"},
    };
    for (const TCase& expected : cases) {
        const TRoute route(expected.Path, "/app/");
        EXPECT_EQ(route.Protocol, expected.Protocol) << expected.Path;
        EXPECT_EQ(route.Module, expected.Module) << expected.Path;
        EXPECT_EQ(route.Method, expected.Method) << expected.Path;
        EXPECT_EQ(route.Arguments, expected.Arguments) << expected.Path;
        EXPECT_EQ(route.ServiceModule(), expected.ServiceModule) << expected.Path;
    }
}

TEST_F(AppServer, RoutesByTheFirstSegment) {
    const struct {
        const char* Verb;
        const char* Target;
        int Status;
        const char* Body;
    } cases[] = {
        {"GET", "json/shop/Add?a=1&b=2", 200, "3"},
        {"GET", "json/Shop/Add/4/5", 200, "9"},
        {"GET", "ajax/Shop/Nothing", 200, "{}"},
        {"GET", "json/GetLoadedModules", 200, R"(["Shop","AppServer","SessionManager"])"},
        {"GET", "json/*/GetLoadedModules", 200, "SessionManager"},
        {"GET", "rest/LoadedModules", 200, "SessionManager"},
        {"GET", "jsonp/Shop/Add?a=1&b=2&callback=foo.$b", 200, R"(foo.$b({"success": true, "value": 3});)"},
        {"GET", "jsonx/Shop/Nothing?success=cb&callback=no", 200, R"(cb({"success": true, "value": {}});)"},
        {"GET", "x/crossdomain.xml", 200, "<cross-domain-policy>"},
        {"GET", "x/ClientAccessPolicy.xml", 200, "<access-policy>"},
        {"GET", "sx/y", 200, ""},
        {"GET", "json/Other/Add", 404, R"(module \"Other\" does not exist)"},
        {"GET", "JSON/Shop/Add", 400, "protocol &quot;JSON&quot; is not valid!"},
        {"GET", "/App/json/Shop/Add", 400, "due to bad syntax!"},
        {"GET", "favicon.ico", 400, "does not contain a valid protocol!"},
        {"GET", "rest/", 400, "The module and/or methodname are missing!"},
        {"COPY", "rest/Shop/Item/1", 405, "do not support the specified HTTP VERB!"},
        {"POST", "jsonp/Shop/Add?success=cb", 400, "Only HTTP GET is supported"},
        {"GET", "jsonp/Shop/Add", 500, "onError({\"className\":\"ECvHTTPInvalidArgument\""},
        {"GET", "soap/Shop", 405, "via a HTTP POST command!!"},
        {"POST", "soap/Shop", 400, "The contenttype of a SOAP call"},
        {"GET", "soap/Shop.asmx?wsdlx", 404, ""},
        {"GET", "html/missing.txt", 404, ""},
    };
    for (const auto& [verb, target, status, body] : cases) {
        const TReply reply = Send(verb, target);
        EXPECT_EQ(reply.Status, status) << target;
        EXPECT_THAT(reply.Body, HasSubstr(body)) << target;
        EXPECT_EQ(reply.Header("Cache-Control"), "no-cache, no-store") << target;
    }
}

TEST_F(AppServer, ReadsNamesBelowTheRootWhateverThatIsCalled) {
    Root = "/jsonapi/rest/soap/";
    EXPECT_EQ(Get("json/Shop/Add/1/2").Body, "3");
    EXPECT_EQ(Get("rest/Shop/Item/1").Body, "\"get\"");
    EXPECT_THAT(CallSOAP("Add", "<Add><a>1</a><b>2</b></Add>").Body, HasSubstr("<AddResult>3</AddResult>"));
}

TEST_F(AppServer, AnswersPreflightsAndLetsTheApplicationGoFirst) {
    Server.OnPrepareResponse = [](auto&, TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
        if (request.UrlData.QueryString == "refuse")
            response.StatusCode = 404;
    };
    const TReply preflight = Send("OPTIONS", "anything", {"Origin: https://shop.example"});
    EXPECT_EQ(preflight.Status, 200);
    EXPECT_EQ(preflight.Header("Access-Control-Allow-Origin"), "https://shop.example");
    EXPECT_EQ(preflight.Header("Access-Control-Allow-Methods"), "POST, GET, PUT, DELETE, PATCH, OPTIONS, HEAD");

    const TReply refused = Get("json/Shop/Nothing?refuse");
    EXPECT_EQ(refused.Status, 404);
    EXPECT_EQ(refused.Body, "");
    EXPECT_EQ(refused.Header("Access-Control-Allow-Origin"), "*");
}

TEST_F(AppServer, MapsRESTVerbsAndTheirOverrides) {
    const std::tuple<const char*, THeaders, const char*> cases[] = {
        {"PUT", {}, "create"},
        {"POST", {}, "update"},
        {"PATCH", {}, "patch"},
        {"DELETE", {}, "delete"},
        {"POST", {"X-HTTP-Method: DELETE"}, "delete"},
        {"POST", {"X-HTTP-Method-Override: PATCH"}, "patch"},
        {"POST", {"X-HTTP-Method: delete", "X-METHOD-OVERRIDE: PUT"}, "update"},
    };
    for (const auto& [verb, headers, result] : cases)
        EXPECT_EQ(Send(verb, "rest/Shop/item/12", headers).Body, Concat("\"", result, "\""));
}

TEST_F(AppServer, WritesErrorsInTheFormatOfTheReply) {
    const std::string json = R"({"className":"ECvAppServerHTTPException","errorCode":"E\"17","errorMessage":"Out of )";
    for (const char* accept : {"Accept: */*", "Accept: text/plain, */*", "Accept: text/html", "X: none"}) {
        const TReply reply = Get("json/Shop/Fail/coded", {accept});
        EXPECT_THAT(reply.Head, StartsWith("HTTP/1.1 409 Out+of+%3Cstock%3E"));
        EXPECT_EQ(reply.Header("Content-Type"), cJSON) << accept;
        EXPECT_THAT(reply.Body, StartsWith(json));
    }
    const TReply xml = Get("rest/Shop/Fail/plain", {"Accept: text/xml"});
    EXPECT_THAT(xml.Head, StartsWith("HTTP/1.1 500 Internal+Server+Error+(EInvalidCast)"));
    EXPECT_EQ(TCvDOMDocument(xml.Body).GetDocumentElement().GetText(), "EInvalidCast500a \"<b>\" & c");
    EXPECT_EQ(Get("json/Shop/Fail/plain", {"Accept: text/csv"}).Body, "a \"<b>\" & c");
    EXPECT_THAT(Get("x/y").Body, StartsWith("<html><body><h2>Error: HTTPException</h2>"));
    EXPECT_THAT(Get("jsonp/Shop/Fail/coded?success=cb").Body, StartsWith("cbError(" + json));
    EXPECT_THAT(Get("jsonp/Shop/Fail/coded?success=cb&error=e").Body, StartsWith("e(" + json));

    const auto faultOf = [](const TReply& reply) {
        return TCvDOMDocument(reply.Body).GetDocumentElement().SelectSingleElement("soap:Body/soap:Fault").GetText();
    };
    const TReply fault = CallSOAP("Fail", "<Fail/>");
    EXPECT_EQ(fault.Status, 200);
    EXPECT_EQ(faultOf(fault), "EInvalidCasta \"<b>\" & c");
    const TReply refusal = CallSOAP("Fail", "<Fail><how>coded</how></Fail>");
    EXPECT_EQ(refusal.Status, 409);
    EXPECT_EQ(faultOf(refusal), "soap:ServerOut of <stock>Shop.asmxECvAppServerHTTPExceptionOut of <stock>");

    // What derives from no exception class is answered as any other fault, not by closing the connection.
    const TReply number = Get("json/Shop/Fail/number");
    EXPECT_THAT(number.Head, StartsWith("HTTP/1.1 500 Internal+Server+Error+(ENonStandardException)"));
    EXPECT_THAT(number.Body, HasSubstr("A value of type int was thrown"));
    EXPECT_THAT(Get("rest/Shop/Fail/number").Head,
                StartsWith("HTTP/1.1 500 Internal+Server+Error+(ENonStandardException)"));
    EXPECT_THAT(Get("jsonp/Shop/Fail/number?success=cb").Body, HasSubstr("A value of type int was thrown"));
    EXPECT_EQ(faultOf(CallSOAP("Fail", "<Fail><how>number</how></Fail>")),
              "ENonStandardExceptionA value of type int was thrown, which is no exception");
}

TEST_F(AppServer, SurvivesBadInputOnOneConnection) {
    const std::string deep(100'000, '[');
    std::string deepXML;
    for (int i = 0; i < 10'000; ++i)
        deepXML += "<text>";
    const THeaders json{"Content-Type: application/json"};
    const THeaders xml{"Content-Type: text/xml", "Accept: text/xml"};
    const THeaders soap{"Content-Type: text/xml", "SOAPAction: Shop/Echo"};
    const struct {
        const char* Target;
        THeaders Headers;
        std::string Body;
        const char* Error;
    } cases[] = {
        {"json/Shop/Add", json, R"({"a": 1, "b)", R"({"className":)"},
        {"json/Shop/Add", json, R"({"a": "one"})", R"({"className":)"},
        {"json/Shop/Echo", json, R"({"text":)" + deep, R"({"className":)"},
        {"json/Shop/Unknown", json, "{}", R"({"className":)"},
        {"rest/Shop/Item/x", {}, "", R"({"className":)"},
        {"json/Shop/Add", xml, "<Add><a>1</b>", "<Error><ClassName>"},
        {"json/Shop/Echo", xml, deepXML, "<Error><ClassName>"},
        {"soap/Shop", soap, "<s:Envelope", "<soap:Fault>"},
        {"soap/Shop", soap, SOAPRequest("<Echo>" + deepXML), "<soap:Fault>"},
        {"soap/Shop", {"Content-Type: text/xml", "SOAPAction: <Un known>"}, SOAPRequest(""), "<soap:Fault>"},
        {"soap/Shop", {"Content-Type: text/xml"}, SOAPRequest(""), "No SOAPAction provided"},
    };
    TRawConnection connection = Connect();
    for (const auto& [target, headers, body, error] : cases) {
        connection.Send(RequestText("POST", target, headers, body));
        EXPECT_THAT(ReadReply(connection).Body, HasSubstr(error)) << body.substr(0, 80);
        connection.Send(RequestText("GET", "json/Shop/Add/1/2"));
        EXPECT_EQ(ReadReply(connection).Body, "3");
    }
}

TEST_F(AppServer, NeverEchoesACallbackThatIsNoName) {
    for (const char* query :
         {"success=alert(1)", "callback=alert%3B", "success=cb&error=alert//", "success=a..alert"}) {
        const TReply reply = Get(Concat("jsonp/Shop/Nothing?", query));
        EXPECT_EQ(reply.Status, 400) << query;
        EXPECT_THAT(reply.Head + reply.Body, Not(HasSubstr("alert")));
    }
}

TEST_F(AppServer, CallsSOAPByEitherKindOfAction) {
    const TReply reply = Send("POST", "soap/AppServer", {R"(Content-Type: application/soap+xml; action="Shop/Echo")"},
                              SOAPRequest("<Shop_Echo><text>a&lt;&amp;</text></Shop_Echo>"));
    EXPECT_THAT(reply.Header("Content-Type"), StartsWith("text/xml"));
    EXPECT_THAT(reply.Body, HasSubstr(R"(<soap:Body><Shop_EchoResponse xmlns="http://tempuri.org/">)"
                                      "<EchoResult>a&lt;&amp;</EchoResult></Shop_EchoResponse></soap:Body>"));
}

TEST_F(AppServer, DescribesModulesToUsersOnly) {
    const TResourceRegistration schema("ShopWSDL", "<schema/>");
    EXPECT_EQ(Get("soap/Shop.xsd").Body, "<schema/>");
    EXPECT_EQ(Get("soap/Shop.asmx?wsdl").Status, 401);
    EXPECT_EQ(Get("soap/Other?wsdl", {BasicLogin("ann")}).Status, 404);

    const std::string address = Concat("location=\"http://localhost:", std::to_string(Port), "/app/soap/");
    EXPECT_THAT(Get("soap/Shop?wsdl", {BasicLogin("ann")}).Body, HasSubstr(address + "Shop\""));
    EXPECT_THAT(Get("soap/AppServer?WSDL", {BasicLogin("ann")}).Body,
                AllOf(HasSubstr(address + "Shop.asmx\""), HasSubstr(address + "SessionManager.asmx\""),
                      HasSubstr(R"(<s:import namespace="http://tempuri.org/Shop" schemaLocation="Shop.xsd")")));

    // A Host without a port means the scheme's own, which the addresses leave out.
    for (const std::string_view module : {"Shop", "AppServer"}) {
        TRawConnection connection = Connect();
        connection.Send(
            Concat("GET /app/soap/", module, "?wsdl HTTP/1.1\r\nHost: localhost\r\n", BasicLogin("ann"), "\r\n\r\n"));
        EXPECT_THAT(ReadReply(connection).Body,
                    AllOf(HasSubstr(R"(location="http://localhost/app/soap/Shop)"), Not(HasSubstr("localhost:"))))
            << module;
    }
}

TEST_F(AppServer, KeepsItsSettingsOutOfReach) {
    const THeaders user{BasicLogin("root")};
    const std::vector<std::string_view> builtIn{"GetTargetNameSpace", "GetModuleName"};
    for (const TRttiProperty* property : TypeOf<TCvAppServer>().GetProperties()) {
        for (const char* prefix : {"", "Get", "Set"}) {
            const std::string name = prefix + property->GetName();
            EXPECT_EQ(Get("json/AppServer/" + name, user).Status, std::ranges::count(builtIn, name) ? 200 : 500)
                << name;
        }
    }
    for (const char* target : {"rest/WebServerRootDir", "json/SessionManager/OnCreateSession", "json/Shop/Name",
                               "rest/Shop/Tag", "json/Shop/OnChanged", "json/GetRtti"})
        EXPECT_EQ(Get(target, user).Status, 500) << target;
    EXPECT_EQ(Get("json/GetVersion", user).Status, 200);
    EXPECT_EQ(Get("json/GetVersion").Status, 401);
}

TEST_F(AppServer, RunsTheEventsOfACallInOrder) {
    TCvThreadSafeObject<std::string> trace;
    const auto note = [&](const char* what) {
        return [&trace, what](auto&, std::int64_t id, std::string_view method, auto&&...) {
            *trace.Lock() += Concat(what, std::to_string(id), method, " ");
        };
    };
    Shop.Module.OnGetPermission = note("may");
    Shop.Module.BeforeExecute = note("before");
    Shop.Module.AfterExecute = note("after");
    Shop.Module.OnError = note("error");
    Server.OnException = [](const std::exception&, TCvHTTPServerResponse& response) { response.StatusCode = 418; };

    Get("rest/Shop/item/1");
    EXPECT_EQ(Get("json/Shop/Fail").Status, 418);
    EXPECT_EQ(*trace.Lock(), "may1GetItem before1GetItem after1GetItem may2Fail before2Fail error2Fail ");
}

TEST_F(AppServer, DecidesPermissions) {
    TCvThreadSafeObject<std::string> defaultPassword{"wrong"};
    Server.OnGetDefaultCredentials = [&](auto&, auto, auto&) {
        TCvCredentials credentials;
        credentials.UserName = "guest";
        credentials.Password = *defaultPassword.Lock();
        return credentials;
    };
    Server.OnCheckPermission = [](auto&, auto, TCvHTTPServerRequest& request, TCvAppServerPermission& permission) {
        if (request.LogonName == "debtor" || request.LogonName == "villain")
            permission = request.LogonName == "debtor" ? permUnlicensed : permForbidden;
    };
    const TReply challenge = Get("json/Shop/WhoAmI");
    EXPECT_EQ(challenge.Status, 401);
    EXPECT_THAT(challenge.Header("WWW-Authenticate"), StartsWith("Digest"));
    EXPECT_EQ(Get("json/Shop/WhoAmI", {BasicLogin("debtor")}).Status, 402);
    EXPECT_EQ(Get("json/Shop/Nothing", {BasicLogin("villain")}).Status, 403);

    *defaultPassword.Lock() = cPassword;
    EXPECT_EQ(Get("json/Shop/WhoAmI", {BasicLogin("nobody")}).Status, 401);
    EXPECT_EQ(Get("soap/Shop?wsdl").Status, 200);
    EXPECT_EQ(Sessions->SessionCount(), 0);
    EXPECT_EQ(Get("json/Shop/WhoAmI").Body, "\"guest:clerk\"");
    EXPECT_EQ(Sessions->SessionCount(), 1);
}

TEST_F(AppServer, AcceptsAnUpperCaseSHA1AsTheStoredPassword) {
    Server.OnGetStoredPassword = [](auto&, auto, std::string_view user) {
        const std::string hash = CvHashString(cPassword, heHex);
        return TCvStoredPassword{user == "upper" ? UpperCase(hash) : LowerCase(hash), "clerk"};
    };
    std::string role;
    EXPECT_TRUE(Server.Authenticate("upper", cPassword, role));
    EXPECT_EQ(role, "clerk");
    EXPECT_FALSE(Server.Authenticate("lower", cPassword, role));
    EXPECT_FALSE(Server.Authenticate("upper", "", role));
}

}  // namespace
}  // namespace corvane::test
