/*
 * Checks that an object used by several threads is destroyed only after the leases on it are given
 * back. TShared holds the TLifetime, and the destructors call End before their class's own members
 * go. Users get a TLease from the lifetime or from a TLeaseReference, which may outlive the object
 * and then yields an empty lease. The death tests cover what cannot be waited out: a thread
 * destroying what it has leased itself, and a class whose destructor does not end the lifetime
 * first.
 */
#include "platform/rtl/Lease.h"

#include <atomic>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Sync.h"
#include "tests/support/Support.h"

namespace corvane::test {
namespace {

/// Ends its lifetime first, as each class of such an object must.
class TShared {
public:
    virtual ~TShared() { End(); }
    virtual std::string Name() const { return "shared"; }

    // The text "End()" comes back in the abort message as the call a destructor must begin with.
    TLifetime<TShared> Lifetime{this, "End()"};

protected:
    // Inside a destructor, typeid(*this) names the class whose destructor is running, not the
    // class the object was created as. This tells the lifetime how far destruction has already
    // come.
    void End() { Lifetime.End(typeid(*this)); }
};

class TCarefulMiddle : public TShared {
public:
    // When this body is left, FName is destroyed and Name falls back to the base version, so
    // waiting for leases must come before that. In a TCarefulLeaf this is a repeated call, as the
    // leaf's destructor has already ended the lifetime.
    ~TCarefulMiddle() override { End(); }
    std::string Name() const override { return FName; }

private:
    std::string FName = "middle";
};

/// Has state and an override, and no destructor that ends the lifetime first.
class TCarelessLeaf : public TCarefulMiddle {
public:
    std::string Name() const override { return FName; }

private:
    std::string FName = "leaf";
};

// Differs from TCarelessLeaf in its destructor alone, so a different outcome can come only from
// there.
class TCarefulLeaf : public TCarefulMiddle {
public:
    ~TCarefulLeaf() override { End(); }
    std::string Name() const override { return FName; }

private:
    std::string FName = "leaf";
};

TEST(Lease, TheEndWaitsForLeasesOutAndLetsNoneBeTakenFromThenOn) {
    auto object = std::make_unique<TCarefulLeaf>();
    const TLeaseReference<TShared> reference = object->Lifetime.GetReference();
    TEvent taken;
    TEvent release;
    std::atomic<bool> ended = false;
    auto user = std::async(std::launch::async, [&] {
        const TLease<TShared> lease = reference.Lease();
        taken.SetEvent();
        release.WaitFor();
        // The suffix would appear if the destruction had completed while this lease was still out.
        return lease->Name() + (ended ? " after the end" : "");
    });
    // Destruction may start only once the lease is surely held; otherwise the user might get an
    // empty one.
    ASSERT_EQ(taken.WaitFor(cPatience), wrSignaled);
    auto destroying = std::async(std::launch::async, [&] {
        object.reset();
        ended = true;
    });
    EXPECT_TRUE(Eventually([&] { return reference.HasEnded(); }));
    // A reference kept from before the end yields nothing once the end has begun, on any thread.
    EXPECT_FALSE(reference.Lease());
    EXPECT_FALSE(std::async(std::launch::async, [&] { return bool(reference.Lease()); }).get());
    // The destroying thread is still inside reset(), held up by the lease taken above.
    EXPECT_FALSE(ended);
    release.SetEvent();
    EXPECT_EQ(user.get(), "leaf");
    destroying.get();
    EXPECT_TRUE(ended);
}

TEST(Lease, ManyThreadsTakeLeasesWhileTheObjectEnds) {
    for (int round = 0; round < 20; ++round) {
        auto object = std::make_unique<TCarefulLeaf>();
        const TLeaseReference<TShared> reference = object->Lifetime.GetReference();
        std::atomic<int> wrong = 0;
        std::atomic<int> taken = 0;
        std::vector<std::jthread> users;
        for (int i = 0; i < 4; ++i)
            users.emplace_back([&, copy = reference] {
                // An empty lease is the only way out of this loop, so each thread runs until the
                // object has ended.
                while (TLease<TShared> lease = copy.Lease()) {
                    TLease<TShared> moved = std::move(lease);
                    wrong += moved->Name() != "leaf";
                    ++taken;
                }
            });
        // Waits until leases are being taken at full speed, so that the end falls into the middle
        // of it.
        ASSERT_TRUE(Eventually([&] { return taken > 100; }));
        object.reset();
        // Clearing the vector joins the threads, after which the count of wrong names is final.
        users.clear();
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Lease, AMovedLeaseIsGivenBackOnceAndLeavesNoCountBehind) {
    // The optional keeps the object inside itself, so the later emplace builds the next one at the
    // same address.
    std::optional<TCarefulLeaf> object(std::in_place);
    {
        TLease<TShared> lease = object->Lifetime.Lease();
        TLease<TShared> moved(std::move(lease));
        lease = std::move(moved);
        // Each move, the cast included, hands the one lease on and leaves its source empty, so it
        // is given back once, when narrowed goes.
        const TLease<TCarefulLeaf> narrowed = std::move(lease).StaticCast<TCarefulLeaf>();
        EXPECT_FALSE(lease);
        EXPECT_EQ(narrowed->Name(), "leaf");
    }
    // Neither this object's end nor that of another at the same address finds a lease of this thread.
    object.reset();
    object.emplace();
    object->Lifetime.Lease().Reset();
    object.reset();
}

using LeaseDeathTest = testing::Test;

TEST_F(LeaseDeathTest, AThreadThatEndsWhatItHoldsAbortsAtOnce) {
    // This style starts the test program afresh for the dying part instead of only forking, which
    // matters where other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Waiting for its own lease would block the thread forever, so it aborts instead.
    EXPECT_DEATH(
        {
            auto* object = new TCarefulLeaf;
            const TLease<TShared> lease = object->Lifetime.Lease();
            delete object;
        },
        "A .*TCarefulLeaf may not be destroyed by a thread that holds a lease on it");
}

TEST_F(LeaseDeathTest, AClassThatDoesNotEndFirstAbortsAtAnyDepth) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto useElsewhereAndDestroy = [](auto object) {
        // The lease is given back before get() returns. None is out when the object goes, so the
        // abort below follows from the earlier use on another thread, not from a lease still held.
        std::async(std::launch::async, [&] { object->Lifetime.Lease()->Name(); }).get();
        object.reset();
    };
    EXPECT_DEATH(useElsewhereAndDestroy(std::make_unique<TCarelessLeaf>()),
                 "A .*TCarelessLeaf was destroyed while another thread could use it: the destructor of "
                 ".*TCarelessLeaf must begin with End\\(\\)\\.");
    // Used by its own thread alone, it has nobody to wait for.
    auto alone = std::make_unique<TCarelessLeaf>();
    alone->Lifetime.Lease()->Name();
    alone.reset();
    useElsewhereAndDestroy(std::make_unique<TCarefulLeaf>());
}

}  // namespace
}  // namespace corvane::test
