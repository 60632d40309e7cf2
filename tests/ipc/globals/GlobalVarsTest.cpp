/*
 * Checks a list of named variables in which an entry belongs to a name and a thread number and
 * holds either a value or an object. The first three tests build a list of their own, while the
 * last one shares the list behind CvGlobalVars() between three threads. Expected failures are
 * compared as text through ErrorOf.
 */
#include <thread>

#include "ipc/uCvGlobalVars.h"
#include "platform/rtl/Strings.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

TEST(GlobalVars, AreKeptByNameAndThread) {
    TCvVarList vars;
    vars.SetValue("Name", "shared");
    vars.SetValue("name", "private", 7);
    vars.SetValue("Other", 1, 7);
    EXPECT_EQ(vars.GetValue("NAME", goRaise), Variant("shared"));
    EXPECT_EQ(vars.GetValue("NAME", 7, goRaise), Variant("private"));
    EXPECT_TRUE(vars.GetValue("Name", 8, goNone).IsNull());

    // vars[1] is the entry set for thread 7, so only "private" goes; "shared" has the same name
    // but no thread number and stays. That leaves two entries, and Clear(7) then takes "Other".
    vars.RemoveValue(vars[1].GetName(), 7);
    EXPECT_EQ(vars.Count(), 2u);
    vars.Clear(7);
    ASSERT_EQ(vars.Count(), 1u);
    EXPECT_EQ(vars[0].GetAsString(), "shared");
}

TEST(GlobalVars, TheOptionDecidesAboutAMissingOne) {
    TCvVarList vars;
    EXPECT_EQ(vars.VarByName("x", goNone), nullptr);
    EXPECT_EQ(ErrorOf([&] { vars.GetObject("x", goRaise); }), R"(Exception: There is no global value "x".)");
    EXPECT_EQ(vars.Count(), 0u);

    // goCreate adds the entry even though the result is null, so the goRaise lookup that follows
    // succeeds.
    EXPECT_TRUE(vars.GetValue("x", goCreate).IsNull());
    EXPECT_EQ(vars.VarByName("x", goRaise)->GetAsInteger(), 0);
    EXPECT_EQ(vars.GetObject("y", goCreate), nullptr);
    EXPECT_TRUE(vars.VarByName("y", goRaise)->IsObject);

    vars.SetValue("x", Variant());
    EXPECT_THROW(vars.GetValue("x", goRaise), Exception);
}

TEST(GlobalVars, ValuesAndObjectsDoNotMix) {
    TCvVarList vars;
    TStringList list;
    vars.SetValue("v", 5);
    vars.SetObject("o", &list);
    EXPECT_EQ(ErrorOf([&] { vars.SetValue("o", 1); }), R"(Exception: The global variable "o" is an object variable!)");
    EXPECT_EQ(ErrorOf([&] { vars.SetObject("v", &list); }),
              R"(Exception: The global variable "v" is not an object variable!)");
    EXPECT_EQ(ErrorOf([&] { vars[0].GetAsObject(); }),
              R"(Exception: The global variable "v" does not reference an object!)");
    EXPECT_EQ(vars.GetObject("o", goRaise), &list);
    EXPECT_EQ(vars.GetValue("v", goRaise), Variant(5));

    vars[0].IsObject = true;
    EXPECT_EQ(vars[0].GetAsObject(), nullptr) << "a number never turns into a pointer";
    vars[1].SetAsFloat(2.5);
    EXPECT_EQ(vars.GetValue("o", goRaise), Variant(2.5));
}

TEST(GlobalVars, TheLockMakesSeveralCallsOneStep) {
    const auto count = [] {
        for (int i = 0; i < 1000; ++i) {
            // The lock has to cover both the read and the write. Otherwise two threads could read
            // 41 and both store 42, and the total would fall short of 3000.
            const std::scoped_lock lock(CvGlobalVars());
            CvGlobalVars().SetValue("count", CvGlobalVars().GetValue("count", goCreate).AsInteger() + 1);
        }
    };
    { const std::jthread threads[] = {std::jthread(count), std::jthread(count), std::jthread(count)}; }
    EXPECT_EQ(CvGlobalVars().GetValue("count", goRaise), Variant(3000));
}

}  // namespace
}  // namespace corvane::test
