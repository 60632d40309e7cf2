#include <future>

#include "platform/rtl/FormStreaming.h"
#include "tests/ipc/server/Fixture.h"

namespace corvane::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;

class TCalc : public TDataModule {
public:
    int Negate(int a) { return -a; }

    static void Describe(TCvTypeBuilder<TCalc, TDataModule>& type) { type.Published("Negate", &TCalc::Negate, "a"); }
};

template <class Base>
class TListener : public Base {
public:
    TListener(std::string& trace, char mark) : FTrace(trace), FMark(mark) {}

    void Changed(int, int number) { FTrace += FMark + std::to_string(number); }
    void Undescribed(int, int) {}

    static void Describe(
        TCvTypeBuilder<TListener, std::conditional_t<std::is_same_v<Base, TCvObjectEx>, TCvObject, Base>>& type) {
        type.Public("Changed", &TListener::Changed, "source", "number");
    }

private:
    std::string& FTrace;
    char FMark;
};

/// Deactivates first, as an application server with overrides must.
class TCarefulAppServer : public TCvAppServer {
public:
    ~TCarefulAppServer() override { SetActive(false); }
};

/// One level further down, with an override of its own and no destructor.
class TCarelessAppServer : public TCarefulAppServer {
protected:
    void DoOnResponseRaw(TCvHTTPServerResponseThread& worker) override { TCarefulAppServer::DoOnResponseRaw(worker); }
};

TEST(AppServerDeathTest, AServerThatIsDestroyedActiveBelowAClassThatDeactivatesAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto serveAndForget = []<class Server>(std::type_identity<Server>) {
        Server server;
        server.SetBindings({Concat("http://127.0.0.1:", std::to_string(FreePort()), "/app")});
        server.SetActive(true);
    };
    EXPECT_DEATH(serveAndForget(std::type_identity<TCarelessAppServer>()),
                 "A .*TCarelessAppServer was destroyed while it was active: the destructor of .*TCarelessAppServer "
                 "must begin with SetActive\\(false\\)");
    serveAndForget(std::type_identity<TCarefulAppServer>());
}

TEST_F(AppServer, PublishesAComponentForAsLongAsItLives) {
    auto first = std::make_unique<TCalc>();
    first->SetName("Calc");
    TCalc second;
    const TCvAppServerCustomModule& firstModule = RegisterAppServerModule(*first);
    const TCvAppServerCustomModule& secondModule = RegisterAppServerModule(second, "calc");
    EXPECT_EQ(RegisteredModules().FindModule("CALC"), &firstModule);
    EXPECT_EQ(Get("json/Calc/Negate/5").Body, "-5");

    first.reset();
    EXPECT_EQ(RegisteredModules().FindModule("CALC"), &secondModule);
    EXPECT_EQ(RegisteredModules().Count(), 4);
}

TEST(Modules, GoByTheirOwnersNameAndMayOutliveIt) {
    auto calc = std::make_unique<TCalc>();
    const TCvAppServerModule module(calc.get());
    calc->SetName("Late");
    EXPECT_EQ(RegisteredModules().FindModule("late"), &module);
    calc.reset();
    EXPECT_EQ(RegisteredModules().Count(), 0);
    EXPECT_EQ(module.GetInstance(), nullptr);

    TCalc designed;
    designed.SetDesigning(true);
    const TCvAppServerModule inert(&designed, "Inert");
    EXPECT_EQ(RegisteredModules().Count(), 0);
    EXPECT_THROW(TCvAppServerModule(static_cast<TCalc*>(nullptr)), EAssertionFailed);
}

