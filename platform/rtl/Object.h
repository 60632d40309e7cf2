#pragma once

#include <string>

#include "platform/rtl/Exception.h"

namespace corvane {

class TCvTypeInfo;

/// What a type's `Describe` function fills in; see platform/rtl/Reflection.h.
template <class T, class Base = void>
class TCvTypeBuilder;

/// The root of the classes that have an identity and can be described.
class TObject {
public:
    virtual ~TObject() = default;

    /// The description of this object's class or, if nothing has used that one yet, of its nearest described
    /// ancestor. Thread-safe, and takes no lock.
    const TCvTypeInfo& ClassInfo() const;
    /// The name of the most derived class.
    std::string ClassName() const;

    static void Describe(TCvTypeBuilder<TObject>& type);

protected:
    TObject() = default;
    TObject(const TObject&) = default;
    TObject& operator=(const TObject&) = default;
};

/// The root of the counted interfaces: abstract classes held by std::shared_ptr. Derive from it virtually.
class IInterface {
public:
    virtual ~IInterface() = default;
};

/// An object that holds settings, and can take them over from another.
class TPersistent : public TObject {
public:
    /// Copies the source's settings. Unless overridden it asks the source to `AssignTo` this object.
    virtual void Assign(const TPersistent& source) { source.AssignTo(*this); }

    static void Describe(TCvTypeBuilder<TPersistent, TObject>& type);

protected:
    /// Raises EConvertError unless overridden.
    virtual void AssignTo(TPersistent& destination) const;

    /// The whole of `AssignTo` for a class that can be copied.
    template <class T>
    static void AssignToSameClass(const T& source, TPersistent& destination) {
        if (auto* const same = dynamic_cast<T*>(&destination))
            *same = source;
        else
            source.TPersistent::AssignTo(destination);
    }
};

}  // namespace corvane
