#include "ipc/uCvAppServerRtti/Accessor.h"

#include "platform/rtl/Reflection.h"

namespace corvane {
namespace {

/// For an enumeration that counts from 0.
template <class Enum>
void DescribeValues(TCvTypeBuilder<Enum>& type, std::initializer_list<std::string_view> names) {
    int ordinal = 0;
    for (const std::string_view name : names)
        type.Value(name, static_cast<Enum>(ordinal++));
}

}  // namespace

static void Describe(TCvTypeBuilder<TTypeKind>& type) {
    for (int kind = tkUnknown; kind <= tkUString; ++kind)
        type.Value(TypeKindName(static_cast<TTypeKind>(kind)), static_cast<TTypeKind>(kind));
}

static void Describe(TCvTypeBuilder<TOrdType>& type) {
    DescribeValues(type, {"otSByte", "otUByte", "otSWord", "otUWord", "otSLong", "otULong", "otSQWord", "otUQWord"});
}

static void Describe(TCvTypeBuilder<TMemberVisibility>& type) {
    DescribeValues(type, {"mvPrivate", "mvProtected", "mvPublic", "mvPublished"});
}

static void Describe(TCvTypeBuilder<TMethodKind>& type) {
    DescribeValues(type, {"mkProcedure", "mkFunction"});
}

static void Describe(TCvTypeBuilder<TDispatchKind>& type) {
    DescribeValues(type, {"dkStatic", "dkVtable"});
}

template <class T>
T TCvASRAccessor::Typed(std::string_view child) const {
    return FElement.Child(child).GetValue(TypeOf<T>()).template As<T>();
}

template <class T>
void TCvASRAccessor::SetTyped(std::string_view child, T value) const {
    FElement.Child(child).SetValue(value);
}

template bool TCvASRAccessor::Typed(std::string_view) const;
template void TCvASRAccessor::SetTyped(std::string_view, bool) const;
template std::int64_t TCvASRAccessor::Typed(std::string_view) const;
template void TCvASRAccessor::SetTyped(std::string_view, std::int64_t) const;
template size_t TCvASRAccessor::Typed(std::string_view) const;
template void TCvASRAccessor::SetTyped(std::string_view, size_t) const;
template std::uint16_t TCvASRAccessor::Typed(std::string_view) const;
template void TCvASRAccessor::SetTyped(std::string_view, std::uint16_t) const;
template TTypeKind TCvASRAccessor::Typed(std::string_view) const;
template void TCvASRAccessor::SetTyped(std::string_view, TTypeKind) const;
template TOrdType TCvASRAccessor::Typed(std::string_view) const;
template void TCvASRAccessor::SetTyped(std::string_view, TOrdType) const;
template TMemberVisibility TCvASRAccessor::Typed(std::string_view) const;
template void TCvASRAccessor::SetTyped(std::string_view, TMemberVisibility) const;
template TMethodKind TCvASRAccessor::Typed(std::string_view) const;
template void TCvASRAccessor::SetTyped(std::string_view, TMethodKind) const;
template TDispatchKind TCvASRAccessor::Typed(std::string_view) const;
template void TCvASRAccessor::SetTyped(std::string_view, TDispatchKind) const;

const TCvTypeInfo* TCvASRAccessor::OptionalReference(std::string_view child) const {
    return Text(child).empty() ? nullptr : &Reference(child);
}

void TCvASRAccessor::SetReference(std::string_view child, const TCvTypeInfo* type) const {
    SetNil(child, !type);
    if (type)
        SetText(child, type->GetQualifiedName());
}

void TCvASRAccessor::SetNil(std::string_view child, bool nil) const {
    if (nil)
        FElement.Child(child).SetAttribute("xsi:nil", "true").Clear();
    else
        FElement.Child(child).RemoveAttribute("xsi:nil");
}

}  // namespace corvane
