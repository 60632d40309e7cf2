#pragma once

#include <memory>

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

/// The same for components. One that should end with its last reference is made with std::make_shared.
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
