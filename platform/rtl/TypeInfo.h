#pragma once

// The type model: what is known at run time about a described type. All of it is immutable and lives until the
// process ends, so any thread reads it without a lock. Reflection.h is where types get described.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Set.h"

namespace corvane {

class TComponent;
class TValue;

namespace detail {
class TTypeDraft;
class TMemberDraft;
struct TValueOps;
struct TMemberIndex;
}  // namespace detail

/// The coarse kind of a type. Booleans are enumerations, and date-times are floating-point numbers.
enum TTypeKind : std::uint8_t {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkSet,
    tkClass,
    tkMethod,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray,
    tkUString,
};

/// "tkInteger", and so on.
std::string_view TypeKindName(TTypeKind kind);

/// The exact kind of a type. Those from 1 to 24 are the simple ones.
enum TCvDataKind : std::uint8_t {
    dkNone,
    dkInt8,
    dkUInt8,
    dkInt16,
    dkUInt16,
    dkInt32,
    dkUInt32,
    dkInt64,
    dkUInt64,
    dkSingle,
    dkDouble,
    dkDateTime,
    dkChar,
    dkString,
    dkVariant,
    dkBoolean = 18,
    dkEnumeration,
    dkSet,
    dkArray = 25,
    dkDynArray,
    dkRecord,
    dkClass,
    dkInterface,
    dkMethod,
};

enum TCvMainTypeKind : std::uint8_t {
    mtkOther,
    mtkInteger,
    mtkFloat,
    mtkString,
    mtkBoolean,
    mtkEnumeration,
    mtkDateTime,
    mtkVariant,
};

/// The built-in XML Schema type that a type travels as; `sdtNone` for one that needs a definition of its own.
enum TCvSchemaDataType : std::uint8_t {
    sdtNone,
    sdtAny,
    sdtAnyType,
    sdtString,
    sdtBoolean,
    sdtByte,
    sdtUnsignedByte,
    sdtShort,
    sdtUnsignedShort,
    sdtInt,
    sdtUnsignedInt,
    sdtLong,
    sdtUnsignedLong,
    sdtFloat,
    sdtDouble,
    sdtDateTime,
    sdtBase64Binary,
};

enum TMemberVisibility : std::uint8_t { mvPrivate, mvProtected, mvPublic, mvPublished };

/// A parameter taken by value has no flag, `const T&` has pfConst, and `T&` has pfVar or, named with `Out`, pfOut.
/// A reference to an object is how the object is passed, and no flag.
enum TParamFlag : std::uint8_t { pfVar, pfConst, pfArray, pfAddress, pfReference, pfOut, pfResult };
using TParamFlags = TCvSet<TParamFlag>;

/// Types refer to each other through these, so that one can be described without those that it uses.
using TTypeSource = const TCvTypeInfo& (*)();
/// A reference to a class, or null.
using TClass = const TCvTypeInfo*;

/// The base of the notes that `With` attaches to types and members.
class TCustomAttribute : public TObject {
public:
    static void Describe(TCvTypeBuilder<TCustomAttribute, TObject>& type);
};

/// A type or a member: something with a name and attributes.
class TRttiObject {
public:
    const std::string& GetName() const { return FName; }
    /// In the order in which they were attached. Those of an ancestor class are not included.
    std::span<const std::shared_ptr<const TCustomAttribute>> GetAttributes() const { return FAttributes; }

    /// The first attribute that is an `Attribute`; null when there is none.
    template <class Attribute>
    const Attribute* FindAttribute() const {
        for (const auto& attribute : FAttributes)
            if (const auto* match = dynamic_cast<const Attribute*>(attribute.get()))
                return match;
        return nullptr;
    }
    template <class Attribute>
    std::vector<const Attribute*> FindAttributes() const {
        std::vector<const Attribute*> matches;
        for (const auto& attribute : FAttributes)
            if (const auto* match = dynamic_cast<const Attribute*>(attribute.get()))
                matches.push_back(match);
        return matches;
    }

private:
    friend detail::TTypeDraft;
    friend detail::TMemberDraft;

    std::string FName;
    std::vector<std::shared_ptr<const TCustomAttribute>> FAttributes;
};

class TRttiParameter {
public:
    TRttiParameter(std::string name, TTypeSource type, TParamFlags flags)
        : FName(std::move(name)), FType(type), FFlags(flags) {}

    const std::string& GetName() const { return FName; }
    const TCvTypeInfo& GetParamType() const { return FType(); }
    TParamFlags GetFlags() const { return FFlags; }
    /// Whether the call writes it back: a var or an out parameter.
    bool IsOutput() const { return FFlags.Intersects({pfVar, pfOut}); }
    /// Such as "out int& remainder".
    std::string ToString() const;

    /// The same type, passed the same way; the name does not count.
    bool operator==(const TRttiParameter& other) const { return FType == other.FType && FFlags == other.FFlags; }

private:
    std::string FName;
    TTypeSource FType;
    TParamFlags FFlags;
};

class TRttiMember : public TRttiObject {
public:
    TMemberVisibility GetVisibility() const { return FVisibility; }
    /// The type that declares it.
    const TCvTypeInfo& GetParent() const { return *FParent; }

private:
    friend detail::TTypeDraft;
    friend detail::TMemberDraft;

