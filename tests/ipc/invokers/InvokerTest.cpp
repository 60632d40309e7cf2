/*
 * Checks what the SOAP, JSON and REST invokers have in common: which members of a module a caller
 * can reach, which access and header a member gets, how refusals are worded and when arguments and
 * results are freed. A test hands TShop to an invoker, lets Initialize choose the member and bind
 * its arguments, and calls Invoke only where the call itself matters. The expected tables mirror
 * the registrations in TShop::Describe, so a change there has to be matched here.
 */
#include "ipc/internal/ModuleMembers.h"
#include "ipc/uCvRESTInvoker.h"
#include "ipc/uCvSOAPInvoker.h"
#include "network/uCvHTTPServer.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"
#include "tests/ipc/invokers/Shop.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using ::testing::HasSubstr;

/// The first letters of the protocols that may call a member.
std::string ProtocolsOf(TComponent& module, std::string_view name) {
    // Letters are added in the order S, J, R, and the expected strings must keep it: "add" gives
    // "SJR", "OnlyJSON" gives "J".
    std::string protocols;
    protocols += TCvSOAPInvoker(module, "M").FindMember(name).IsInvokable ? "S" : "";
    protocols += TCvJSONInvoker(module, "M", "").FindMember(name).IsInvokable ? "J" : "";
    protocols += TCvRESTInvoker(module, "M", "").FindMember(name).IsInvokable ? "R" : "";
    return protocols;
}

TEST(Invoker, CallsOnlyWhatIsMeantForItsProtocol) {
    TShop shop;
    // Names are matched without regard to case. A getter follows its property: GetPrice is
    // registered as plain Public but is open to JSON because Price is. A setter does not, so
    // setPrice is closed, and SetLevel is open to REST through its own attribute.
    const std::pair<const char*, const char*> cases[] = {
        {"add", "SJR"},      {"OnlySOAP", "S"}, {"OnlyJSON", "J"}, {"Hidden", ""},    {"Level", "SJR"},
        {"GetLevel", "SJR"}, {"SetLevel", "R"}, {"Price", "J"},    {"GetPrice", "J"}, {"setPrice", ""},
        {"Name", ""},        {"Tag", ""},       {"SetTag", ""},    {"OnChange", ""},
    };
    for (const auto& [name, protocols] : cases)
        EXPECT_EQ(ProtocolsOf(shop, name), protocols) << name;

    RegisterClass<TCvHTTPServer>();
    TCvHTTPServer server;
    for (const TRttiProperty* property : server.ClassInfo().GetProperties())
        EXPECT_EQ(ProtocolsOf(server, property->GetName()), "") << property->GetName();
}

TEST(Invoker, KnowsTheAccessAndTheHeader) {
    TShop shop;
    const std::tuple<const char*, TCvInvokableMethodAccess, const char*> cases[] = {
        {"Add", invAnonymous, "TCvSessionHeader"},       {"OnlyJSON", invAuthenticated, "TCvSessionHeader"},
        {"Price", invAuthenticated, "TCvSessionHeader"}, {"GetPrice", invAuthenticated, "TCvSessionHeader"},
        {"Tenant", invAnonymous, "TTenantHeader"},       {"Tenanted", invAnonymous, "TTenantHeader"},
    };
    for (const auto& [name, access, header] : cases) {
        TCvJSONInvoker invoker(shop, "Shop", "");
        invoker.Initialize(name, "", "", nullptr);
        EXPECT_EQ(invoker.GetAccess(), access) << name;
        EXPECT_EQ(invoker.GetMethodHeader().ClassName(), header) << name;
    }
}

