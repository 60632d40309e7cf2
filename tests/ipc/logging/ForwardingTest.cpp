#include <atomic>
#include <csignal>
#include <future>
#include <regex>

#include "ipc/uCvIPCLogAppenders.h"
#include "ipc/uCvIPCLogAppenders/internal/Record.h"
#include "network/uCvHTTPServer.h"
#include "network/uCvNamedPipes.h"
#include "platform/common/System.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr size_t cThreads = 8;
constexpr size_t cEntries = 50;

/// Logs when it is serialized.
class TChatty : public TObject {
public:
    int GetCount() const {
        TCvLogger::GetLogger("Shop").Error("from within");
        return 7;
    }

    static void Describe(TCvTypeBuilder<TChatty, TObject>& type) {
        type.Property("Count", &TChatty::GetCount, [](TChatty&, int) {});
    }
};

size_t CountOf(std::string_view text, std::string_view part) {
    return (text.size() - ReplaceAll(text, part, "").size()) / part.size();
}

/// Each test has a viewer instance of its own, which neither a viewer that runs elsewhere on the machine nor another
/// test can stand in for.
class Forwarding : public testing::Test {
protected:
    void TearDown() override { Configure(""); }

    static void Configure(const std::string& settings) {
        TCvLogger::Root().SetConfig(std::make_shared<TCvIniLogConfigurator>(settings));
    }

    void LogFromManyThreads() {
        std::vector<std::future<void>> threads;
        for (size_t i = 0; i < cThreads; ++i)
            threads.push_back(std::async(std::launch::async, [this] {
                for (size_t entry = 0; entry < cEntries; ++entry)
                    Logger.Error("crowd");
            }));
    }

    TCvLogger& Logger = TCvLogger::GetLogger("Shop.Till");
    const std::string Instance = fmt::format("test-{}-{}", GetCurrentProcessId(), NextInstance());

private:
    static int NextInstance() {
        static std::atomic<int> last = 0;
        return ++last;
    }
};

TEST(LogRecord, NamesTheCategoryWithoutTheRoot) {
    for (const auto& [loggerName, category] : {std::pair{"root.Shop.Till", "Shop.Till"},
                                               {"ROOT.Shop", "Shop"},
                                               {"rooted.Shop", "rooted.Shop"},
                                               {"Shop.root.Till", "Shop.root.Till"},
                                               {"root", "root"}}) {
        const TCvLogEntry entry{.Sender = "Till", .LoggerName = loggerName, .Level = llError, .Message = "m"};
        EXPECT_THAT(LogRecordToXML(entry), HasSubstr(Concat("<category>", category, "</category>"))) << loggerName;
    }
}

class PipeForwarding : public Forwarding {
protected:
    void AddAppender() const {
        Configure("[root]\nAppenders=A\n[A]\nClass=TCvTracelensAppenderClient\nInstance=" + Instance);
    }

    /// Logs until the viewer hears it.
    [[nodiscard]] bool Reaches(const TProcess& viewer) {
        return Eventually([&] {
            Logger.Error("hello");
            ++Hellos;
            return Contains(viewer.Output(), "hello");
        });
    }

    /// Logs `text` until the viewer has it, giving each entry a second to arrive; false when none arrives in time.
    /// `logged` counts the entries it logged.
    [[nodiscard]] bool LogsUntilHeard(const TProcess& viewer, const std::string& text, size_t& logged) {
        return Eventually([&] {
            Logger.Error("{}", text);
            ++logged;
            return Eventually([&] { return Contains(viewer.Output(), "<message>" + text + "<"); }, 1000);
        });
    }

    /// The dropped entries that the viewer was told of.
    static size_t DroppedOf(const std::string& records) {
        size_t dropped = 0;
        const std::regex notice("<message>([0-9]+) log entries were dropped while the viewer");
        for (auto match = std::sregex_iterator(records.begin(), records.end(), notice); match != std::sregex_iterator();
             ++match)
            dropped += std::stoul((*match)[1]);
        return dropped;
    }

    const std::vector<std::string> ViewerCommand{ProgramPath("Tracelens"), Instance};
    /// How many entries `Reaches` has logged.
    size_t Hellos = 0;
};

