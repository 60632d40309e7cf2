/*
 * Checks that functions and resources registered in the program are found as if they came from a
 * library or module. A registration lasts as long as its object, so the inner scopes show both the
 * overlay and the return to what was there before.
 */
#include "platform/rtl/Library.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Resources.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

template <int Result>
int Returns() {
    return Result;
}

TEST(Library, ANewerRegistrationOverlaysTheOlder) {
    const TLibraryRegistration real("Calc.dll", {{"A", &Returns<1>}, {"B", &Returns<2>}, {"C", &Returns<3>}});
    {
        // Library names match in any case. The null entry hides the older "C", while "B", not
        // mentioned here, is still found in the older registration.
        const TLibraryRegistration fake("calc.DLL", {{"A", &Returns<9>}, {"C", static_cast<int (*)()>(nullptr)}});
        const TLibrary library("Calc.dll");
        EXPECT_EQ(library.GetProcAddress<int()>("A")(), 9);
        EXPECT_EQ(library.GetProcAddress<int()>("B")(), 2);
        EXPECT_EQ(library.GetProcAddress<int()>("C"), nullptr);
        // A function registered with another signature is not handed out, since calling it through
        // the wrong type would be undefined.
        EXPECT_EQ(library.GetProcAddress<int(int)>("A"), nullptr);
        EXPECT_TRUE(fake.IsLoaded() && !real.IsLoaded());

        // A newest registration without functions makes the library count as absent, although
        // older ones still exist.
        const TLibraryRegistration missing("Calc.dll", {});
        EXPECT_FALSE(TLibrary("Calc.dll"));
    }
    EXPECT_EQ(TLibrary("Calc.dll").GetProcAddress<int()>("A")(), 1);
}

TEST(Resources, BelongToTheModuleThatLinksThem) {
    EXPECT_EQ(FindResource(MainInstance(), "own_source"), ReadFile(SourcePath("tests/platform/rtl/LibraryTest.cpp")));
    EXPECT_EQ(ModuleOfAddress(reinterpret_cast<void*>(&Returns<1>)), MainInstance());
    // ExecutablePath lies in a different module than this test, so the resource linked into the
    // test must not be found there.
    const HMODULE library = ModuleOfAddress(&ExecutablePath());
    EXPECT_NE(library, HMODULE::None);
    EXPECT_EQ(FindResource(library, "own_source"), std::nullopt);
    {
        const TResourceRegistration passing("Passing", "bytes");
        EXPECT_EQ(FindResource(MainInstance(), "PASSING"), "bytes");
    }
    EXPECT_EQ(FindResource(MainInstance(), "Passing"), std::nullopt);
}

}  // namespace
}  // namespace corvane::test
