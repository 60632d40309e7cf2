#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/rtl/Reflection/Traits.h"
#include "platform/rtl/TypeInfo.h"
#include "platform/rtl/Variant.h"

namespace corvane {

/// The description of `T`, made on first use. `T` may be given as a parameter would be: `const TOrder&`, `TStream*`
/// and `std::shared_ptr<TStream>` all stand for the plain type. Thread-safe. Defined in Reflection.h.
template <class T>
const TCvTypeInfo& TypeOf();

/// A value of any described type, or nothing. Making one from a C++ value, and `As`, need Reflection.h.
///
/// Copying copies the value, except that objects and interfaces are shared. A value made from a smart pointer shares
/// in owning the object; one made from a plain pointer or a reference merely refers to it.
class TValue {
public:
    TValue() = default;
    // The constraint keeps this from standing in for the copy and move constructors.
    template <class T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, TValue> && detail::cTravels<T>)
    TValue(T&& value);  // NOLINT(bugprone-forwarding-reference-overload)

    TValue(const TValue& other);
    TValue(TValue&& other) noexcept;
    TValue& operator=(const TValue& other);
    TValue& operator=(TValue&& other) noexcept;
    ~TValue();

    /// Zero, the empty text, the lowest enumeration value, a null object, a record as C++ initializes it, and so on.
    /// The empty value of the type TValue is nothing.
    static TValue Empty(const TCvTypeInfo& type);
    /// For integers, characters, Booleans, enumerations and the masks of sets. Raises EConvertError when the type has
    /// no such value.
    static TValue FromOrdinal(const TCvTypeInfo& type, std::int64_t ordinal);
    /// A simple or nullable value from its text, as `ToString` writes it. Enumerations are also read from their
    /// ordinals, sets from their masks, and Booleans from 1 and 0. Raises EConvertError for a text that does not
    /// convert or a number that does not fit.
    static TValue FromString(const TCvTypeInfo& type, std::string_view text);
    /// What the variant holds, in its own type; nothing for Unassigned and Null.
    static TValue FromVariant(const Variant& value);
    /// Refers to a C++ value of that type without copying it; it must outlive the result and must not be an object.
    /// Copying the result, or changing it, makes a value of its own.
    static TValue Borrow(const TCvTypeInfo& type, const void* data);

    bool IsEmpty() const { return FType == nullptr; }
    /// The declared type: that of an object may be an ancestor of its class. Null when empty.
    const TCvTypeInfo* GetTypeInfo() const { return FType; }
    TTypeKind GetKind() const { return FType ? FType->GetTypeKind() : tkUnknown; }
    TCvDataKind GetDataKind() const { return FType ? FType->GetDataKind() : dkNone; }
    bool IsObject() const { return GetDataKind() == dkClass; }

    /// The value in another type: between numbers when it fits, between string types, between classes when the object
    /// is one of the class, and to and from variants and nullable types. Nothing becomes the type's empty value.
    /// Raises EInvalidCast for all else.
    TValue Cast(const TCvTypeInfo& type) const&;
    TValue Cast(const TCvTypeInfo& type) &&;
    /// `Cast`, then a copy as the C++ type: `As<int>()`, `As<TOrder>()`, `As<TStream*>()`.
    template <class T>
    T As() const;

    /// Each of these raises EInvalidCast for a value of another kind.
    /// Of an integer, character, Boolean or enumeration, or the mask of a set.
    std::int64_t AsOrdinal() const;
    /// Of any number, or a date-time.
    double AsFloat() const;
    const std::string& AsString() const;
    /// Null for a null object and for nothing.
    TObject* AsObject() const;
    std::shared_ptr<TObject> AsSharedObject() const;
    std::shared_ptr<IInterface> AsInterface() const;
    /// Of a number, date-time, text, Boolean or variant; enumerations and sets give their text.
    Variant AsVariant() const;

    /// Numbers in their shortest form, date-times in ISO 8601, enumerations by name, sets as "[a,b]", Booleans as
    /// "true" and "false". A structured value gives its type's name in parentheses.
    std::string ToString() const;

    /// Of an array, or a nullable value, which has no element or one. `Peek` borrows.
    size_t GetArrayLength() const;
    TValue PeekArrayElement(size_t index) const;
    void SetArrayElement(size_t index, TValue element);
    /// Raises EInvalidCast for a static array.
    void AppendArrayElement(TValue element);

    /// The C++ value, for those who know its type. For objects and interfaces it is a std::shared_ptr to TObject or
    /// IInterface.
    const void* GetData() const { return FData; }
    void* GetMutableData();

private:
    enum class TPlace : std::uint8_t { Inline, Heap, Borrowed };

    /// Takes storage for the type and lets `construct` make the value there.
    template <class Construct>
    TValue(const TCvTypeInfo& type, Construct construct) {
        void* const data = Allocate(type);
        try {
            construct(data);
        } catch (...) {
            Deallocate(data);
            throw;
        }
        FType = &type;
        FData = data;
    }
    void* Allocate(const TCvTypeInfo& type);
    void Deallocate(void* data) noexcept;
    void TakeFrom(TValue& other) noexcept;
    void Reset() noexcept;
    TValue ConvertSimple(const TCvTypeInfo& type) const;
    std::uint64_t UnsignedOrdinal() const;
    const detail::TValueOps& ArrayOps() const;

    alignas(void*) std::byte FInline[sizeof(std::string)];
    const TCvTypeInfo* FType = nullptr;
    void* FData = nullptr;
    TPlace FPlace = TPlace::Inline;
};

}  // namespace corvane
