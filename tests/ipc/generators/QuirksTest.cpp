/*
 * Feeds the awkward names, defaults and headers of TQuirks to the generators and checks that their
 * output still works. The JavaScript client is run in Node with stubs and again against a live
 * server, together with the Swagger declaration. Two tests compare the description with the
 * registered defaults and header attributes, and the last one lets a Python script examine the
 * running server. Tests that start the server use nonfatal checks, so that SetActive(false) is
 * reached after a failure.
 */
#include "ipc/uCvAppServerRtti.h"
#include "ipc/uCvJSGenerator.h"
#include "ipc/uCvSwaggerGenerator.h"
#include "platform/rtl/Text.h"
#include "tests/ipc/generators/Quirks.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using namespace quirks;
using testing::HasSubstr;
using testing::Not;

class Quirks : public testing::Test {
protected:
    // Declared first, so it outlives the module that it lists.
    TCvAppServer Server;
    TQuirks Module;
};

TEST_F(Quirks, TheJavaScriptClientLoadsInStrictModeAndReachesEveryMethod) {
    const TTempDir folder;
    // The directive has to be the first statement to take effect. In strict mode a parameter named
    // arguments or a variable named let is a syntax error, which would keep the whole file from
    // loading.
    const std::string script = folder.Write("client.js", "\"use strict\";\n" + GenerateJS(Module.Module) + R"(
        function EventTarget() { this.addListener = (event) => console.log("listens", event.name); }
        function execMethod(call) { console.log(call.methodName, JSON.stringify(call.arguments)); }
        const client = new Quirks();
        client.sessionManager = {sessionHeader: {sessionId: "s"}, moduleLoaded: (name) => name === "Quirks"};
        for (const key of Object.keys(client)) {
            if (typeof client[key] === "function" && key !== "addListener") {
                process.stdout.write(key + ": ");
                client[key](1, 2, 3);
            }
        }
        console.log(client.name, client.active, Object.keys(client.events), JSON.stringify(let_));)");
    const TRunResult result = RunProcess({"node", script});
    // Methods whose names clash with members the client already has get an underscore, as in name_
    // and toString_, while the name sent stays as registered. Of Events and events, and of Count
    // and count, which differ in case alone, the one registered first is kept. Surplus arguments
    // are dropped: Limit takes two of the three. active is true because the moduleLoaded stub
    // accepts "Quirks".
    EXPECT_EQ(result.Output, R"(within: Within {"in":1,"class":2}
make: Make {"new":1,"default":2}
callbacks: Callbacks {"onSuccess":1,"onError":2,"execMethod":3}
when: When {"arguments":1}
name_: Name {}
active_: Active {}
events_: Events {}
limit: Limit {"id":1,"text":2}
divMod: DivMod {"a":1,"b":2}
note: Note {}
traced: Traced {"trace":1}
checked: Checked {}
count: Count {}
toString_: ToString {}
store: Store {"name":1,"total":2}
pairs: Pairs {}
onName: listens OnName
Quirks true [ 'onName' ] {"Early":0,"Late":1}
)");

    const std::string library = GenerateJS(Module.Module);
    EXPECT_THAT(library, HasSubstr("this.within = function(in_, class_, onSuccess, onError)"));
    // DivMod returns a value and an out parameter, so its reply is an object in which the return
    // value is called divModResult. The js delimiter is needed because the text itself contains a
    // parenthesis followed by a quote.
    EXPECT_THAT(library, HasSubstr(R"js(<param name="onSuccess(reply)" type="function">An object with the members )js"
                                   R"js(divModResult, remainder.</param>)js"));
    // A single value is passed to the callback as it is; a method without any gets a callback
    // without parameters.
    EXPECT_THAT(library, HasSubstr(R"js(<param name="onSuccess(result)" type="function"></param>)js"));
    EXPECT_THAT(library, HasSubstr(R"js(<param name="onSuccess()" type="function"></param>)js"));
}

TEST_F(Quirks, EachFunctionOfTheClientReturnsWhatItsMethodDoesAsSwaggerDescribesIt) {
    const std::string url = Concat("http://127.0.0.1:", std::to_string(FreePort()), "/app/");
    Server.SetBindings({url});
    Server.SetActive(true);
    const TTempDir folder;
    // The base path in the declaration continues the /app/ of the server's URL.
    const TRunResult result = RunProcess(
        {"node", SourcePath("tests/ipc/generators/quirks_client.mjs"),
         folder.Write("client.js", GenerateJS(Module.Module)),
         folder.Write("swagger.json", GenerateApiDeclaration(Module.Module, imtJSON, "/app/json/Quirks")), url});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    Server.SetActive(false);
}

