/*
 * Counts the leases on an object per thread and holds up its destruction until the count is zero.
 * Take, Give and End share one mutex, so a lease is either counted before the end begins or
 * refused.
 */
#include "platform/rtl/Lease.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <fmt/core.h>

#include "platform/rtl/Exception.h"

namespace corvane {

bool TLifetimeState::Take(const void* object, TClassOf classOf) {
    const std::thread::id self = std::this_thread::get_id();
    const std::scoped_lock lock(FLock);
    if (FEnded)
        return false;
    ++FOut;
    const auto holder = std::ranges::find(FHolders, self, &std::pair<std::thread::id, int>::first);
    if (holder != FHolders.end())
        ++holder->second;
    else
        FHolders.emplace_back(self, 1);
    // A default id stands for "no thread yet". FShared stays set after the leases are given back.
    if (FFirstTaker == std::thread::id())
        FFirstTaker = self;
    else if (FFirstTaker != self)
        FShared = true;
    // Read under the lock and before the end, while the object still has its full class.
    FLeasedClass = &classOf(object);
    return true;
}

// `holder` is the thread that took the lease, which need not be the calling one.
void TLifetimeState::Give(std::thread::id holder) noexcept {
    const std::scoped_lock lock(FLock);
    const auto entry = std::ranges::find(FHolders, holder, &std::pair<std::thread::id, int>::first);
    if (entry != FHolders.end() && --entry->second == 0)
        FHolders.erase(entry);
    if (--FOut == 0)
        FGivenBack.notify_all();
}

void TLifetimeState::End(const std::type_info& endingClass) noexcept {
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(FLock);
    // Base class destructors call this again after the derived one, and return here.
    if (FEnded)
        return;
    if (std::ranges::find(FHolders, self, &std::pair<std::thread::id, int>::first) != FHolders.end())
        Abort(fmt::format("A {} may not be destroyed by a thread that holds a lease on it: in its handlers, or with a "
                          "lease that this thread took and handed on, which still counts as this thread's!",
                          ClassNameOf(endingClass)));
    // One worker thread as the sole taker leaves FShared false, yet counts as another thread when
    // the owner ends the object.
    const bool usedElsewhere = FShared || (FFirstTaker != std::thread::id() && FFirstTaker != self);
    if (usedElsewhere && FLeasedClass && *FLeasedClass != endingClass)
        Abort(fmt::format("A {0} was destroyed while another thread could use it: the destructor of {0} must begin "
                          "with {1}.",
                          ClassNameOf(*FLeasedClass), FEndCall));
    // Set before the wait, which releases the lock and would otherwise let new leases in.
    FEnded = true;
    FGivenBack.wait(lock, [this] { return FOut == 0; });
}

bool TLifetimeState::HasEnded() const {
    const std::scoped_lock lock(FLock);
    return FEnded;
}

void TLifetimeState::Abort(const std::string& message) noexcept {
    std::fputs((message + "\n").c_str(), stderr);
    std::abort();
}

}  // namespace corvane
