/*
 * Keeps a value of any described type behind a type pointer, a data pointer and a place: inside
 * the value, on the heap, or borrowed from elsewhere. Copying, moving and destroying the data go
 * through the type's table of operations. An empty value has no type, so FType must be tested
 * before that table is reached. Copies own their data, moves take over what the other value had,
 * and code that writes asks GetMutableData first, which replaces borrowed data by a copy.
 */
#include "platform/rtl/Value.h"

#include <cstring>

#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

[[noreturn]] void RaiseNot(const TValue& value, std::string_view wanted) {
    const std::string_view given = value.IsEmpty() ? std::string_view("nothing") : value.GetTypeInfo()->GetName();
    throw EInvalidCast(Concat("Expected ", wanted, ", but the value is ", given, "!"));
}

template <class Stored>
const Stored& StoredIn(const TValue& value) {
    return *static_cast<const Stored*>(value.GetData());
}

}  // namespace

void detail::RaiseNullArgument(const TCvTypeInfo& type) {
    throw EInvalidCast("Expected an object of the type " + type.GetName() + ", but the value is null!");
}

// The copy owns its data even when the other value only borrows, which GetMutableData relies on.
TValue::TValue(const TValue& other) {
    if (other.FType) {
        TValue copy(*other.FType, [&](void* place) { other.FType->FOps->Copy(place, other.FData); });
        TakeFrom(copy);
    }
}

TValue::TValue(TValue&& other) noexcept {
    TakeFrom(other);
}

// The copy is complete before the old value is released, so a copy that throws leaves this value
// as it was.
TValue& TValue::operator=(const TValue& other) {
    return *this = TValue(other);
}

TValue& TValue::operator=(TValue&& other) noexcept {
    if (this != &other) {
        Reset();
        TakeFrom(other);
    }
    return *this;
}

TValue::~TValue() {
    Reset();
}

// Data goes inline only if it fits and the type has a Move operation, because TakeFrom must carry
// it from one buffer to another. The memory is raw, and the caller constructs in it.
void* TValue::Allocate(const TCvTypeInfo& type) {
    CvAssert(type.FOps, "An event is no value!");
    FPlace = type.FOps->Size <= sizeof FInline && type.FOps->Move ? TPlace::Inline : TPlace::Heap;
    return FPlace == TPlace::Inline ? FInline : ::operator new(type.FOps->Size);
}

void TValue::Deallocate(void* data) noexcept {
    if (FPlace == TPlace::Heap)
        ::operator delete(data);
}

// This value must hold nothing, since its members are overwritten without a release. Inline data
// lives in the other value's buffer, so it has to be carried over and FData pointed at this
// buffer; otherwise the pointer alone changes hands.
void TValue::TakeFrom(TValue& other) noexcept {
    FType = other.FType;
    FData = other.FData;
    FPlace = other.FPlace;
    if (FType && FPlace == TPlace::Inline) {
        if (FType->FOps->IsTrivial) {
            std::memcpy(FInline, other.FInline, sizeof FInline);
        } else {
            FType->FOps->Move(FInline, other.FData);
            FType->FOps->Destroy(other.FData);
        }
        FData = FInline;
    }
    // Without this, the other value's destructor would release the same data again.
    other.FType = nullptr;
    other.FData = nullptr;
}

void TValue::Reset() noexcept {
    if (FType && FPlace != TPlace::Borrowed) {
        if (!FType->FOps->IsTrivial)
            FType->FOps->Destroy(FData);
        Deallocate(FData);
    }
    FType = nullptr;
    FData = nullptr;
}

TValue TValue::Empty(const TCvTypeInfo& type) {
    if (&type == &TypeOf<TValue>())
        return {};
    return TValue(type, [&](void* place) {
        type.FOps->Construct(place);
        // An enumeration need not have a value 0, so it starts at its lowest: with the ordinals 5
        // and 7, at 5.
        if (type.FDataKind == dkEnumeration && !type.FEnumValues.empty())
            type.FOps->SetOrdinal(place, type.FEnumValues.front().Ordinal);
    });
}

TValue TValue::FromOrdinal(const TCvTypeInfo& type, std::int64_t ordinal) {
    CvAssert(type.FOps && type.FOps->SetOrdinal, "The type has no ordinals!");
    bool valid = type.FDataKind != dkUInt64 || ordinal >= 0;
    if (type.GetTypeKind() == tkEnumeration)
        valid = type.FindEnumValue(ordinal) != nullptr;
    // Every bit that is set must stand for an element: 5 has the bits 0 and 2, so the element type
    // needs values with the ordinals 0 and 2.
    if (type.FDataKind == dkSet)
        for (std::int64_t bit = 0; bit < 64; ++bit)
            valid = valid && ((ordinal >> bit & 1) == 0 || type.GetElementType()->FindEnumValue(bit));

    TValue value = Empty(type);
    if (valid)
        type.FOps->SetOrdinal(value.FData, ordinal);
    // Reading back finds what the type could not hold: 300 cut to an unsigned byte would come back
    // as 44.
    if (!valid || type.FOps->GetOrdinal(value.FData) != ordinal)
        throw EConvertError(Concat(std::to_string(ordinal), " lies outside the range of ", type.GetName(), "!"));
    return value;
}

// Nothing is copied, so the data must outlive the value and stay where it is. The constness can be
// cast away because writers go through GetMutableData, which copies first.
TValue TValue::Borrow(const TCvTypeInfo& type, const void* data) {
    TValue value;
    value.FType = &type;
    value.FData = const_cast<void*>(data);
    value.FPlace = TPlace::Borrowed;
    return value;
}

void* TValue::GetMutableData() {
    if (FType && FPlace == TPlace::Borrowed)
        *this = TValue(std::as_const(*this));
    return FData;
}

