/*
 * Exercises threads, the application object, window messages and Synchronize, with the test itself
 * running on the main thread. A window's messages are handled by the thread that made it, and only
 * when that thread processes messages or waits in a call that does. The tests therefore choose
 * their waiting calls with care: a plain block on the main thread would stall whatever depends on
 * it.
 */
#include "platform/rtl/Messages.h"

#include <csignal>
#include <future>
#include <thread>

#include "platform/rtl/Application.h"
#include "platform/rtl/Thread.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

using testing::ElementsAre;

TEST(Thread, RunsUntilTerminatedAndKeepsWhatItThrew) {
    class TWorker : public TThread {
        void Execute() override {
            EXPECT_TRUE(IsCurrentThread() && !IsMainThread());
            EXPECT_TRUE(Eventually([&] { return GetTerminated(); }));
            // By default this signal ends the process, so reaching the next line shows that it
            // does not do so here.
            raise(SIGPIPE);
            throw EAbort("stopped");
        }
    } worker;
    worker.Start();
    EXPECT_FALSE(worker.FinishedEvent().IsSet());
    worker.Terminate();
    worker.WaitFor();
    EXPECT_EQ(ErrorOf([&] { std::rethrow_exception(worker.GetFatalException()); }), "EAbort: stopped");
    EXPECT_THROW(worker.Start(), EAssertionFailed);
}

TEST(Application, GetsTheExceptionsThatHaveNoCaller) {
    // The handler stays installed after the test, so the string it writes to must live as long as
    // the program.
    static TCvThreadSafeObject<std::string> reported;
    Application().OnException = [](const std::exception& error) { *reported.Lock() += error.what(); };
    const THiddenWindow window([](TMessage&) { throw Exception("window "); });
    PostMessage(window.GetHandle(), {});
    // Handles the window's exception before the thread is started, which fixes the order of the
    // two texts.
    ProcessMessages();
    CvRunThreaded([] { throw Exception("thread"); });
    EXPECT_TRUE(Eventually([] { return *reported.Lock() == "window thread"; }));
}

TEST(Application, RunsUntilItIsSignalled) {
    // Raised from within a handler, the signal arrives when Run is already processing messages.
    const THiddenWindow window([](TMessage&) { raise(SIGTERM); });
    PostMessage(window.GetHandle(), {});
    Application().Run();
    EXPECT_TRUE(Application().GetTerminated());
}

TEST(Messages, ASentOneOvertakesThePostedOnesAndReturnsItsResult) {
    std::vector<std::uint32_t> handled;
    const THiddenWindow window([&](TMessage& message) {
        EXPECT_TRUE(IsMainThread());
        handled.push_back(message.Msg);
        message.Result = message.LParam * 2;
    });
    PostMessage(window.GetHandle(), {.Msg = 1});
    PostMessage(window.GetHandle(), {.Msg = 2});
    TEvent answered;
    const std::jthread sender([&] {
        EXPECT_EQ(SendMessage(window.GetHandle(), {.Msg = 3, .LParam = 21}), 42);
        answered.SetEvent();
    });
    // With mfSent, the wait handles sent messages only. Message 3 is answered here with 21 * 2 =
    // 42, while 1 and 2 stay queued until ProcessMessages.
    MsgWaitFor(answered, cPatience, mfSent);
    ProcessMessages();
    EXPECT_THAT(handled, ElementsAre(3, 1, 2));
}

TEST(Messages, TwoThreadsMaySendToEachOther) {
    std::atomic<HWND> other = HWND::None;
    // The other thread is itself waiting in SendMessage when this call reaches it, so a waiting
    // sender must go on answering. It replies 10, and adding 1 gives the 11 expected below.
    const THiddenWindow window([&](TMessage& message) { message.Result = SendMessage(other, {}) + 1; });
    std::atomic<std::intptr_t> result = 0;
    const std::jthread thread([&] {
        const THiddenWindow own([](TMessage& message) { message.Result = 10; });
        other = own.GetHandle();
        result = SendMessage(window.GetHandle(), {});
    });
    EXPECT_TRUE(Eventually([&] { return result == 11; }));
}

TEST(Messages, AWindowThatEndsDropsItsMessages) {
    std::unique_ptr<THiddenWindow> window;
    int calls = 0;
    window = std::make_unique<THiddenWindow>([&](TMessage&) {
        // The handler destroys its own window and then still uses its captures, so the function
        // must stay alive until the call returns.
        window.reset();
        ++calls;
    });
    const HWND handle = window->GetHandle();
    const auto payload = std::make_shared<int>();
    PostMessage(handle, {});
    PostMessage(handle, {.Payload = payload});
    ProcessMessages();
    EXPECT_EQ(calls, 1);
    // Dropping the second message also released its copy of the payload.
    EXPECT_EQ(payload.use_count(), 1);
    EXPECT_FALSE(PostMessage(handle, {}));
}

TEST(Messages, AWindowThatEndsReleasesItsSendersWithoutFurtherProcessing) {
    for (int i = 0; i < 300; ++i) {
        auto window = std::make_unique<THiddenWindow>([](TMessage& message) { message.Result = 1; });
        TEvent started;
        // The handle is copied because the window pointer may be reset while this thread runs. The
        // answer 0 instead of 1 means the handler never ran.
        const std::jthread sender([&, handle = window->GetHandle()] {
            started.SetEvent();
            EXPECT_EQ(SendMessage(handle, {}), 0);
        });
        started.WaitFor();
        // Depending on timing, this falls before, during or after the send, hence the many rounds.
        // A sender that was not released would hang the join at the end of the round.
        window.reset();
    }
}

TEST(Synchronize, RunsOnTheMainThreadAndRethrows) {
    auto error = std::async(std::launch::async, [] {
        return ErrorOf([] { Synchronize([] { throw Exception(IsMainThread() ? "main" : "other"); }); });
    });
    // Calling get() at once would block the main thread, which the synchronized call needs in
    // order to run.
    ASSERT_TRUE(Eventually([&] { return error.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(error.get(), "Exception: main");
}

TEST(Synchronize, CanBeCancelledWhileTheMainThreadIsBusy) {
    TEvent cancel;
    auto began = std::async(std::launch::async, [&] { return Synchronize([] { FAIL(); }, &cancel); });
    // Returns when the call has been queued, without running it, so the cancellation meets a call
    // that is still waiting.
    WaitMessage(cPatience);
    cancel.SetEvent();
    EXPECT_FALSE(began.get());
    // Would run the cancelled call, and so fail the test, if it were still in the queue.
    ProcessMessages();
}

}  // namespace
}  // namespace corvane::test
