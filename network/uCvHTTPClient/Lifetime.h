#pragma once

#include <memory>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Sync.h"

namespace corvane {

/// Counts the leases of the calling thread on an object; the count after the change.
int CountLeasesOfThisThread(const void* object, int change);

/// What a thread uses of an object that lives by a TCvLifetime: while the lease lives, the object does too.
template <class T>
class TCvLease {
public:
    explicit TCvLease(const std::weak_ptr<T>& object) : FObject(object.lock()) {
        if (FObject)
            CountLeasesOfThisThread(FObject.get(), +1);
    }
    ~TCvLease() {
        if (FObject)
            CountLeasesOfThisThread(FObject.get(), -1);
    }
    TCvLease(TCvLease&& other) noexcept : FObject(std::move(other.FObject)) {}
    TCvLease(const TCvLease&) = delete;
    TCvLease& operator=(const TCvLease&) = delete;

    explicit operator bool() const { return FObject != nullptr; }
    T& operator*() const { return *FObject; }
    T* operator->() const { return FObject.get(); }

private:
    std::shared_ptr<T> FObject;
};

/// Lets other objects refer to one that its owner destroys, and makes that destruction wait for them: `End`, which the
/// object's destructor calls first, lets no new lease be taken, and returns when the last one has been given back.
/// A thread that holds a lease and ends the object fails at once, since it would wait for itself.
template <class T>
class TCvLifetime {
public:
    explicit TCvLifetime(T* object)
        : FReleased(std::make_shared<TEvent>()), FSelf(object, [released = FReleased](T*) { released->SetEvent(); }) {}
    ~TCvLifetime() { End(); }
    TCvLifetime(const TCvLifetime&) = delete;
    TCvLifetime& operator=(const TCvLifetime&) = delete;

    /// Empty once `End` has begun.
    std::weak_ptr<T> GetWeak() const { return FSelf; }

    void End() {
        if (!FSelf)
            return;
        CvAssert(
            CountLeasesOfThisThread(FSelf.get(), 0) == 0,
            "An HTTP client or session may not be destroyed by a thread that is using it, such as in its handlers!");
        FSelf.reset();
        FReleased->WaitFor();
    }

private:
    const std::shared_ptr<TEvent> FReleased;
    std::shared_ptr<T> FSelf;
};

}  // namespace corvane