    TMemberVisibility FVisibility = mvPublished;
    const TCvTypeInfo* FParent = nullptr;
};

/// A pointer to a member function with its type erased; equal for equal pointers.
class TMethodCode {
public:
    TMethodCode() = default;
    template <class Function, class Class>
    TMethodCode(Function Class::*method) {
        static_assert(sizeof method == sizeof FBytes);
        __builtin_memcpy(FBytes.data(), &method, sizeof method);
    }

    template <class Method>
    Method As() const {
        Method method;
        __builtin_memcpy(&method, FBytes.data(), sizeof method);
        return method;
    }

    friend bool operator==(const TMethodCode&, const TMethodCode&) = default;

private:
    std::array<std::uintptr_t, 2> FBytes{};
};

class TRttiMethod : public TRttiMember {
public:
    std::span<const TRttiParameter> GetParameters() const { return FParameters; }
    /// Null for a method that returns nothing.
    const TCvTypeInfo* GetReturnType() const { return FReturnType ? &FReturnType() : nullptr; }
    const TMethodCode& GetCode() const { return FCode; }
    bool IsVirtual() const;
    /// Such as "int DivMod(int a, int b, out int& remainder)".
    std::string ToString() const;

    /// Calls the method. Arguments of another type are first converted in place, as by `TValue::Cast`, and those of var
    /// and out parameters hold the new values afterwards. The result is empty for a method that has none.
    /// Raises EInvalidCast when the instance or an argument does not fit, and whatever the method raises.
    TValue Invoke(TObject& instance, std::span<TValue> arguments) const;

    using TThunk = TValue (*)(const TMethodCode& code, TObject& instance, TValue* arguments);

private:
    friend detail::TTypeDraft;

    std::vector<TRttiParameter> FParameters;
    TTypeSource FReturnType = nullptr;
    TMethodCode FCode;
    TThunk FThunk = nullptr;
};

/// The object or record whose member is meant.
class TInstance {
public:
    TInstance(const TObject& object);
    /// Raises EInvalidCast unless the value holds an object or a record.
    TInstance(const TValue& value);
    TInstance(TValue& value);

private:
    friend class TRttiProperty;

    const TCvTypeInfo* FType;
    void* FAddress;
    /// A record that may be borrowed, and must become its own before it is written.
    TValue* FBorrower = nullptr;
};

/// A property, an event or a field. An event is a property that cannot be read and whose type is a method type.
class TRttiProperty : public TRttiMember {
public:
    const TCvTypeInfo& GetPropertyType() const;
    bool IsReadable() const { return static_cast<bool>(FGet); }
    bool IsWritable() const { return FSet || FEventType; }
    /// False for one that form streaming reads but never writes.
    bool IsStored() const { return FStored; }
    /// The value that form streaming need not write; null when none was declared.
    const TValue* GetDefault() const { return FDefault.get(); }
    /// The place of a field in its record, in bytes.
    size_t GetOffset() const { return FOffset; }
    /// Such as "string UserName".
    std::string ToString() const;

    /// A nested object is not copied: the value refers to it. Raises EPropWriteOnly when there is no way to read.
    TValue GetValue(TInstance instance) const;
    /// Like `GetValue`, but borrows a data member instead of copying it; see `TValue::Borrow`.
    TValue PeekValue(TInstance instance) const;
    /// Converts as `TValue::Cast` does. Raises EPropReadOnly when there is no way to write, also for an event.
    void SetValue(TInstance instance, TValue value) const;

    using TGetter = std::function<TValue(void* instance)>;
    using TSetter = std::function<void(void* instance, TValue& value)>;

private:
    friend detail::TTypeDraft;
    friend detail::TMemberDraft;

    void* Checked(TInstance instance) const;

    TTypeSource FType = nullptr;
    std::shared_ptr<TCvTypeInfo> FEventType;
    TGetter FGet;
    TSetter FSet;
    std::shared_ptr<const TValue> FDefault;
    size_t FOffset = 0;
    bool FStored = true;
};

using TRttiField = TRttiProperty;

class EPropReadOnly : public Exception {
public:
    using Exception::Exception;
};

class EPropWriteOnly : public Exception {
public:
    using Exception::Exception;
};

struct TCvEnumValue {
    std::string Name;
    std::int64_t Ordinal;
};

/// One type. There is one object for each C++ type, so two are the same type when their addresses are equal.
class TCvTypeInfo : public TRttiObject {
public:
    /// The C++ namespace with dots, unless the description names a unit. That of the run-time library is "System".
    const std::string& GetUnitName() const { return FUnitName; }
    /// The unit, a dot and the name.
    const std::string& GetQualifiedName() const { return FQualifiedName; }
    /// The name in XML Schema: "int" or "base64Binary" for a built-in type, "ArrayOfTOrder" for an array, and
    /// otherwise the type's own, made fit for XML.
    const std::string& SchemaName() const { return FSchemaName; }