TEST_F(PipeForwarding, RecordsHaveThisForm) {
    const TProcess viewer(ViewerCommand);
    ASSERT_TRUE(viewer.WaitForOutput("ready"));
    AddAppender();
    ASSERT_TRUE(Reaches(viewer));

    TChatty chatty;
    const TValue object(&chatty);
    Logger.Log(llWarning, "a < b", {}, liEnter);
    Logger.LogException(EConvertError("<&"), "failed");
    Logger.Log(llError, "text", "x & y");
    Logger.Log(llError, "object", {.Value = &object});
    Logger.Error("last");
    ASSERT_TRUE(viewer.WaitForOutput("last"));

    const std::string records = viewer.Output();
    EXPECT_THAT(records,
                testing::ContainsRegex("<log><indent>1</indent><timestamp>[0-9]{4}-[0-9]{2}-[0-9]{2}T([0-9]{2}:){3}"
                                       "[0-9]{3}</timestamp><loglevel>4</loglevel><logger>"));
    EXPECT_THAT(
        records,
        HasSubstr(fmt::format(
            "<logger>Till</logger><appname>{}</appname><category>Shop.Till</category><message>a &lt; b</message>"
            "<threadid>{}</threadid><processid>{}</processid><computername>{}</computername><username>{}</username></"
            "log>\n",
            ExecutablePath(), GetCurrentThreadId(), GetCurrentProcessId(), CvGetComputerName(), CvGetUserName())));
    EXPECT_THAT(records, HasSubstr("</username><exceptionclass>EConvertError</exceptionclass>"
                                   "<exceptionmsg>&lt;&amp;</exceptionmsg></log>"));
    EXPECT_THAT(records, HasSubstr("</username><value>x &amp; y</value></log>"));
    EXPECT_THAT(records, HasSubstr("&lt;Count&gt;7&lt;/Count&gt;"));
    EXPECT_THAT(records, Not(HasSubstr("from within")));
}

TEST_F(PipeForwarding, FollowsEachViewerThatAnnouncesItself) {
    AddAppender();
    for (int round = 0; round < 2; ++round) {
        Logger.Error("unheard");
        TProcess viewer(ViewerCommand);
        ASSERT_TRUE(Reaches(viewer));
        LogFromManyThreads();
        EXPECT_TRUE(Eventually([&] { return CountOf(viewer.Output(), "<message>crowd<") == cThreads * cEntries; }));
        EXPECT_THAT(viewer.Output(), Not(HasSubstr("unheard")));
        EXPECT_GE(DroppedOf(viewer.Output()), 1U);
        viewer.Signal(SIGKILL);
        viewer.Wait();
    }
}

TEST_F(PipeForwarding, WhatIsLoggedWhileItConnectsArrives) {
    const TProcess viewer(ViewerCommand);
    ASSERT_TRUE(viewer.WaitForOutput("ready"));
    AddAppender();
    for (int entry = 0; entry < 100; ++entry)
        Logger.Error("early {}", entry);
    EXPECT_TRUE(Eventually([&] { return CountOf(viewer.Output(), "<message>early ") == 100; }))
        << CountOf(viewer.Output(), "<message>early ");
    EXPECT_EQ(DroppedOf(viewer.Output()), 0U);
}

TEST_F(PipeForwarding, WhatIsLoggedWithoutAViewerIsCountedAndTold) {
    AddAppender();
    constexpr size_t cUnheard = 2000;
    for (size_t entry = 0; entry < cUnheard; ++entry)
        Logger.Error("unheard");
    TProcess viewer(ViewerCommand);
    size_t sent = 0;
    ASSERT_TRUE(LogsUntilHeard(viewer, "hello", sent));
    const std::string records = viewer.Output();
    EXPECT_EQ(CountOf(records, "<message>unheard<"), 0U);
    EXPECT_EQ(DroppedOf(records) + CountOf(records, "<message>hello<"), cUnheard + sent);
}

