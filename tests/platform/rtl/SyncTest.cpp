/*
 * Exercises locks, events, per-thread state and processor counting under real concurrency.
 * RunOnThreads starts the threads, often inside std::async so that the main thread can signal or
 * write meanwhile, and the bodies share the test's locals by reference. Barriers and events force
 * the interleavings that matter, so a broken primitive shows up as a wrong count or a hang. The
 * processor test reads made-up cgroup files from a temporary folder and narrows its own affinity
 * for a moment.
 */
#include "platform/rtl/Sync.h"

#include <sched.h>

#include <barrier>
#include <csignal>
#include <future>
#include <map>
#include <shared_mutex>
#include <thread>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Thread.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

// Each jthread joins when the vector is destroyed, so the call returns only after every body has
// finished.
void RunOnThreads(int count, const std::function<void()>& body) {
    std::vector<std::jthread> threads;
    while (count-- > 0)
        threads.emplace_back(body);
}

TEST(CriticalSection, IsReentrantAndExclusive) {
    TCvCriticalSection section;
    const auto otherEnters = [&] {
        return std::async([&] { return section.TryEnter(20) && (section.Leave(), true); }).get();
    };
    section.Enter();
    EXPECT_TRUE(section.TryEnter());
    // Enter and TryEnter made the depth two; this Leave brings it to one, so other threads must
    // still be kept out.
    section.Leave();
    EXPECT_FALSE(otherEnters());
    section.Leave();
    EXPECT_TRUE(otherEnters());

    TCvThreadSafeObject<int> counter;
    RunOnThreads(4, [&] {
        // The temporary from Lock() lives to the end of the statement, so the increment happens
        // under the lock: 4 threads times 20,000 give 80,000.
        for (int i = 0; i < 20'000; ++i)
            ++*counter.Lock();
    });
    EXPECT_EQ(*counter.Lock(), 80'000);
}

TEST(Event, AManualOneWakesEveryWaiter) {
    TEvent event;
    const std::uint64_t start = GetTickCount64();
    EXPECT_EQ(event.WaitFor(30), wrTimeout);
    EXPECT_GE(GetTickCount64() - start, 30u);

    const auto waiters = std::async(RunOnThreads, 4, [&] { EXPECT_EQ(event.WaitFor(cPatience), wrSignaled); });
    // Whether the four are already waiting does not matter: the event stays set, so a late one
    // returns at once.
    event.SetEvent();
    waiters.wait();
    EXPECT_TRUE(event.IsSet());
}

TEST(Event, WaitingOnSeveralTakesOnlyTheFirstThatIsSet) {
    TEvent events[] = {TEvent(false), TEvent(false, true), TEvent(false, true)};
    // The first call takes the signal of event 1, the second that of event 2, and the third finds
    // none left.
    for (const std::uint32_t expected : {1u, 2u, WAIT_TIMEOUT})
        EXPECT_EQ(WaitForMultipleObjects({&events[0], &events[1], &events[2]}, 0), expected);
}

TEST(Event, EachSignalOfAnAutomaticOneIsTakenOnceDespiteTimeOuts) {
    TEvent work(false);
    TEvent taken(false);
    TEvent stop;
    std::atomic<int> total = 0;
    const auto workers = std::async(RunOnThreads, 3, [&] {
        for (std::uint32_t result = WAIT_TIMEOUT; result != 0;) {
            // The parity of total switches the time-out between 0 and 1, so expiry keeps racing
            // with the signals. Result 0 means stop; a time-out just loops.
            if ((result = WaitForMultipleObjects({&stop, &work}, total % 2)) == 1) {
                ++total;
                taken.SetEvent();
            }
        }
    });
    for (int i = 0; i < 300; ++i) {
        work.SetEvent();
        // Waiting for the answer before the next SetEvent keeps two signals from merging into one,
        // which would leave total short of 300.
        EXPECT_EQ(taken.WaitFor(cPatience), wrSignaled);
    }
    stop.SetEvent();
    workers.wait();
    EXPECT_EQ(total, 300);
}

TEST(Event, AWokenWaiterMayDestroyIt) {
    for (int i = 0; i < 200; ++i) {
        auto event = std::make_unique<TEvent>();
        // The waiter may free the event while SetEvent is still returning on this thread, so
        // SetEvent must not touch the object once a waiter can go on.
        const std::jthread setter(&TEvent::SetEvent, event.get());
        event->WaitFor();
        event.reset();
    }
}

TEST(ReadWriteLock, ReadersShareItAndMayAllBecomeTheWriter) {
    TMultiReadExclusiveWriteSynchronizer lock;
    std::barrier allReading(3);
    std::barrier allDone(3);
    int value = 0;
    RunOnThreads(3, [&] {
        for (int round = 1; round <= 50; ++round) {
            {
                const std::shared_lock reading(lock);
                // Nobody asks to write before all three hold a read lock, so the upgrades compete
                // with one another.
                allReading.arrive_and_wait();
                const std::shared_lock again(lock);
                {
                    const std::scoped_lock writing(lock);
                    const std::scoped_lock writingAgain(lock);
                    ++value;
                }
                // After a thread's own write in round 2, for example, the value lies between 4 and
                // 6.
                EXPECT_LE(value, round * 3);
            }
            allDone.arrive_and_wait();
        }
    });
    EXPECT_EQ(value, 150);
}

TEST(ReadWriteLock, AWriterGetsInBetweenBusyReaders) {
    TMultiReadExclusiveWriteSynchronizer lock;
    int writes = 0;
    const auto readers = std::async(RunOnThreads, 3, [&] {
        for (bool done = false; !done;) {
            const std::shared_lock reading(lock);
            // A writer may be queued by now. A thread that already reads must still be let in, or
            // the two would wait for each other forever.
            const std::shared_lock again(lock);
            done = writes == 100;
        }
    });
    for (int i = 0; i < 100; ++i) {
        const std::scoped_lock writing(lock);
        const std::shared_lock reading(lock);
        ++writes;
    }
}

TEST(ThreadState, ServesTheDestructorsOfStaticObjects) {
    struct TLateUser {
        ~TLateUser() {
            const std::shared_lock reading(Lock);
            std::fputs(CvGetThreadName().c_str(), stderr);
        }
        TMultiReadExclusiveWriteSynchronizer Lock;
    };
    const auto run = [] {
        // std::exit destroys the calling thread's thread-local objects before the static ones, so
        // this destructor uses the lock and the thread name after those are gone.
        static TLateUser user;
        CvSetThreadName("a name too long to be stored in place");
        user.Lock.BeginRead();
        user.Lock.EndRead();
        std::exit(0);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "a name too long to be stored in place");
}

bool BlocksPipeSignal() {
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

TEST(ThreadState, KnowsWhichThreadsBlockSignals) {
    std::promise<std::pair<bool, bool>> ours;
    CvRunThreaded([&] { ours.set_value({ThreadBlocksSignals(), BlocksPipeSignal()}); });
    EXPECT_EQ(ours.get_future().get(), std::pair(true, true));
    std::pair<bool, bool> other;
    std::thread([&] { other = {ThreadBlocksSignals(), BlocksPipeSignal()}; }).join();
    EXPECT_EQ(other, std::pair(false, false));
}

TEST(Processors, CountThoseTheProcessMayUse) {
    const TTempDir root;
    const auto limitedTo = [&](const std::string& groups, const std::map<std::string, std::string>& files) {
        root.Write("proc/self/cgroup", groups);
        for (const auto& [name, text] : files)
            root.Write("sys/fs/cgroup/" + name, text);
        return UsableProcessorCount(root.Path());
    };
    const unsigned all = UsableProcessorCount("/nowhere");
    ASSERT_GE(all, 1U);
    // 150000 / 100000 is 1.5, which counts as 2 processors; below, 50000 / 100000 counts as 1.
    EXPECT_EQ(limitedTo("0::/a\n", {{"a/cpu.max", "150000 100000\n"}}), std::min(all, 2U));
    EXPECT_EQ(limitedTo("0::/b\n", {{"b/cpu.max", "max 100000\n"}}), all);
    EXPECT_EQ(limitedTo("4:memory:/c\n2:cpu,cpuacct:/c\n", {{"cpu,cpuacct/c/cpu.cfs_quota_us", "50000\n"},
                                                            {"cpu,cpuacct/c/cpu.cfs_period_us", "100000\n"}}),
              1U);
    EXPECT_EQ(limitedTo("2:cpu,cpuacct:/d\n",
                        {{"cpu,cpuacct/d/cpu.cfs_quota_us", "-1\n"}, {"cpu,cpuacct/d/cpu.cfs_period_us", "100000\n"}}),
              all);

    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    // Processor 0 may be outside the allowed set, so the first one inside it is taken.
    for (int processor = 0; processor < CPU_SETSIZE; ++processor) {
        if (CPU_ISSET(processor, &before)) {
            CPU_SET(processor, &one);
            break;
        }
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(UsableProcessorCount("/nowhere"), 1U);
    sched_setaffinity(0, sizeof before, &before);
}

}  // namespace
}  // namespace corvane::test