TEST(Modules, AreReadFromAFormWithTheirServer) {
    RegisterClass<TCvAppServer>();
    RegisterClass<TCvAppServerSessionManager>();
    RegisterClass<TCvAppServerModule>();
    TCalc calc;
    ReadComponentText(R"(object Form: TCalc
                           object Server: TCvAppServer
                             Bindings.Strings = ('http://localhost:1/x/')
                             ModuleName = 'Main'
                             SessionManager = Sessions
                           end
                           object Sessions: TCvAppServerSessionManager
                           end
                           object Module: TCvAppServerModule
                             ModuleName = 'Calc'
                           end
                         end)",
                      calc);
    EXPECT_EQ(CurrentAppServer()->GetSessionManager(), calc.FindComponent("Sessions"));
    EXPECT_THAT(CurrentAppServer()->GetLoadedModules().Modules, testing::ElementsAre("Main", "SessionManager", "Calc"));
    EXPECT_EQ(RegisteredModules().FindModule("Calc")->GetInstance(), &calc);
}

TEST_F(AppServer, AModuleThatEndsWaitsForItsRunningCall) {
    auto other = std::make_unique<TShop>();
    other->Module.SetModuleName("Other");
    TShop& shop = *other;
    TRawConnection call = Connect();
    call.Send(RequestText("GET", "json/Other/Block"));
    ASSERT_EQ(shop.Entered.WaitFor(cPatience), wrSignaled);

    auto ending = std::async(std::launch::async, [&] { other.reset(); });
    ASSERT_TRUE(Eventually([&] { return Get("json/Other/Nothing").Status == 404; }));
    EXPECT_EQ(ending.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    shop.Gate.SetEvent();
    EXPECT_EQ(ReadReply(call).Body, "\"none\"");
}

TEST(Modules, TellTheirListenersNewestFirstUntilTheseEnd) {
    using TComponentListener = TListener<TComponent>;
    using TObjectListener = TListener<TCvObjectEx>;
    std::string trace;
    TObjectListener survivor(trace, 's');
    TShop shop;
    const int id = shop.Module.AddEvent("OnChanged", &survivor, &TObjectListener::Changed);
    {
        TComponentListener component(trace, 'c');
        TObjectListener object(trace, 'o');
        shop.Module.AddEvent("OnChanged", &component, &TComponentListener::Changed);
        shop.Module.AddEvent("OnChanged", &component, &TComponentListener::Changed);
        shop.Module.AddEvent("OnChanged", &object, &TObjectListener::Changed);
        shop.Module.AddEvent("OnOther", &object, &TObjectListener::Changed);
        shop.Fire(0, 1);
    }
    shop.Fire(0, 2);
    shop.Module.RemoveEvent(id);
    shop.Fire(0, 3);
    EXPECT_EQ(trace, "o1c1c1s1s2");

    TListener<TObject> unwatchable(trace, 'u');
    EXPECT_THAT(ErrorOf([&] { shop.Module.AddEvent("OnChanged", &unwatchable, &TListener<TObject>::Changed); }),
                HasSubstr("must either be a component or"));
    EXPECT_THAT(ErrorOf([&] { shop.Module.AddEvent("OnChanged", &survivor, &TObjectListener::Undescribed); }),
                HasSubstr("cannot be accessed using RTTI!"));
}

TEST(Modules, RefuseAnEventThatDoesNotFit) {
    TShop shop;
    const auto errorOf = [&](const char* event, std::initializer_list<TValue> args, const char* sessionIds = "**") {
        return ErrorOf([&] { shop.Module.TriggerEvent(event, args, sessionIds); });
    };
    EXPECT_EQ(errorOf("OnChanged", {1, std::int64_t{2}}), "");
    EXPECT_EQ(errorOf("OnOther", {}), "ECvAppServerException: Failed to execute the event \"OnOther\"!\r\n"
                                      "The module does not contain a property with this name.");
    EXPECT_THAT(errorOf("Tag", {}), EndsWith("not an event (method)."));
    EXPECT_THAT(errorOf("OnChanged", {1}), EndsWith("don't match."));
    EXPECT_THAT(errorOf("OnChanged", {1, "2"}), HasSubstr("parameter number does not match"));
    EXPECT_THAT(errorOf("OnPing", {}, "*"), EndsWith("does not have a session assigned to it!"));
}

}  // namespace
}  // namespace corvane::test