TEST_F(PipeForwarding, AViewerThatDoesNotReadHoldsUpNobody) {
    TProcess viewer(ViewerCommand);
    AddAppender();
    ASSERT_TRUE(Reaches(viewer));
    viewer.Signal(SIGSTOP);
    constexpr int cFlood = 5000;
    auto flood = std::async(std::launch::async, [this] {
        for (int entry = 0; entry < cFlood; ++entry)
            Logger.Error("flood {}", entry);
    });
    const bool prompt = flood.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    viewer.Signal(SIGCONT);
    flood.get();
    ASSERT_TRUE(prompt);

    size_t afters = 0;
    ASSERT_TRUE(Eventually([&] {
        Logger.Error("after");
        ++afters;
        return Contains(viewer.Output(), "<message>after<");
    }));
    // A viewer that has just woken may read too slowly for the queue once more. What is dropped then is told before the
    // next entry that goes out, so a last entry that arrives comes after every notice.
    size_t lasts = 0;
    ASSERT_TRUE(LogsUntilHeard(viewer, "last", lasts));
    const std::string records = viewer.Output();
    size_t notices = 0;
    size_t dropped = 0;
    const std::regex notice("<message>([0-9]+) log entries were dropped while the viewer");
    for (auto match = std::sregex_iterator(records.begin(), records.end(), notice); match != std::sregex_iterator();
         ++match, ++notices)
        dropped += std::stoul((*match)[1]);
    ASSERT_GT(notices, 0U) << records.substr(records.size() - std::min<size_t>(records.size(), 2000));
    // Each entry either arrived or was counted, the first of those after the pause too.
    EXPECT_EQ(CountOf(records, "<message>hello<") + CountOf(records, "<message>flood ") +
                  CountOf(records, "<message>after<") + CountOf(records, "<message>last<") + dropped,
              Hellos + cFlood + afters + lasts);
    viewer.Signal(SIGKILL);
    viewer.Wait();
}

TEST_F(PipeForwarding, AViewerThatWasStoppedBeforeTheAppenderStartedGetsEachEntryOrItsCount) {
    TProcess viewer(ViewerCommand);
    ASSERT_TRUE(viewer.WaitForOutput("ready"));
    viewer.Signal(SIGSTOP);
    AddAppender();
    constexpr size_t cWhileStopped = 2000;
    for (size_t entry = 0; entry < cWhileStopped; ++entry)
        Logger.Error("stopped {}", entry);
    viewer.Signal(SIGCONT);
    size_t sent = 0;
    ASSERT_TRUE(LogsUntilHeard(viewer, "hello", sent));
    const std::string records = viewer.Output();
    EXPECT_EQ(CountOf(records, "<message>stopped ") + CountOf(records, "<message>hello<") + DroppedOf(records),
              cWhileStopped + sent);
    viewer.Signal(SIGKILL);
    viewer.Wait();
}

TEST_F(PipeForwarding, SeveralAppendersFollowAViewerThatComesLateStopsAndIsReplaced) {
    Configure(fmt::format("[root]\nAppenders=A,B\n[A]\nClass=TCvTracelensAppenderClient\nInstance={0}\n"
                          "[B]\nClass=TCvTracelensAppenderClient\nInstance={0}\n",
                          Instance));
    constexpr size_t cAppenders = 2;
    for (int entry = 0; entry < 100; ++entry)
        Logger.Error("before {}", entry);
    std::string records;
    size_t logged = 100;
    for (int round = 0; round < 2; ++round) {
        TProcess viewer(ViewerCommand);
        ASSERT_TRUE(Reaches(viewer));
        viewer.Signal(SIGSTOP);
        for (int entry = 0; entry < 3000; ++entry)
            Logger.Error("stopped {}", entry);
        logged += 3000;
        viewer.Signal(SIGCONT);
        size_t lasts = 0;
        ASSERT_TRUE(LogsUntilHeard(viewer, "last", lasts));
        logged += lasts;
        records += viewer.Output();
        viewer.Signal(SIGKILL);
        viewer.Wait();
        for (int entry = 0; entry < 100; ++entry)
            Logger.Error("between {}", entry);
        logged += 100;
    }
    // The entries logged after the last viewer went have no viewer to be told of them.
    logged -= 100;
    const size_t arrived = CountOf(records, "<message>before ") + CountOf(records, "<message>hello<") +
                           CountOf(records, "<message>stopped ") + CountOf(records, "<message>last<") +
                           CountOf(records, "<message>between ");
    EXPECT_EQ(arrived + DroppedOf(records), (logged + Hellos) * cAppenders);
}

