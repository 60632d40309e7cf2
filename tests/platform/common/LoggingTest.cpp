/*
 * Drives the logger tree through appenders that record, throw, block or report their own
 * destruction, and compares what came out with what was logged. An entry passes from a named
 * logger to the appenders it inherits or owns; the recording appender turns it into a line in a
 * shared journal. The root logger and the journal belong to the whole process, and the
 * expectations list only the entries of their own test, so both must start out empty.
 */
#include "platform/common/Logging.h"

#include <thread>

#include "platform/rtl/Text.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using testing::ElementsAre;

class TCallingAppender : public TCvBaseAppender {
public:
    explicit TCallingAppender(std::function<void(const TCvLogEntry&)> write)
        : TCvBaseAppender("Calling"), FWrite(std::move(write)) {}

    void Write(const TCvLogEntry& entry) override { FWrite(entry); }

private:
    std::function<void(const TCvLogEntry&)> FWrite;
};

std::vector<std::string> journal;

class TJournalAppender : public TCvBaseAppender {
public:
    using TCvBaseAppender::TCvBaseAppender;

    // The section of this appender must have a Prefix, because the result is dereferenced as it
    // is. An appender built directly by a test never comes here and writes with an empty prefix.
    void SetConfig(const ICvLogConfigurator& config) override { FPrefix = *config.GetSetting(GetName(), "Prefix"); }
    // Asks for a logger in the middle of being set up, which would hang if a lock that cannot be
    // taken twice were held around this call.
    void Initialize() override { TCvLogger::GetLogger("Needed.By.An.Appender"); }
    void Write(const TCvLogEntry& entry) override {
        journal.push_back(Concat(FPrefix, entry.LoggerName, " ", entry.Message));
    }

private:
    std::string FPrefix;
};

/// Fails the test when it is formatted.
struct TUnwanted {};

}  // namespace
}  // namespace corvane::test

template <>
struct fmt::formatter<corvane::test::TUnwanted> : formatter<string_view> {
    // Runs only when the argument is really formatted, so a call below the current level must
    // return before it reaches this.
    auto format(corvane::test::TUnwanted, format_context& context) const {
        ADD_FAILURE() << "a disabled call formatted its arguments";
        return context.out();
    }
};

