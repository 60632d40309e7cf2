#include "ipc/uCvInvoker.h"

#include <algorithm>

#include "ipc/internal/ModuleMembers.h"
#include "network/uCvHTTPServer.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr std::string_view cUnit = "uCvInvoker";

/// What the member's own attributes say about a protocol; nothing when it has none.
std::optional<bool> AttributesAllow(const TRttiMember& member, TCvInvokableMethodType protocol) {
    std::optional<bool> allowed;
    for (const auto& attribute : member.GetAttributes())
        if (const auto* invokable = dynamic_cast<const CvInvokableMethod*>(attribute.get()))
            allowed = allowed.value_or(false) || invokable->GetInvokableBy().Contains(protocol);
    return allowed;
}

/// The property that an unpublished `GetX` or `SetX` stands for; null for any other member.
const TRttiProperty* AccessedProperty(const TCvTypeInfo& moduleType, const TRttiMember& member) {
    const std::string_view name = member.GetName();
    if (member.GetVisibility() == mvPublished || !(name.starts_with("Get") || name.starts_with("Set")))
        return nullptr;
    return moduleType.GetProperty(name.substr(3));
}

[[noreturn]] void RaiseUnsupportedParameter(std::string_view typeName) {
    throw Exception(Format(R"(Arguments of type "%s" are not supported by Invokable Methods!)", typeName));
}

TValue CreateObject(const TCvTypeInfo& type) {
    if (&type == &TypeOf<TStream>())
        return TypeOf<TMemoryStream>().CreateInstance().Cast(type);
    if (!type.HasParameterlessConstructor())
        RaiseUnsupportedParameter(type.GetName());
    return type.CreateInstance();
}

const TCvTypeInfo& HeaderClassOf(const TRttiMethod& method) {
    for (const TRttiParameter& parameter : method.GetParameters())
        if (const TCvTypeInfo& type = parameter.GetParamType();
            type.GetDataKind() == dkClass &&
            (type.InheritsFrom(TypeOf<TCvInvokableMethodHeader>()) || CvGetHeaderAttribute(type)))
            return type;

    TClass headerClass = DefSessionHeaderClass;
    for (const auto* attribute : method.FindAttributes<CvInvokableMethodHeader>()) {
        if (attribute->GetDirection() == shdIn || attribute->GetDirection() == shdOut) {
            headerClass = attribute->GetHeaderClass();
            CvAssert(headerClass, "A Header of an Invokable Method must have a HeaderClass Assigned!");
        }
    }
    return *headerClass;
}

}  // namespace

constinit TCvInvokableMethodTypes DefInvokableBy{invSOAP, invJSON, invREST};
constinit TCvInvokableMethodAccess DevAccess = invAnonymous;
TCvSessionHeaderClass DefSessionHeaderClass = &TypeOf<TCvSessionHeader>();

void Describe(TCvTypeBuilder<TCvInvokableMethodType>& type) {
    type.Unit(cUnit).Value("invSOAP", invSOAP).Value("invJSON", invJSON).Value("invREST", invREST);
}

void Describe(TCvTypeBuilder<TCvInvokableMethodAccess>& type) {
    type.Unit(cUnit).Value("invAnonymous", invAnonymous).Value("invAuthenticated", invAuthenticated);
}

void Describe(TCvTypeBuilder<TCvInvokableMethodHeaderDirection>& type) {
    type.Unit(cUnit)
        .Value("shdIn", shdIn)
        .Value("shdOut", shdOut)
        .Value("shdInOut", shdInOut)
        .Value("shdFault", shdFault);
}

std::string CvInvokableMethodHeader::GetHeaderClassName() const {
    return FHeaderClass ? FHeaderClass->GetQualifiedName() : std::string();
}

void CvInvokableMethodHeader::Describe(TCvTypeBuilder<CvInvokableMethodHeader, TCustomAttribute>& type) {
    type.Unit(cUnit);
    type.Property("Direction", &CvInvokableMethodHeader::GetDirection);
    type.Property("HeaderClass", &CvInvokableMethodHeader::GetHeaderClassName);
}

void TCvInvokableMethodHeader::Describe(TCvTypeBuilder<TCvInvokableMethodHeader, TObject>& type) {
    type.Unit(cUnit);
}

void TCvSessionHeader::Describe(TCvTypeBuilder<TCvSessionHeader, TCvInvokableMethodHeader>& type) {
    type.Unit(cUnit).With(CvInvokableMethodHeader(shdIn));
    type.Property("SessionId", &TCvSessionHeader::SessionId);
    type.Property("UserName", &TCvSessionHeader::UserName);
}

const CvInvokableMethodHeader* CvGetHeaderAttribute(const TRttiObject& typeOrMethod) {
    return typeOrMethod.FindAttribute<CvInvokableMethodHeader>();
}

const CvInvokableMethodHeader* CvGetHeaderAttribute(const TRttiParameter& parameter) {
    const TCvTypeInfo& type = parameter.GetParamType();
    return type.GetDataKind() == dkClass ? CvGetHeaderAttribute(type) : nullptr;
}

bool IsMethodHeaderParam(const TRttiParameter& parameter) {
    return parameter.GetParamType().InheritsFrom(TypeOf<TCvInvokableMethodHeader>());
}

bool IsSessionHeaderParam(const TRttiParameter& parameter) {
    return parameter.GetParamType().InheritsFrom(TypeOf<TCvSessionHeader>());
}