TEST_F(Quirks, TheDescriptionAndSwaggerReadAMistypedDefaultAlike) {
    const auto rtti = Server.GetRtti("Quirks");
    std::optional<TCvASRMethod> limit;
    for (const TCvASRMethod& method : rtti->GetModules().GetModule(0).GetMethods())
        if (method.GetName() == "Limit")
            limit = method;
    // Stops here if the method was not found, before the empty optional is read.
    ASSERT_TRUE(limit);
    // The parameter is an int, but "many" is no number and stays a string. The quotes around 'all'
    // are removed.
    EXPECT_EQ(limit->GetAllParameters().ParameterByName("id").GetDefaultValue(), Variant("many"));
    EXPECT_EQ(limit->GetAllParameters().ParameterByName("text").GetDefaultValue(), Variant("all"));

    for (const TCvInvokerMainType kind : {imtSOAP, imtJSON, imtJSONP, imtREST}) {
        std::string declaration;
        ASSERT_NO_THROW(declaration = GenerateApiDeclaration(Module.Module, kind, "/quirks")) << kind;
        const auto parsed = TCvJSONValue::Parse(declaration);
        // Points into parsed, which therefore has to live as long as the loop below.
        const TCvJSONValue* parameters = nullptr;
        for (const TCvJSONValue& api : *parsed.FindMember("apis"))
            if (api.ValueOf("path") == "/Limit")
                parameters = api.FindMember("operations")->begin()->FindMember("parameters");
        ASSERT_TRUE(parameters) << kind;
        std::string defaults;
        // Parameters without a default add nothing. ToJSON keeps the quotes of strings, so a
        // default turned into a number would show.
        for (const TCvJSONValue& parameter : *parameters)
            if (const TCvJSONValue* value = parameter.FindMember("defaultValue"))
                defaults += parameter.ValueOf("name") + "=" + value->ToJSON() + " ";
        EXPECT_EQ(defaults, R"(id="many" text="all" )") << kind;
    }
}

TEST_F(Quirks, TheDescriptionSaysWhatAHeaderAttributeCarries) {
    const auto rtti = Server.GetRtti("Quirks");
    std::string carried;
    for (const TCvASRMethod& method : rtti->GetModules().GetModule(0).GetMethods())
        if (method.GetName() == "Checked")
            for (const TCvDOMElement& attribute : method.GetAttributes().GetAttributes()) {
                // The content is the attribute object as the XML serializer writes it.
                const TCvDOMElement object = attribute.FindChild(attribute.GetAttribute("name"));
                // Ends the test before the children of a missing element are read.
                ASSERT_TRUE(object) << attribute.GetXML();
                carried += Concat(attribute.GetAttribute("name"), ":", object.FindChild("Direction").GetText(), ":",
                                  object.FindChild("HeaderClass").GetText(), " ");
            }
    EXPECT_EQ(carried,
              "CvInvokableMethodHeader:shdIn:quirks.TTrace CvInvokableMethodHeader:shdFault:quirks.TFaultDetail ");
    // No parameter or result uses TFaultDetail; the header attribute on Checked is enough to bring
    // it into the types.
    EXPECT_TRUE(rtti->GetTypes().FindType("quirks.TFaultDetail"));
}

TEST_F(Quirks, TheWSDLDeclaresTheInterfacesNamespaceAndTheHeadersAndHoldsAgainstXMLSchema) {
    const std::string url = Concat("http://127.0.0.1:", std::to_string(FreePort()), "/app/");
    Server.SetBindings({url});
    // Grants each permission check, so none of them turns the script away.
    Server.OnCheckPermission = [](auto&, auto, auto&, TCvAppServerPermission& permission) { permission = permOK; };
    Server.SetActive(true);
    const TRunResult result =
        RunProcess({"/usr/bin/python3", SourcePath("tests/ipc/generators/quirks_client.py"), url});
    EXPECT_EQ(result.ExitCode, 0) << result.Output;
    Server.SetActive(false);
}

}  // namespace
}  // namespace corvane::test
