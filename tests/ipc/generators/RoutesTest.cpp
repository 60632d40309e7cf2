/*
 * Checks that each route in a Swagger declaration leads back to the method it was written for. The
 * declaration is generated for JSON and for REST, and Reached asks the matching invoker which
 * method the listed verb and path would call. No server is created, since the generator and the
 * invokers work on the module itself.
 */
#include "ipc/uCvAppServer.h"
#include "ipc/uCvRESTInvoker.h"
#include "ipc/uCvSwaggerGenerator.h"
#include "tests/support/Support.h"

namespace routes {
using namespace corvane;

/// Methods that only one of the JSON and REST endpoints calls, and methods whose suggested REST routes are taken by
/// another method's.
class TBase : public TDataModule {
public:
    int RestOnly() { return 1; }
    int JsonOnly() { return 2; }
    int GetItem() { return 3; }
    void Touch() {}

    static void Describe(TCvTypeBuilder<TBase, TDataModule>& type) {
        // Each of these two is open to one endpoint, so it must be missing from the other's
        // declaration.
        type.Published("RestOnly", &TBase::RestOnly).With(CvInvokableMethod({invREST}, false));
        type.Published("JsonOnly", &TBase::JsonOnly).With(CvInvokableMethod({invJSON}, false));
        type.Published("GetItem", &TBase::GetItem);
        type.Published("Touch", &TBase::Touch);
    }
};

class TDerived : public TBase {
public:
    int Item() { return 4; }
    void SetTouch() {}

    static void Describe(TCvTypeBuilder<TDerived, TBase>& type) {
        // Competes with the inherited GetItem, whose REST route is GET /Item, so this method is
        // listed as POST /Item.
        type.Published("Item", &TDerived::Item);
        // Becomes POST /Touch, which leaves GET /Touch to the inherited Touch.
        type.Published("SetTouch", &TDerived::SetTouch);
    }

    TCvAppServerModule Module{this, "Routes"};
};

}  // namespace routes

namespace corvane::test {
namespace {

/// The method that a call of the operation reaches through the endpoint that the declaration describes.
std::string Reached(TComponent& module, TCvInvokerMainType kind, std::string_view verb, std::string name) {
    const std::pair<std::string_view, TCvRESTInvokeType> verbs[] = {
        {"GET", restGet}, {"PUT", restCreate}, {"POST", restUpdate}, {"DELETE", restDelete}};
    // The verb must be one of the four above, because the REST branch dereferences the result
    // unchecked.
    const auto found = std::ranges::find(verbs, verb, &std::pair<std::string_view, TCvRESTInvokeType>::first);
    // REST resolves verb and name together, whereas JSON looks at the name alone.
    const TCvModuleMember member = kind == imtREST ? TCvRESTInvoker(module, "Routes", "").Resolve(found->second, name)
                                                   : TCvJSONInvoker(module, "Routes", "").FindMember(name);
    return member.IsInvokable && member.Method ? member.Method->GetName() : "(refused)";
}

TEST(Swagger, EachOperationIsReachedByItsRouteThroughItsEndpoint) {
    routes::TDerived module;
    for (const TCvInvokerMainType kind : {imtJSON, imtREST}) {
        const auto declaration = TCvJSONValue::Parse(GenerateApiDeclaration(module.Module, kind, "/routes"));
        std::string listed;
        for (const TCvJSONValue& api : *declaration.FindMember("apis")) {
            // Looks at the first operation of each API.
            const TCvJSONValue& operation = *api.FindMember("operations")->begin();
            const std::string path = api.ValueOf("path");
            listed += Concat(operation.ValueOf("method"), " ", path, " ");
            // substr(1) drops the leading slash, so "/Item" is looked up as "Item".
            EXPECT_EQ(Reached(module, kind, operation.ValueOf("method"), path.substr(1)), operation.ValueOf("nickname"))
                << kind << " " << path;
        }
        // Members of TDerived come ahead of the inherited ones, each group in its order of
        // registration.
        EXPECT_EQ(listed, kind == imtREST ? "POST /Item POST /Touch GET /RestOnly GET /Item GET /Touch "
                                          : "GET /Item GET /SetTouch GET /JsonOnly GET /GetItem GET /Touch ")
            << kind;
    }
}

}  // namespace
}  // namespace corvane::test