TCvSessionHeaderClass CvGetSessionHeaderClass(const TRttiMember& member) {
    for (const auto* attribute : member.FindAttributes<CvInvokableMethodHeader>())
        if (const TClass type = attribute->GetHeaderClass(); type && type->InheritsFrom(TypeOf<TCvSessionHeader>()))
            return type;
    return nullptr;
}

bool CvCanInvoke(const TCvTypeInfo& moduleType, const TRttiMethod& method, TCvInvokableMethodType protocol) {
    if (const auto allowed = AttributesAllow(method, protocol))
        return *allowed;
    const TRttiProperty* property = AccessedProperty(moduleType, method);
    return property ? CvCanInvoke(moduleType, *property, protocol) : method.GetVisibility() == mvPublished;
}

bool CvCanInvoke(const TCvTypeInfo& moduleType, const TRttiProperty& property, TCvInvokableMethodType protocol) {
    if (!property.IsReadable() || &property.GetParent() == &TypeOf<TComponent>() ||
        moduleType.InheritsFrom(TypeOf<TCvCustomHTTPServer>()))
        return false;
    return AttributesAllow(property, protocol).value_or(property.GetVisibility() == mvPublished);
}

TCvInvokableMethodAccess CvGetAccess(const TCvTypeInfo& moduleType, const TRttiMember& member) {
    const auto* attribute = member.FindAttribute<CvInvokableMethod>();
    if (const TRttiProperty* property = attribute ? nullptr : AccessedProperty(moduleType, member))
        attribute = property->FindAttribute<CvInvokableMethod>();
    return attribute ? attribute->GetAccess() : DevAccess;
}

TCvInvoker::TCvInvoker(TComponent& module, std::string moduleName)
    : FModule(module), FModuleName(std::move(moduleName)), FModuleType(module.ClassInfo()) {}

TCvModuleMember TCvInvoker::FindMember(std::string_view name) const {
    if (const TRttiMethod* method = FindCallableMethod(FModuleType, name, GetInvokeType()))
        return {.Method = method, .IsInvokable = true};
    const auto overloads = FModuleType.GetMethods(name);
    if (const TRttiProperty* property = FModuleType.GetProperty(name))
        return {.Property = property, .IsInvokable = CvCanInvoke(FModuleType, *property, GetInvokeType())};
    return {.Method = overloads.empty() ? nullptr : overloads.back()};
}

void TCvInvoker::Initialize(std::string_view methodOrPropertyName, const TCvModuleMember& member) {
    FMethodOrPropertyName = methodOrPropertyName;
    FMember = member.Exists() ? member : FindMember(methodOrPropertyName);
    if (!FMember.Exists())
        throw Exception(Format(R"(The specified module "%s" does not contain a method or property with the name "%s"!)",
                               FModuleName, FMethodOrPropertyName));
    if (!FMember.IsInvokable)
        throw Exception(Format(R"(The method with the name "%s" of module "%s" cannot be invoked!)",
                               FMethodOrPropertyName, FModuleName));

    FMethodHeader = CreateObject(FMember.Method ? HeaderClassOf(*FMember.Method) : *DefSessionHeaderClass);
    FArgs.clear();
    FArgs.reserve(GetParameters().size());
    for (const TRttiParameter& parameter : GetParameters())
        FArgs.push_back(StartValue(parameter.GetParamType()));
}

TValue TCvInvoker::StartValue(const TCvTypeInfo& type) {
    switch (type.GetDataKind()) {
        case dkNone:
        case dkArray:
        case dkInterface:
        case dkMethod: RaiseUnsupportedParameter(TypeKindName(type.GetTypeKind()));
        default: break;
    }
    // Deeper down, as in a record's member, such a type would be found only once the request is read.
    if (!CanReceive(type))
        RaiseUnsupportedParameter(type.GetName());
    if (type.GetDataKind() != dkClass)
        return TValue::Empty(type);
    if (&type == FMethodHeader.GetTypeInfo())
        return FMethodHeader;
    TValue object = CreateObject(type);
    FCreatedObjects.push_back(object.AsSharedObject());
    return object;
}

TCvInvokableMethodAccess TCvInvoker::GetAccess() const {
    CvAssert(FMember.Exists(), "The invoker has not been initialized!");
    return FMember.Method ? CvGetAccess(FModuleType, *FMember.Method) : CvGetAccess(FModuleType, *FMember.Property);
}

std::span<const TRttiParameter> TCvInvoker::GetParameters() const {
    return FMember.Method ? FMember.Method->GetParameters() : std::span<const TRttiParameter>();
}

const TCvTypeInfo* TCvInvoker::GetResultType() const {
    return FMember.Method ? FMember.Method->GetReturnType() : &FMember.Property->GetPropertyType();
}

std::optional<size_t> TCvInvoker::FindArgument(std::string_view name, TParamFlags flags) const {
    const auto parameters = GetParameters();
    for (size_t i = 0; i < parameters.size(); ++i)
        if (CvSameText(parameters[i].GetName(), name) && (flags - parameters[i].GetFlags()).IsEmpty())
            return i;
    return std::nullopt;
}

const TValue& TCvInvoker::Invoke() {
    CvAssert(FMember.IsInvokable, "The invoker has not been initialized!");
    DoInvoke(FResult);
    return FResult;
}

void TCvInvoker::DoInvoke(TValue& result) {
    result = FMember.Method ? FMember.Method->Invoke(FModule, FArgs) : FMember.Property->GetValue(FModule);
}

}  // namespace corvane
