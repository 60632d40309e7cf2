#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Component.h"

namespace corvane {

/// An interface that leads to the object behind it.
class ICvObject : public virtual IInterface {
public:
    virtual TObject& Implementor() = 0;
};

/// A base for objects that are handed around as interfaces.
class TCvObject : public TObject, public virtual ICvObject {
public:
    TObject& Implementor() override { return *this; }

    static void Describe(TCvTypeBuilder<TCvObject, TObject>& type);
};

/// Hears that an object is ending, when only its address is still of use.
class ICvObjectFreeNotificationEvent : public virtual IInterface {
public:
    virtual void OnObjectDestroyed(const TObject& object) = 0;
};

/// An object that tells of its end, as components do.
class ICvObjectEx : public virtual ICvObject {
public:
    virtual void AddFreeNotification(std::weak_ptr<ICvObjectFreeNotificationEvent> event) = 0;
};

class TCvObjectEx : public TCvObject, public ICvObjectEx {
public:
    TCvObjectEx() = default;
    TCvObjectEx(const TCvObjectEx&) = delete;
    TCvObjectEx& operator=(const TCvObjectEx&) = delete;
    ~TCvObjectEx() override {
        for (const auto& listener : FFreeNotifications)
            if (const auto event = listener.lock())
                event->OnObjectDestroyed(*this);
    }

    void AddFreeNotification(std::weak_ptr<ICvObjectFreeNotificationEvent> event) override {
        FFreeNotifications.push_back(std::move(event));
    }

private:
    std::vector<std::weak_ptr<ICvObjectFreeNotificationEvent>> FFreeNotifications;
};

/// A base for components that are handed around as interfaces. One that should end with its last reference is made with
/// std::make_shared.
class TCvComponent : public TComponent, public virtual ICvObject {
public:
    using TComponent::TComponent;

    TObject& Implementor() override { return *this; }

    static void Describe(TCvTypeBuilder<TCvComponent, TComponent>& type);
};

/// Owns one object, and offers it as an interface.
template <class T>
class TCvObjectAdapter : public virtual ICvObject {
public:
    explicit TCvObjectAdapter(T object) : FObject(std::move(object)) {}

    T& GetObject() { return FObject; }
    const T& GetObject() const { return FObject; }
    TObject& Implementor() override { return FObject; }

private:
    T FObject;
};

}  // namespace corvane
