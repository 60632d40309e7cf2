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
    TCvAppServer Server;
    TQuirks Module;
};

TEST_F(Quirks, TheJavaScriptClientLoadsInStrictModeAndReachesEveryMethod) {
    const TTempDir folder;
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
    EXPECT_EQ(result.Output, R"(within: Within {"in":1,"class":2}
make: Make {"new":1,"default":2}
callbacks: Callbacks {"onSuccess":1,"onError":2,"execMethod":3}
when: When {"arguments":1}
name_: Name {}
active_: Active {}
events_: Events {}
events__: events {}
limit: Limit {"id":1,"text":2}
divMod: DivMod {"a":1,"b":2}
note: Note {}
traced: Traced {"trace":1}
checked: Checked {}
onName: listens OnName
Quirks true [ 'onName' ] {"Early":0,"Late":1}
)");

    const std::string library = GenerateJS(Module.Module);
    EXPECT_THAT(library, HasSubstr("this.within = function(in_, class_, onSuccess, onError)"));
    EXPECT_THAT(library, HasSubstr(R"js(<param name="onSuccess(reply)" type="function">An object with the members )js"
                                   R"js(divModResult, remainder.</param>)js"));
    EXPECT_THAT(library, HasSubstr(R"js(<param name="onSuccess(result)" type="function"></param>)js"));
    EXPECT_THAT(library, HasSubstr(R"js(<param name="onSuccess()" type="function"></param>)js"));
}

}  // namespace
}  // namespace corvane::test
