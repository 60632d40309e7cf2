// What a newcomer does: installs the libraries, and builds the samples of the README and the guides against them.

#include <csignal>
#include <filesystem>

#include "platform/rtl/Files.h"
#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

/// The fenced blocks of one language in a Markdown file.
std::vector<std::string> CodeBlocks(std::string_view file, std::string_view language) {
    const std::string text = ReadFile(SourcePath(file));
    const std::string fence = Concat("```", language, "\n");
    std::vector<std::string> blocks;
    for (TCut cut = Cut(text, fence); cut.Found; cut = Cut(cut.After, fence))
        blocks.emplace_back(Cut(cut.After, "```").Before);
    return blocks;
}

std::vector<std::string> GuidesWithSamples() {
    std::vector<std::string> guides;
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath("docs")))
        if (entry.path().extension() == ".md" && Contains(ReadFile(entry.path()), "```cpp"))
            guides.push_back(entry.path().stem());
    std::ranges::sort(guides);
    return guides;
}

class Installed : public testing::Test {
protected:
    void SetUp() override { Shell("cmake --install '" CORVANE_BUILD_DIR "' --prefix \"$PWD/tree\""); }

    /// Runs in the test's folder, and must succeed.
    std::string Shell(std::string_view script) const {
        const TRunResult result = RunProcess({"env", "-C", Folder.Path(), "sh", "-ec", std::string(script)},
                                             {"PKG_CONFIG_PATH=" + Folder.Path("tree/" CORVANE_LIBDIR "/pkgconfig")});
        EXPECT_EQ(result.ExitCode, 0) << script << "\n" << result.Output;
        return result.Output;
    }

    const TTempDir Folder;
};

TEST_F(Installed, TheReadmesServerBuildsWithCMakeAndAnswersItsCalls) {
    const std::uint16_t port = FreePort();
    const auto onOwnPort = [&](std::string_view text) { return ReplaceAll(text, ":8080", ":" + std::to_string(port)); };
    Folder.Write("calc.cpp", onOwnPort(CodeBlocks("README.md", "cpp").at(0)));
    Folder.Write("CMakeLists.txt", CodeBlocks("README.md", "cmake").at(0) + "corvane_add_version_info(calc)\n");
    Shell("cmake -G Ninja -B build -DCMAKE_PREFIX_PATH=\"$PWD/tree\" && cmake --build build");
    ASSERT_FALSE(HasFailure());

    TProcess server({Folder.Path("build/calc")});
    ASSERT_TRUE(WaitForPort(port)) << server.Output();
    // A call is a line that begins with "$ ", and its reply the line after it.
    const std::string session = onOwnPort(CodeBlocks("README.md", "console").at(0));
    const std::vector<std::string_view> lines = CvTokenize(CvTrim(session), '\n');
    for (size_t i = 0; i < lines.size(); i += 2)
        EXPECT_EQ(Shell(Concat(lines[i].substr(2), " --silent")), lines.at(i + 1));
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
}

/// As the README says: pkg-config's flags, and a run path to the libraries.
TEST_F(Installed, TheReadmesServerBuildsWithPkgConfigAndRuns) {
    const std::uint16_t port = FreePort();
    Folder.Write("calc.cpp", ReplaceAll(CodeBlocks("README.md", "cpp").at(0), ":8080", ":" + std::to_string(port)));
    const std::string build = CodeBlocks("README.md", "sh").at(1);
    ASSERT_THAT(build, testing::HasSubstr("pkg-config"));
    Shell(build);
    ASSERT_FALSE(HasFailure());
    TProcess server({Folder.Path("calc")});
    ASSERT_TRUE(WaitForPort(port)) << server.Output();
    // A call answered, as the README's first one is.
    const std::string session =
        ReplaceAll(CodeBlocks("README.md", "console").at(0), ":8080", ":" + std::to_string(port));
    const std::vector<std::string_view> call = CvTokenize(CvTrim(session), '\n');
    EXPECT_EQ(Shell(Concat(call.at(0).substr(2), " --silent")), call.at(1));
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
    EXPECT_TRUE(FileExists(Folder.Path("tree/share/corvane/runtime.js")));
}

class InstalledGuide : public Installed, public testing::WithParamInterface<std::string> {};

INSTANTIATE_TEST_SUITE_P(, InstalledGuide, testing::ValuesIn(GuidesWithSamples()),
                         [](const auto& guide) { return ReplaceAll(guide.param, "-", "_"); });

/// The samples of a guide, one after the other, make one source file.
TEST_P(InstalledGuide, HasSamplesThatBuildWithPkgConfig) {
    const std::string source = Join(CodeBlocks("docs/" + GetParam() + ".md", "cpp"), "\n");
    const bool needsMapi = Contains(source, "#include \"mapi/");
    if (needsMapi && !CORVANE_WITH_MAPI)
        GTEST_SKIP() << "The MAPI components are not built.";
    Folder.Write("sample.cpp", source);
    Shell(Concat("g++ -Wall -Werror -shared -fPIC -Wl,--no-undefined sample.cpp $(pkg-config --cflags --libs ",
                 needsMapi ? "cvmapifmx" : "cvipc", ")"));
}

}  // namespace
}  // namespace corvane::test