TValue TValue::Cast(const TCvTypeInfo& type) const& {
    return TValue(*this).Cast(type);
}

TValue TValue::Cast(const TCvTypeInfo& type) && {
    if (FType == &type || &type == &TypeOf<TValue>())
        return std::move(*this);
    if (!FType)
        return Empty(type);

    if (type.FDataKind == dkClass && FType->FDataKind == dkClass) {
        // The object's own class decides, not the type under which the value holds it, so a value
        // of a base type can become one of a derived type. Null fits any class.
        if (const TObject* object = AsObject(); object && !object->ClassInfo().InheritsFrom(type))
            RaiseNot(*this, type.GetName());
    } else if (type.FDataKind == dkInterface && FType->FDataKind == dkInterface) {
        if (const auto object = AsInterface(); object && !type.FOps->Implements(object.get()))
            RaiseNot(*this, type.GetName());
    } else if (type.FDataKind == dkInterface && FType->FDataKind == dkClass) {
        // The object must be an IInterface at all; the second Cast then tests for the wanted
        // interface. A null object becomes a null interface, which passes.
        const auto object = std::dynamic_pointer_cast<IInterface>(AsSharedObject());
        if (!object && AsObject())
            RaiseNot(*this, type.GetName());
        return TValue(object).Cast(type);
    } else {
        return ConvertSimple(type);
    }
    // All classes are stored alike, and so are all interfaces.
    FType = &type;
    return std::move(*this);
}

std::int64_t TValue::AsOrdinal() const {
    if (!FType || !FType->FOps->GetOrdinal)
        RaiseNot(*this, "an ordinal");
    const std::int64_t ordinal = FType->FOps->GetOrdinal(FData);
    // GetOrdinal returns a signed number, so the upper half of UInt64 shows up as negative:
    // 18446744073709551615 as -1.
    if (FType->FDataKind == dkUInt64 && ordinal < 0)
        throw EInvalidCast(ToString() + " lies outside the range of Int64!");
    return ordinal;
}

double TValue::AsFloat() const {
    switch (GetDataKind()) {
        case dkSingle: return StoredIn<float>(*this);
        case dkDouble: return StoredIn<double>(*this);
        case dkDateTime: return StoredIn<TDateTime>(*this).Days;
        // This must not go through AsOrdinal, which raises for the upper half of the range.
        case dkUInt64: return static_cast<double>(UnsignedOrdinal());
        default: break;
    }
    if (!FType || FType->GetMainTypeKind() != mtkInteger)
        RaiseNot(*this, "a number");
    return static_cast<double>(AsOrdinal());
}

const std::string& TValue::AsString() const {
    if (GetDataKind() != dkString)
        RaiseNot(*this, "a string");
    return StoredIn<std::string>(*this);
}

TObject* TValue::AsObject() const {
    // An empty value counts as null, while a value of another kind raises.
    if (FType && !IsObject())
        RaiseNot(*this, "an object");
    return FType ? StoredIn<std::shared_ptr<TObject>>(*this).get() : nullptr;
}

std::shared_ptr<TObject> TValue::AsSharedObject() const {
    return AsObject() ? StoredIn<std::shared_ptr<TObject>>(*this) : nullptr;
}

std::shared_ptr<IInterface> TValue::AsInterface() const {
    if (FType && GetDataKind() != dkInterface)
        RaiseNot(*this, "an interface");
    return FType ? StoredIn<std::shared_ptr<IInterface>>(*this) : nullptr;
}

Variant TValue::AsVariant() const {
    if (!FType)
        return {};
    // This comes before the test for a simple type, which would refuse a nullable one because it
    // is a record. No element gives Null, while an empty value gives a default Variant.
    if (FType->IsNullable())
        return GetArrayLength() == 0 ? Variant::Null() : PeekArrayElement(0).AsVariant();
    if (!FType->GetIsSimpleType())
        RaiseNot(*this, "a simple value");
    switch (FType->GetMainTypeKind()) {
        case mtkInteger: return FType->FDataKind == dkUInt64 ? Variant(UnsignedOrdinal()) : Variant(AsOrdinal());
        case mtkFloat: return AsFloat();
        case mtkBoolean: return AsOrdinal() != 0;
        case mtkDateTime: return StoredIn<TDateTime>(*this);
        case mtkVariant: return StoredIn<Variant>(*this);
        default: return ToString();
    }
}

std::uint64_t TValue::UnsignedOrdinal() const {
    return static_cast<std::uint64_t>(FType->FOps->GetOrdinal(FData));
}

// A type counts as an array when it has a Length operation, so a nullable one does too.
const detail::TValueOps& TValue::ArrayOps() const {
    if (!FType || !FType->FOps->Length)
        RaiseNot(*this, "an array");
    return *FType->FOps;
}

size_t TValue::GetArrayLength() const {
    return ArrayOps().Length(FData);
}

TValue TValue::PeekArrayElement(size_t index) const {
    CvAssert(index < GetArrayLength(), "The array has no such element!");
    return ArrayOps().Peek(FData, index);
}

void TValue::SetArrayElement(size_t index, TValue element) {
    CvAssert(index < GetArrayLength(), "The array has no such element!");
    // The cast comes before GetMutableData, so a conversion that raises leaves the array as it
    // was, borrowed or not.
    element = std::move(element).Cast(*FType->GetElementType());
    ArrayOps().Set(GetMutableData(), index, element);
}

void TValue::AppendArrayElement(TValue element) {
    if (!ArrayOps().Append)
        RaiseNot(*this, "a dynamic array");
    element = std::move(element).Cast(*FType->GetElementType());
    element.GetMutableData();  // it may be borrowed from the array that is about to grow
    ArrayOps().Append(GetMutableData(), element);
}

}  // namespace corvane