    TTypeKind GetTypeKind() const;
    TCvDataKind GetDataKind() const { return FDataKind; }
    TCvMainTypeKind GetMainTypeKind() const;
    TCvSchemaDataType GetSchemaDataType() const { return FSchemaDataType; }
    bool GetIsSimpleType() const { return FDataKind > dkNone && FDataKind < dkArray; }
    /// True for std::optional of a simple type: a record of the unit "uCvXSTypes" that has no fields, holds at most
    /// one element and travels as that element does.
    bool IsNullable() const { return FDataKind == dkRecord && FElementType; }
    /// The bytes that a value takes as an element of an array.
    size_t GetSize() const;

    /// Of an enumeration, Booleans included: the values from the lowest to the highest. There may be gaps.
    std::span<const TCvEnumValue> GetEnumValues() const { return FEnumValues; }
    /// Ignoring case. Null when there is no such value.
    const TCvEnumValue* FindEnumValue(std::string_view name) const;
    const TCvEnumValue* FindEnumValue(std::int64_t ordinal) const;

    /// Of a set, an array or a nullable type; null for any other.
    const TCvTypeInfo* GetElementType() const { return FElementType ? &FElementType() : nullptr; }
    /// Of a static array.
    size_t GetTotalElementCount() const { return FElementCount; }

    /// Of a method type.
    std::span<const TRttiParameter> GetParameters() const { return FParameters; }

    /// Of a class; null for TObject and for any other type.
    const TCvTypeInfo* GetBaseType() const { return FBaseType; }
    /// True for the type itself, too.
    bool InheritsFrom(const TCvTypeInfo& ancestor) const;
    bool IsStream() const { return FSchemaDataType == sdtBase64Binary; }
    bool IsComponent() const;

    /// The class's own methods, then the inherited ones that it has not described anew.
    std::span<const TRttiMethod* const> GetMethods() const { return FMethods; }
    /// The overloads of a name, ignoring case, in the same order; through an index.
    std::span<const TRttiMethod* const> GetMethods(std::string_view name) const;
    const TRttiMethod* GetMethod(std::string_view name) const;
    /// Properties and events: the inherited ones, then the type's own.
    std::span<const TRttiProperty* const> GetProperties() const { return FProperties; }
    /// Ignoring case; null when there is none.
    const TRttiProperty* GetProperty(std::string_view name) const;
    std::span<const TRttiField* const> GetFields() const { return FFields; }
    /// What a value of this type consists of on the wire: its readable published properties, then its public fields.
    std::span<const TRttiProperty* const> GetDataMembers() const { return FDataMembers; }
    const TRttiProperty* GetDataMember(std::string_view name) const;

    /// Whether `CreateInstance` works for a class: it has a constructor without parameters and is no component.
    bool HasParameterlessConstructor() const { return FCreateObject != nullptr; }
    /// A new object that the value owns; for any other type its empty value. Raises ENotSupportedException for a
    /// class without a parameterless constructor.
    TValue CreateInstance() const;
    /// A new component that the owner has adopted. Raises ENotSupportedException for a class that is no component or
    /// cannot be made from an owner alone.
    TComponent& CreateComponent(TComponent& owner) const;

private:
    friend class TValue;
    friend detail::TTypeDraft;
    friend detail::TMemberDraft;

    std::string FUnitName;
    std::string FQualifiedName;
    std::string FSchemaName;
    TCvDataKind FDataKind = dkNone;
    TCvSchemaDataType FSchemaDataType = sdtNone;
    const detail::TValueOps* FOps = nullptr;

    std::vector<TCvEnumValue> FEnumValues;
    TTypeSource FElementType = nullptr;
    size_t FElementCount = 0;
    std::vector<TRttiParameter> FParameters;

    const TCvTypeInfo* FBaseType = nullptr;
    TValue (*FCreateObject)() = nullptr;
    TComponent& (*FCreateComponent)(TComponent& owner) = nullptr;

    std::vector<std::shared_ptr<TRttiMember>> FOwnMembers;
    std::vector<const TRttiMethod*> FMethods;
    std::vector<const TRttiProperty*> FProperties;
    std::vector<const TRttiField*> FFields;
    std::vector<const TRttiProperty*> FDataMembers;
    std::shared_ptr<const detail::TMemberIndex> FIndex;
};

using TRttiType = TCvTypeInfo;

class ECvTypeNotFound : public Exception {
public:
    using Exception::Exception;
};

/// Finds types by name. Known are the built-in ones, those that have been used or registered, and all that these
/// refer to. Thread-safe.
class TCvTypes {
public:
    /// By qualified name, or else by name or schema name, ignoring case; the first type of a name keeps it.
    /// Null when there is none.
    static const TCvTypeInfo* FindTypeInfo(std::string_view name);
    /// Raises ECvTypeNotFound instead.
    static const TCvTypeInfo& GetTypeInfo(std::string_view name);
};

}  // namespace corvane
