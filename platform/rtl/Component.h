#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Set.h"

namespace corvane {

class EComponentError : public Exception {
public:
    using Exception::Exception;
};

using TComponentName = std::string;
using TNotifyEvent = std::function<void(TObject& sender)>;

enum TOperation : std::uint8_t { opInsert, opRemove };
enum TComponentStateFlag : std::uint8_t { csLoading, csDesigning, csDestroying };
using TComponentState = TCvSet<TComponentStateFlag>;

/// A named object in a tree of owners.
///
/// The owner lists a component and tells it about its siblings. It also destroys those that it made with
/// `CreateComponent` or took with `Adopt`; any other, such as a member or a local variable, lives as C++ says.
/// Components that know each other are created and destroyed by one thread at a time.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner = nullptr);
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;
    ~TComponent() override;

    const TComponentName& GetName() const { return FName; }
    /// Raises EComponentError unless the name is empty, or an identifier that no sibling has.
    virtual void SetName(std::string_view name);

    TComponent* GetOwner() const { return FOwner; }
    std::span<TComponent* const> GetComponents() const { return FComponents; }
    /// The owned component of that name, ignoring case; null when there is none.
    TComponent* FindComponent(std::string_view name) const;

    /// Makes a `T(this, args...)` that lives until this component ends or calls `FreeComponent`.
    template <std::derived_from<TComponent> T, class... Args>
    T& CreateComponent(Args&&... args) {
        return static_cast<T&>(Adopt(std::make_unique<T>(this, std::forward<Args>(args)...)));
    }
    /// Takes over the life of a component whose owner is this one.
    TComponent& Adopt(std::unique_ptr<TComponent> component);
    /// Destroys an adopted component; does nothing for any other.
    void FreeComponent(TComponent& component);

    /// Whichever of the two is destroyed first, the other gets a `Notification` of it.
    void FreeNotification(TComponent& other);
    void RemoveFreeNotification(TComponent& other);

    TComponentState GetComponentState() const { return FState; }
    /// Marks a component that is being edited and must not start working. New components take this from their owner.
    void SetDesigning(bool designing);

    /// Bracket the reading of stored properties. `EndLoading` calls `Loaded`; `AbortLoading` does not.
    void BeginLoading() { FState.Include(csLoading); }
    void EndLoading();
    void AbortLoading() { FState.Exclude(csLoading); }

    /// For the application's own use.
    std::int64_t Tag = 0;

    static void Describe(TCvTypeBuilder<TComponent, TPersistent>& type);

protected:
    /// Another component has come or is going. Only its TComponent part is alive at that moment.
    virtual void Notification(TComponent& component, TOperation operation);
    /// All stored properties have been read.
    virtual void Loaded() {}
    /// Destroys the adopted components now, newest first: for a destructor that they must not outlive.
    void DestroyComponents();

private:
    TComponent* FOwner;
    TComponentName FName;
    TComponentState FState;
    std::vector<TComponent*> FComponents;
    std::vector<std::unique_ptr<TComponent>> FAdopted;
    std::vector<TComponent*> FFreeNotifies;
};

/// A container of components that has no window: the usual home of published methods.
class TDataModule : public TComponent {
public:
    using TComponent::TComponent;

    static void Describe(TCvTypeBuilder<TDataModule, TComponent>& type);
};

}  // namespace corvane