TEST_F(PipeForwarding, RemovingTheAppenderEndsASendThatWaitsForAStoppedViewer) {
    TProcess viewer(ViewerCommand);
    ASSERT_TRUE(viewer.WaitForOutput("ready"));
    std::async(std::launch::async, [this] { AddAppender(); }).get();
    ASSERT_TRUE(Reaches(viewer));
    viewer.Signal(SIGSTOP);
    for (int entry = 0; entry < 5000; ++entry)
        Logger.Error("flood {} {}", entry, std::string(200, 'x'));
    auto removed = std::async(std::launch::async, [] { Configure(""); });
    const bool prompt = removed.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    viewer.Signal(SIGCONT);
    removed.get();
    EXPECT_TRUE(prompt);
    viewer.Signal(SIGKILL);
    viewer.Wait();
}

TEST_F(PipeForwarding, NeverConnectsWithoutTheViewersProcess) {
    TCvNamedPipeServer impostor;
    impostor.PipeName = TracelensPipeName(Instance);
    impostor.Start();
    AddAppender();
    BroadcastMessage(TracelensStartedMessage(Instance));
    EXPECT_FALSE(Eventually([&] { return impostor.GetConnections().Count() > 0; }, 200));
}

TEST_F(PipeForwarding, AnyThreadMayAddAndRemoveTheAppender) {
    const TProcess viewer(ViewerCommand);
    ASSERT_TRUE(viewer.WaitForOutput("ready"));
    std::async(std::launch::async, [this] { AddAppender(); }).get();
    EXPECT_TRUE(Reaches(viewer));
}

class HttpForwarding : public Forwarding {
protected:
    void SetUp() override {
        Forwarding::SetUp();
        Viewer.SetBindings({URL});
        Viewer.SetOnResponse([this](auto&, TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
            response.StatusCode = Status;
            if (const auto body = request.GetBody())
                *Posts.Lock() +=
                    Concat(request.UrlData.Resource, " ", body->GetContentType(), " ", body->AsString(), "\n");
        });
        Viewer.SetActive(true);
    }

    std::string Appender(std::string_view name) const {
        return fmt::format("[{0}]\nClass=TCvTracelensAppenderHttpClient\nURL={1}{0}\nInstance={2}\n", name, URL,
                           Instance);
    }

    size_t Received(std::string_view text) const { return CountOf(*Posts.Lock(), text); }

    /// On a busy machine a post can run out of its 100 ms, so the viewer keeps announcing itself.
    [[nodiscard]] bool Until(const std::function<void()>& log, std::string_view text, size_t count = 1) {
        return Eventually([&] {
            log();
            if (Received(text) >= count)
                return true;
            BroadcastMessage(TracelensStartedMessage(Instance));
            return false;
        });
    }

    const std::string URL = fmt::format("http://127.0.0.1:{}/", FreePort());
    std::atomic<int> Status = 200;
    TCvThreadSafeObject<std::string> Posts;
    TCvHTTPServer Viewer;
};

TEST_F(HttpForwarding, StopsAtARefusalUntilTheViewerAnnouncesItself) {
    Configure("[root]\nAppenders=A\n" + Appender("A"));
    ASSERT_TRUE(Until([&] { Logger.Error("first"); }, "<message>first<"));
    EXPECT_THAT(*Posts.Lock(), HasSubstr("/A text/xml; charset=utf-8 <log><indent>0</indent>"));

    Status = 404;
    Logger.Error("refused");
    Status = 200;
    Logger.Error("unheard");
    EXPECT_TRUE(Until([&] { Logger.Error("again"); }, "again"));
    EXPECT_EQ(Received("unheard"), 0U);
}

TEST_F(HttpForwarding, ManyThreadsShareOneClient) {
    Configure("[root]\nAppenders=A\n" + Appender("A"));
    EXPECT_TRUE(Until([&] { LogFromManyThreads(); }, "<message>crowd<", cThreads * cEntries));
    const auto posts = Posts.Lock();
    EXPECT_EQ(CountOf(*posts, " <log>"), CountOf(*posts, "</log>\n"));
}

TEST_F(HttpForwarding, ASecondAppenderPostsToTheURLOfTheFirst) {
    TCvTracelensAppenderHttpClient first("A");
    first.SetConfig(TCvIniLogConfigurator(Appender("A")));
    first.Initialize();
    Configure("[root]\nAppenders=B\n" + Appender("B"));
    ASSERT_TRUE(Until([&] { Logger.Error("hello"); }, "hello"));
    EXPECT_THAT(*Posts.Lock(), testing::StartsWith("/A "));
}

}  // namespace
}  // namespace corvane::test
