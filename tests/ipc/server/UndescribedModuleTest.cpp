/*
 * Registering a module whose class lacks its own Describe logs a warning that names the class and
 * the base whose description applies, while an empty Describe counts as intended.
 */
#include "tests/ipc/server/Fixture.h"

namespace corvane::test {
namespace {

class TForgetful : public TDataModule {
public:
    int Add(int a, int b) { return a + b; }

    // Misspelt, so the class goes by what TDataModule describes.
    static void Descibe(TCvTypeBuilder<TForgetful, TDataModule>& type) {
        type.Published("Add", &TForgetful::Add, "a", "b");
    }
};

class TPlainShop : public TShop {
public:
    static void Describe(TCvTypeBuilder<TPlainShop, TShop>&) {}
};

TEST(UndescribedModule, IsReportedWhenItIsRegistered) {
    const TLogCapture log;
    TForgetful forgetful;
    RegisterAppServerModule(forgetful, "Forgetful");
    EXPECT_TRUE(log.Sees("The class corvane::test::(anonymous namespace)::TForgetful of a module has no Describe "
                         "function of its own, or its name is misspelt, so the module publishes only what "
                         "corvane::TDataModule does."));

    TPlainShop meant;
    RegisterAppServerModule(meant, "Plain");
    const std::string text = log.Text();
    // The first and last occurrence coincide only if the phrase stands in the log once, from
    // TForgetful; registering TPlainShop must not add a second warning.
    EXPECT_EQ(text.find("has no Describe function"), text.rfind("has no Describe function"));
}

}  // namespace
}  // namespace corvane::test
