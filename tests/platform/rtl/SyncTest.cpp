#include "platform/rtl/Sync.h"

#include <barrier>
#include <future>
#include <shared_mutex>
#include <thread>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Thread.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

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
    section.Leave();
    EXPECT_FALSE(otherEnters());
    section.Leave();
    EXPECT_TRUE(otherEnters());

    TCvThreadSafeObject<int> counter;
    RunOnThreads(4, [&] {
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
    event.SetEvent();
    waiters.wait();
    EXPECT_TRUE(event.IsSet());
}

TEST(Event, WaitingOnSeveralTakesOnlyTheFirstThatIsSet) {
    TEvent events[] = {TEvent(false), TEvent(false, true), TEvent(false, true)};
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
            if ((result = WaitForMultipleObjects({&stop, &work}, total % 2)) == 1) {
                ++total;
                taken.SetEvent();
            }
        }
    });
    for (int i = 0; i < 300; ++i) {
        work.SetEvent();
        EXPECT_EQ(taken.WaitFor(cPatience), wrSignaled);
    }
    stop.SetEvent();
    workers.wait();
    EXPECT_EQ(total, 300);
}

TEST(Event, AWokenWaiterMayDestroyIt) {
    for (int i = 0; i < 200; ++i) {
        auto event = std::make_unique<TEvent>();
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
                allReading.arrive_and_wait();
                const std::shared_lock again(lock);
                {
                    const std::scoped_lock writing(lock);
                    const std::scoped_lock writingAgain(lock);
                    ++value;
                }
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
        static TLateUser user;
        CvSetThreadName("a name too long to be stored in place");
        user.Lock.BeginRead();
        user.Lock.EndRead();
        std::exit(0);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "a name too long to be stored in place");
}

}  // namespace
}  // namespace corvane::test