namespace corvane::test {
namespace {

TEST(Logging, LevelsAndAppendersAreInherited) {
    TCvLogger& leaf = TCvLogger::GetLogger("App.Orders");
    TCvLogger& app = TCvLogger::GetLogger("app");
    // Names are matched without regard to case, and the spelling that came first stays: the
    // journal later says "App.Orders".
    EXPECT_EQ(&app.GetChild("ORDERS"), &leaf);
    const auto appender = std::make_shared<TJournalAppender>("Journal");
    TCvLogger::Root().AddAppender(appender);

    leaf.Info("{}", TUnwanted());
    app.SetLevel(llInfo);
    leaf.Info("order {}", 1);
    leaf.SetLevel(llOff);
    leaf.Error("{}", TUnwanted());
    // Without a level of its own the leaf takes that of "app" again, hence llInfo below.
    leaf.SetLevel(std::nullopt);
    app.GetChild("Late").Info("too");
    TCvLogger::Root().RemoveAppender(*appender);
    leaf.Error("unheard");

    EXPECT_THAT(journal, ElementsAre("root.App.Orders order 1", "root.App.Late too"));
    EXPECT_EQ(leaf.GetLevel(), llInfo);
    // The local pointer is the last owner, so the loggers kept no copy after the removal.
    EXPECT_EQ(appender.use_count(), 1);
}

TEST(Logging, AConfigurationReachesPresentAndFutureLoggers) {
    const auto configure = [](std::string_view text) {
        TCvLogger::Root().SetConfig(std::make_shared<TCvIniLogConfigurator>(text));
    };
    // The configuration names the class as text, so it has to be registered before the first
    // configure.
    RegisteredAppenders().Add<TJournalAppender>();
    TCvLogger& present = TCvLogger::GetLogger("Present");
    // Future does not exist yet, and its settings must wait for it. Both it and its parent list J,
    // yet "3" may reach J only once.
    configure("[root.Present]\nLevel=Debug\nAppenders=J\n[root.Present.Future]\nLevel=error\nAppenders=J, K\n"
              "[J]\nClass=TJournalAppender\nPrefix=j:\n[K]\nClass=TJournalAppender\nPrefix=k:");
    present.Debug("1");
    present.GetChild("Future").Warning("2");
    present.GetChild("Future").Error("3");
    // The new configuration replaces the earlier one along with its appenders, so "4" is not
    // written.
    configure("");
    present.Error("4");
    EXPECT_THAT(journal, ElementsAre("j:root.Present 1", "j:root.Present.Future 3", "k:root.Present.Future 3"));

    EXPECT_THROW(configure("[root]\nLevel=loud"), EInvalidArgument);
    EXPECT_THROW(configure("[root]\nAppenders=Nowhere"), EInvalidArgument);
}

TEST(Logging, AnAppenderThatThrowsOrLogsHarmsNobody) {
    TCvLogger& root = TCvLogger::Root();
    // Stands before the journal, so its exception must not keep "once" from the next appender. The
    // nested "echo" has to be dropped, or each one would cause another.
    root.AddAppender(std::make_shared<TCallingAppender>([&](const TCvLogEntry&) {
        root.Error("echo");
        throw Exception("broken");
    }));
    root.AddAppender(std::make_shared<TJournalAppender>("Journal"));
    root.Error("once");
    EXPECT_THAT(journal, ElementsAre("root once"));
}

TEST(Logging, ASlowAppenderHoldsUpOnlyItsCaller) {
    TEvent entered;
    TEvent release;
    auto appender = std::make_shared<TCallingAppender>([&](const TCvLogEntry& entry) {
        if (entry.Message == "slow") {
            entered.SetEvent();
            EXPECT_EQ(release.WaitFor(cPatience), wrSignaled);
        }
    });
    TCvLogger::Root().AddAppender(appender);
    // Declared after the events and the appender, so it is joined before they are destroyed.
    const std::jthread slow([] { TCvLogger::Root().Error("slow"); });
    entered.WaitFor();
    // These calls run while the other thread is inside Write. If one of them waited for it,
    // release would not be set in time and the wait in the appender would fail.
    TCvLogger::Root().Error("quick");
    TCvLogger::GetLogger("New").SetLevel(llAll);
    TCvLogger::Root().RemoveAppender(*appender);
    // Gives up the test's own reference during the slow Write, so the logger has to keep the
    // appender alive for that call.
    appender.reset();
    release.SetEvent();
}

TEST(Logging, TheConsoleGetsOneLineForEachEntry) {
    TCvLogger& logger = TCvLogger::GetLogger("Web");
    logger.SetLevel(llDebug);
    logger.AddAppender(std::make_shared<TCvConsoleAppender>());
    testing::internal::CaptureStderr();
    {
        const TCvLogScope scope(&logger, "GET {}", "/\n\x1B");
        logger.Log(llInfo, "Body", "a\r\nb");
        logger.LogException(EAbort("gone"));
    }
    using testing::EndsWith;
    // Four lines end in four line breaks, which gives a fifth, empty token.
    EXPECT_THAT(CvTokenize(testing::internal::GetCapturedStderr(), '\n'),
                ElementsAre(EndsWith("root.Web: > GET /\\n\\x1B"), EndsWith("root.Web: Body | a\\r\\nb"),
                            EndsWith("root.Web: EAbort: gone"), EndsWith("root.Web: < GET /\\n\\x1B"), ""));
}

TEST(Logging, AppendersAreReleasedAtExitBeforeWhatTheyUse) {
    struct TFarewell {
        const char* Text;
        ~TFarewell() {
            TCvLogger::GetLogger("Late").Error("still safe");
            std::fputs(Text, stderr);
        }
    };
    struct TAppender : TCvBaseAppender {
        using TCvBaseAppender::TCvBaseAppender;
        // The service is built only now, after the logger has taken its first appender, so
        // destroying statics in plain reverse order could end it before the appender that uses it.
        void Initialize() override { static const TFarewell service{"service;"}; }
        void Write(const TCvLogEntry&) override {}
        TFarewell Farewell{"appender;"};
    };
    const auto run = [] {
        TCvLogger::Root().AddAppender(std::make_shared<TJournalAppender>("Earlier"));
        TCvLogger::Root().AddAppender(std::make_shared<TAppender>("Later"));
        std::exit(0);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The two texts must be adjacent, so the entry logged between them may not reach stderr.
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "appender;service;");
}

}  // namespace
}  // namespace corvane::test
