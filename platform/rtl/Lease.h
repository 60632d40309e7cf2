#pragma once

// Objects that other threads use while their owner destroys them. The object holds a TLifetime of itself, others refer
// to it through a TLeaseReference, and each use holds a TLease. Ending the lifetime lets no new lease be taken and
// waits for those that are out, so it comes before any part of the object is destroyed: the destructor of each class
// of the object begins with it. Leaving that out in a derived class is caught at its end, at any depth of derivation.

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace corvane {

/// What a TLifetime shares with the references to its object and their leases. Thread-safe.
class TLifetimeState {
public:
    using TClassOf = const std::type_info& (*)(const void* object);

    /// `endCall` names what each destructor must begin with, for the message of a misuse.
    explicit TLifetimeState(std::string_view endCall) : FEndCall(endCall) {}

    /// Counts a lease of the calling thread, and notes the object's class as it is now; false, with nothing counted,
    /// once the end has begun.
    bool Take(const void* object, TClassOf classOf);
    void Give(std::thread::id holder) noexcept;
    /// Lets no new lease be taken and waits until all are given back; does nothing once ended. `endingClass` is the
    /// class whose destructor calls it. Reports and aborts the program when the calling thread holds a lease, for it
    /// would wait for itself, and when another thread used the object as a class that is no longer there: its
    /// destructor did not begin with the end call, while that thread may have run its overrides on what was left.
    void End(const std::type_info& endingClass) noexcept;
    bool HasEnded() const;

private:
    [[noreturn]] static void Abort(const std::string& message) noexcept;

    const std::string FEndCall;
    mutable std::mutex FLock;
    std::condition_variable FGivenBack;
    bool FEnded = false;
    int FOut = 0;
    /// The threads that hold leases, each with its number of them.
    std::vector<std::pair<std::thread::id, int>> FHolders;
    /// Whether a thread other than the first has taken a lease.
    bool FShared = false;
    std::thread::id FFirstTaker;
    /// The object's class as the latest lease found it.
    const std::type_info* FLeasedClass = nullptr;
};

template <class T>
class TLeaseReference;

/// A claim on an object: while any is held, the object's end waits. Empty when the object had begun to end. Hold it
/// briefly, on the thread that took it; it moves, but is never copied.
template <class T>
class TLease {
public:
    TLease() = default;
    TLease(std::nullptr_t) {}
    TLease(TLease&& other) noexcept
        : FState(std::move(other.FState)), FObject(std::exchange(other.FObject, nullptr)), FHolder(other.FHolder) {}
    TLease& operator=(TLease&& other) noexcept {
        if (this != &other) {
            Reset();
            FState = std::move(other.FState);
            FObject = std::exchange(other.FObject, nullptr);
            FHolder = other.FHolder;
        }
        return *this;
    }
    ~TLease() { Reset(); }

    /// Gives the claim up early.
    void Reset() noexcept {
        if (std::exchange(FObject, nullptr))
            FState->Give(FHolder);
        FState.reset();
    }

    explicit operator bool() const { return FObject != nullptr; }
    T* get() const { return FObject; }
    T& operator*() const { return *FObject; }
    T* operator->() const { return FObject; }

    /// The same claim on the object as a class that it is known to be.
    template <class U>
    TLease<U> StaticCast() && {
        TLease<U> result;
        result.FState = std::move(FState);
        result.FObject = static_cast<U*>(std::exchange(FObject, nullptr));
        result.FHolder = FHolder;
        return result;
    }

private:
    template <class>
    friend class TLease;
    friend class TLeaseReference<T>;

    std::shared_ptr<TLifetimeState> FState;
    T* FObject = nullptr;
    std::thread::id FHolder;
};

/// Refers to an object that may end at any time; empty when made by default. Copy it, and use it, on any thread.
template <class T>
class TLeaseReference {
public:
    TLeaseReference() = default;

    /// Empty once the object has begun to end.
    TLease<T> Lease() const {
        TLease<T> lease;
        if (!FState || !FState->Take(FObject, &ClassOf))
            return lease;
        lease.FState = FState;
        lease.FObject = FObject;
        lease.FHolder = std::this_thread::get_id();
        return lease;
    }
    bool HasEnded() const { return !FState || FState->HasEnded(); }
    /// Whether it refers to that object, which need not be alive. Compares no more than addresses.
    bool RefersTo(const T* object) const { return FState && FObject == object; }

private:
    template <class>
    friend class TLifetime;

    TLeaseReference(std::shared_ptr<TLifetimeState> state, T* object) : FState(std::move(state)), FObject(object) {}

    static const std::type_info& ClassOf(const void* object) {
        if constexpr (std::is_polymorphic_v<T>)
            return typeid(*static_cast<const T*>(object));
        else
            return typeid(T);
    }

    std::shared_ptr<TLifetimeState> FState;
    T* FObject = nullptr;
};

/// A member of the object that others use through leases. The destructor of each class of the object begins with
/// `End(typeid(*this))`, through a function of the object's own that `endCall` names.
template <class T>
class TLifetime {
public:
    TLifetime(T* object, std::string_view endCall) : FReference(std::make_shared<TLifetimeState>(endCall), object) {}
    ~TLifetime() { FReference.FState->End(typeid(T)); }
    TLifetime(const TLifetime&) = delete;
    TLifetime& operator=(const TLifetime&) = delete;

    const TLeaseReference<T>& GetReference() const { return FReference; }
    TLease<T> Lease() const { return FReference.Lease(); }
    /// As TLifetimeState::End.
    void End(const std::type_info& endingClass) { FReference.FState->End(endingClass); }
    bool HasEnded() const { return FReference.HasEnded(); }

private:
    const TLeaseReference<T> FReference;
};

}  // namespace corvane