TEST(Invoker, SaysWhyAMemberCannotBeCalled) {
    TShop shop;
    const std::pair<const char*, const char*> cases[] = {
        {"None", R"(The specified module "Shop" does not contain a method or property with the name "None"!)"},
        {"hidden", R"(The method with the name "hidden" of module "Shop" cannot be invoked!)"},
        {"Headless", "EAssertionFailed: A Header of an Invokable Method must have a HeaderClass Assigned!"},
        {"Keep", R"(Arguments of type "TArray<corvane.test.TNoted>" are not supported by Invokable Methods!)"},
    };
    // Initialize already refuses all of these, so no Invoke is needed.
    for (const auto& [name, error] : cases)
        EXPECT_THAT(ErrorOf([&] { TCvJSONInvoker(shop, "Shop", "").Initialize(name, "", "", nullptr); }),
                    HasSubstr(error));
    // What no call can make, no description offers.
    const auto offered = TOfferedMembers(shop.ClassInfo(), {invSOAP, invJSON, invREST}).Methods;
    EXPECT_FALSE(std::ranges::any_of(offered, [](auto* method) { return method->GetName() == "Keep"; }));
    EXPECT_TRUE(std::ranges::any_of(offered, [](auto* method) { return method->GetName() == "Sum"; }));
}

TEST(Invoker, FreesArgumentsAndResultsWithItself) {
    TShop shop;
    std::string mimeType;
    {
        TCvJSONInvoker failing(shop, "Shop", "");
        failing.Initialize("Fail", R"({"item":{"part":{}}})", "", nullptr);
        EXPECT_THROW(failing.Invoke(mimeType), EAbort);
        // Read after the failed call, so that the check below counts just what Make adds: one
        // TGift, which is a TItem too, on top of whatever the first invoker still holds.
        const int arguments = TItem::Alive;

        TCvJSONInvoker making(shop, "Shop", "");
        making.Initialize("Make", "really=true", "", nullptr);
        making.Invoke(mimeType);
        EXPECT_EQ(TItem::Alive, arguments + 1);
    }
    EXPECT_EQ(TItem::Alive, 0);
}

TEST(RESTInvoker, DerivesTheMethodFromVerbAndResource) {
    TShop shop;
    // An update of "all" picks SetAll although UpdateAll exists too. For "few", SetFew is only
    // Public, so UpdateFew is taken, and a create ends there as well because there is no
    // CreateFew. Deleting "nothing" falls back to the bare resource name.
    const std::tuple<TCvRESTInvokeType, const char*, const char*> cases[] = {
        {restGet, "all", "GetAll"},
        {restCreate, "all", "CreateAll"},
        {restUpdate, "all", "SetAll"},
        {restDelete, "all", "DeleteAll"},
        {restPartialUpdate, "all", "PartialUpdateAll"},
        {restCreate, "few", "UpdateFew"},
        {restUpdate, "few", "UpdateFew"},
        {restPartialUpdate, "level", "SetLevel"},
        {restDelete, "nothing", "nothing"},
        {restUpdate, "locked", R"(name "UpdateLocked" of module "Shop" cannot be invoked)"},
        {restCreate, "locked", R"(name "locked" of module "Shop" cannot be invoked)"},
        {restGet, "price", R"(name "price" of module "Shop" cannot be invoked)"},
        {restGet, "few", R"(does not contain a method or property with the name "few")"},
        {TCvRESTInvokeType{5}, "all", "An unsupported TCvRESTInvokeType"},
    };
    for (const auto& [verb, resource, outcome] : cases) {
        // Initialize overwrites this copy with the name of the member it chose, so "all" becomes
        // "GetAll" for restGet.
        std::string name = resource;
        const std::string error =
            ErrorOf([&] { TCvRESTInvoker(shop, "Shop", "").Initialize(verb, name, "", "", nullptr); });
        if (error.empty())
            EXPECT_EQ(name, outcome);
        else
            EXPECT_THAT(error, HasSubstr(outcome));
        // An outcome with a space is part of an error message, one without is a member name.
        // Without this check, an unexpected error that merely mentions "SetLevel" would pass the
        // substring test above.
        EXPECT_EQ(error.empty(), !Contains(outcome, " ")) << error;
    }
}

}  // namespace
}  // namespace corvane::test
