/*
 * Replays the stored corpus of each fuzz target as an ordinary parameterised test, and fails for a
 * file on which the target reports an error.
 */
#include <filesystem>

#include "fuzz/Target.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using FuzzTarget = testing::TestWithParam<fuzz::TTarget>;

TEST_P(FuzzTarget, PassesItsCorpus) {
    // One run serves all files of the target, and directory_iterator gives them in no fixed order.
    const fuzz::TRun run = GetParam().Start();
    for (const auto& file : std::filesystem::directory_iterator(SourcePath(Concat("fuzz/corpus/", GetParam().Name))))
        EXPECT_EQ(ErrorOf([&] { run(ReadFile(file.path())); }), "") << file.path();
}

INSTANTIATE_TEST_SUITE_P(Each, FuzzTarget, testing::ValuesIn(fuzz::Targets().begin(), fuzz::Targets().end()),
                         [](const auto& instance) { return std::string(instance.param.Name); });

}  // namespace
}  // namespace corvane::test
