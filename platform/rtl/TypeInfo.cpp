/*
 * Finds the members of a described type by name, calls its methods, reads and writes its
 * properties, and creates instances. A call or a property access first checks that the instance's
 * type inherits from the one that declares the member, and then passes a bare address to a stored
 * function that is told no type. Arguments and new property values are cast to the declared type
 * before that function sees them.
 */
#include "platform/rtl/TypeInfo.h"

#include <algorithm>

#include "platform/rtl/Reflection.h"
#include "platform/rtl/Reflection/internal/Registry.h"

namespace corvane {
namespace {

std::string ParameterList(std::span<const TRttiParameter> parameters) {
    std::vector<std::string> declarations;
    for (const TRttiParameter& parameter : parameters)
        declarations.push_back(parameter.ToString());
    return Concat("(", Join(declarations, ", "), ")");
}

const TRttiProperty* Lookup(const detail::TMemberIndex::TMap<const TRttiProperty*>& members, std::string_view name) {
    const auto found = members.find(name);
    return found == members.end() ? nullptr : found->second;
}

[[noreturn]] void RaiseNotAMember(const TRttiMember& member, const TCvTypeInfo& type) {
    throw EInvalidCast(
        Concat(member.GetParent().GetName(), ".", member.GetName(), " is no member of ", type.GetName(), "!"));
}

}  // namespace

std::string_view TypeKindName(TTypeKind kind) {
    // The order must match TTypeKind, because the kind is the index: tkRecord is 10 and picks the
    // eleventh name.
    constexpr std::string_view cNames[] = {"tkUnknown", "tkInteger",   "tkChar",   "tkEnumeration", "tkFloat",
                                           "tkSet",     "tkClass",     "tkMethod", "tkVariant",     "tkArray",
                                           "tkRecord",  "tkInterface", "tkInt64",  "tkDynArray",    "tkUString"};
    return cNames[kind];
}

std::string TRttiParameter::ToString() const {
    // Only out and const have a word of their own, but any flag adds the ampersand: pfVar gives
    // "int& count", and no flag "int count".
    const std::string_view prefix = FFlags.Contains(pfOut) ? "out " : FFlags.Contains(pfConst) ? "const " : "";
    return Concat(prefix, GetParamType().GetName(), FFlags.IsEmpty() ? " " : "& ", FName);
}

bool TRttiMethod::IsVirtual() const {
    // The platform's ABI marks a pointer to a virtual function by making it odd.
    return (FCode.As<std::array<std::uintptr_t, 2>>()[0] & 1) != 0;
}

std::string TRttiMethod::ToString() const {
    return Concat(FReturnType ? FReturnType().GetName() : "void", " ", GetName(), ParameterList(FParameters));
}

TValue TRttiMethod::Invoke(TObject& instance, std::span<TValue> arguments) const {
    if (const TCvTypeInfo& type = instance.ClassInfo(); !type.InheritsFrom(GetParent()))
        RaiseNotAMember(*this, type);
    // The thunk gets a bare pointer and cannot see how many arguments there are, so a short span
    // would make it read past the end.
    if (arguments.size() != FParameters.size())
        throw EInvalidCast(Concat("The number of arguments does not match ", ToString(), "!"));
    // A converted argument replaces the caller's own. A parameter of the type TValue takes its
    // argument as it is. When a cast raises, the method has not run, but the arguments before that
    // one stay converted.
    for (size_t i = 0; i < arguments.size(); ++i)
        if (const TCvTypeInfo& type = FParameters[i].GetParamType(); arguments[i].GetTypeInfo() != &type)
            if (&type != &TypeOf<TValue>())
                arguments[i] = arguments[i].Cast(type);
    return FThunk(FCode, instance, arguments.data());
}

// The address is that of the TObject part, so whoever turns the bare pointer back must go through
// TObject before a derived class.
TInstance::TInstance(const TObject& object) : FType(&object.ClassInfo()), FAddress(const_cast<TObject*>(&object)) {}

// The data of an object value is a shared pointer, so the first address is replaced by that of the
// object itself. A null object raises, as a number does.
TInstance::TInstance(const TValue& value) : FType(value.GetTypeInfo()), FAddress(const_cast<void*>(value.GetData())) {
    if (value.IsObject() && value.AsObject())
        *this = TInstance(*value.AsObject());
    else if (value.GetDataKind() != dkRecord)
        throw EInvalidCast("The value is neither an object nor a record!");
}

// Without as_const this constructor would delegate to itself. What is no object has passed the
// other constructor as a record, which a write may first have to copy.
TInstance::TInstance(TValue& value) : TInstance(std::as_const(value)) {
    if (!value.IsObject())
        FBorrower = &value;
}

const TCvTypeInfo& TRttiProperty::GetPropertyType() const {
    return FEventType ? *FEventType : FType();
}

std::string TRttiProperty::ToString() const {
    if (FEventType)
        return Concat("event ", GetName(), ParameterList(FEventType->GetParameters()));
    return Concat(GetPropertyType().GetName(), " ", GetName());
}

void* TRttiProperty::Checked(TInstance instance) const {
    if (!instance.FType->InheritsFrom(GetParent()))
        RaiseNotAMember(*this, *instance.FType);
    return instance.FAddress;
}

TValue TRttiProperty::PeekValue(TInstance instance) const {
    if (!FGet)
        throw EPropWriteOnly("The property \"" + GetName() + "\" cannot be read!");
    return FGet(Checked(instance));
}

TValue TRttiProperty::GetValue(TInstance instance) const {
    TValue value = PeekValue(instance);
    // Called for its effect: borrowed data is copied, so that the value no longer points at data
    // it does not own.
    value.GetMutableData();
    return value;
}

void TRttiProperty::SetValue(TInstance instance, TValue value) const {
    if (!FSet)
        throw EPropReadOnly("The property \"" + GetName() + "\" cannot be written!");
    // A borrowed record gets its own copy, at another address. With the old address, the write
    // would change the record it was borrowed from.
    if (instance.FBorrower)
        instance.FAddress = instance.FBorrower->GetMutableData();
    value = std::move(value).Cast(GetPropertyType());
    FSet(Checked(instance), value);
}

TTypeKind TCvTypeInfo::GetTypeKind() const {
    switch (FDataKind) {
        case dkNone: return tkUnknown;
        case dkInt64:
        case dkUInt64: return tkInt64;
        case dkSingle:
        case dkDouble:
        case dkDateTime: return tkFloat;
        case dkChar: return tkChar;
        case dkString: return tkUString;
        case dkVariant: return tkVariant;
        case dkBoolean:
        case dkEnumeration: return tkEnumeration;
        case dkSet: return tkSet;
        case dkArray: return tkArray;
        case dkDynArray: return tkDynArray;
        case dkRecord: return tkRecord;
        case dkClass: return tkClass;
        case dkInterface: return tkInterface;
        case dkMethod: return tkMethod;
        // The integers of up to 32 bits end here, and so would a new data kind without a case.
        default: return tkInteger;
    }
}

TCvMainTypeKind TCvTypeInfo::GetMainTypeKind() const {
    switch (GetTypeKind()) {
        case tkInteger:
        case tkInt64: return mtkInteger;
        // GetTypeKind has merged date-times with floats, so the data kind must tell them apart;
        // Booleans and enumerations are split likewise.
        case tkFloat: return FDataKind == dkDateTime ? mtkDateTime : mtkFloat;
        case tkChar:
        case tkUString: return mtkString;
        case tkEnumeration: return FDataKind == dkBoolean ? mtkBoolean : mtkEnumeration;
        case tkVariant: return mtkVariant;
        default: return mtkOther;
    }
}

size_t TCvTypeInfo::GetSize() const {
    return FOps ? FOps->Size : 0;
}

const TCvEnumValue* TCvTypeInfo::FindEnumValue(std::string_view name) const {
    const auto found = std::ranges::find_if(FEnumValues, [&](auto& value) { return CvSameText(value.Name, name); });
    return found == FEnumValues.end() ? nullptr : &*found;
}

const TCvEnumValue* TCvTypeInfo::FindEnumValue(std::int64_t ordinal) const {
    // Ordinals may have gaps, so they are searched and not used as an index: among 1, 2 and 8, the
    // ordinal 8 is the third entry.
    const auto found = std::ranges::find(FEnumValues, ordinal, &TCvEnumValue::Ordinal);
    return found == FEnumValues.end() ? nullptr : &*found;
}

bool TCvTypeInfo::InheritsFrom(const TCvTypeInfo& ancestor) const {
    return this == &ancestor || (FBaseType && FBaseType->InheritsFrom(ancestor));
}

bool TCvTypeInfo::IsComponent() const {
    return InheritsFrom(TypeOf<TComponent>());
}

std::span<const TRttiMethod* const> TCvTypeInfo::GetMethods(std::string_view name) const {
    if (FIndex)
        if (const auto found = FIndex->Methods.find(name); found != FIndex->Methods.end())
            return found->second;
    return {};
}

const TRttiMethod* TCvTypeInfo::GetMethod(std::string_view name) const {
    const auto overloads = GetMethods(name);
    // Own methods come before inherited ones, so an overload that the class describes itself wins.
    return overloads.empty() ? nullptr : overloads.front();
}

const TRttiProperty* TCvTypeInfo::GetProperty(std::string_view name) const {
    return FIndex ? Lookup(FIndex->Properties, name) : nullptr;
}

const TRttiProperty* TCvTypeInfo::GetDataMember(std::string_view name) const {
    return FIndex ? Lookup(FIndex->DataMembers, name) : nullptr;
}

TValue TCvTypeInfo::CreateInstance() const {
    if (FDataKind != dkClass)
        return TValue::Empty(*this);
    if (!FCreateObject)
        throw ENotSupportedException("The class \"" + GetName() + "\" has no constructor without parameters!");
    return FCreateObject();
}

TComponent& TCvTypeInfo::CreateComponent(TComponent& owner) const {
    if (!FCreateComponent)
        throw ENotSupportedException("The class \"" + GetName() + "\" is no component that can be created by name!");
    return FCreateComponent(owner);
}

}  // namespace corvane
