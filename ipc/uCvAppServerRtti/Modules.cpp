#include "ipc/uCvAppServerRtti/Modules.h"

#include <algorithm>

#include "ipc/internal/ModuleMembers.h"
#include "ipc/uCvAppServer/Attributes.h"
#include "ipc/uCvAppServer/Module.h"
#include "platform/rtl/Text.h"
#include "platform/xml/Serializer.h"
#include "platform/xml/Values.h"

namespace corvane {
namespace {

constexpr TCvInvokableMethodTypes cAllProtocols{invSOAP, invJSON, invREST};
constexpr std::string_view cInvocationAttribute = "CvInvokableMethod";

// Indexed by TParamFlag.
constexpr std::string_view cFlagNames[] = {"var", "const", "array", "address", "reference", "out", "result"};

std::string Documentation(const TRttiObject& documented, std::string_view key) {
    return GetDocumentation(documented, key, "\r\n");
}

/// The type that a variant is written as, so that it reads back as it was.
const TCvTypeInfo& StoredTypeOf(const Variant& value) {
    switch (value.VarType()) {
        case varBoolean: return TypeOf<bool>();
        case varInteger: return TypeOf<std::int64_t>();
        case varDouble: return TypeOf<double>();
        case varDate: return TypeOf<TDateTime>();
        default: return TypeOf<std::string>();
    }
}

void DescribeMethod(const TCvASRMethod& entry, std::string_view moduleName, const TCvASRTypes& types,
                    const TRttiMethod& method) {
    const TCvTypeInfo* result = method.GetReturnType();
    entry.SetSummary(Documentation(method, "Summary"));
    entry.SetDescription(Documentation(method, "Description"));
    entry.SetSignature(method.ToString());
    entry.SetParent(method.GetParent().GetQualifiedName());
    entry.SetVisibility(method.GetVisibility());
    entry.SetReturnType(result ? &types.GetTypeInfo(moduleName, *result) : nullptr);
    entry.SetReturnTypeDescription(result ? Documentation(method, "Result") : "");
    entry.SetMethodKind(result ? mkFunction : mkProcedure);
    entry.SetDispatchKind(method.IsVirtual() ? dkVtable : dkStatic);

    const TCvASRParameters parameters = entry.GetAllParameters();
    for (const TRttiParameter& parameter : method.GetParameters())
        parameters.AddParameter(moduleName, types, method, parameter);

    for (const auto& attribute : method.GetAttributes()) {
        // A reader finds the class that an attribute names among the types.
        if (const auto* header = dynamic_cast<const CvInvokableMethodHeader*>(attribute.get());
            header && header->GetHeaderClass())
            types.GetTypeInfo(moduleName, *header->GetHeaderClass());
        const auto* documentation = dynamic_cast<const CvDocumentation*>(attribute.get());
        if (documentation && StartsText(documentation->GetDocumentationType(), "exception:"))
            entry.GetExceptions().Add(Cut(documentation->GetDocumentationType(), ":").After,
                                      documentation->GetDocumentation());
        else
            entry.GetAttributes().AddAttribute(*attribute);
    }
}

}  // namespace

TParamFlags TCvASRParameter::GetFlags() const {
    const TCvASRParameter flags(FElement.Child("flags"));
    TParamFlags result;
    for (size_t flag = 0; flag < std::size(cFlagNames); ++flag)
        if (flags.Text(cFlagNames[flag]) == "true")
            result.Include(static_cast<TParamFlag>(flag));
    return result;
}

void TCvASRParameter::SetFlags(TParamFlags flags) const {
    const TCvASRParameter target(FElement.Child("flags"));
    for (size_t flag = 0; flag < std::size(cFlagNames); ++flag)
        target.SetTyped(cFlagNames[flag], flags.Contains(static_cast<TParamFlag>(flag)));
}

Variant TCvASRParameter::GetDefaultValue() const {
    const TCvDOMElement stored = FElement.Child("default");
    if (!GetHasDefaultValue() || !stored.HasAttribute("type"))
        return Variant::Null();
    if (const TCvTypeInfo* type = OptionalReference("type"); type && type->GetMainTypeKind() == mtkVariant)
        if (stored.GetText().empty())
            return Variant::Null();
    return stored.GetValue(TCvTypes::GetTypeInfo(stored.GetAttribute("type"))).AsVariant();
}

void TCvASRParameter::SetDefaultValue(const Variant& value) const {
    SetNil("default", value.IsNull());
    const TCvDOMElement stored = FElement.Child("default");
    if (value.IsNull())
        return stored.RemoveAttribute("type");
    const TCvTypeInfo& type = StoredTypeOf(value);
    stored.SetAttribute("type", type.GetQualifiedName()).SetValue(TValue(value).Cast(type));
}

TCvASRParameters::TCvASRParameters(TCvDOMElement element, std::optional<TParamFlag> filter)
    : TCvASRList(std::move(element)), FFilter(filter) {
    if (filter && *filter > pfResult)
        throw Exception("Invalid Flag");
}

std::vector<TCvASRParameter> TCvASRParameters::Selection() const {
    std::vector<TCvASRParameter> selection = Wrap<TCvASRParameter>(FElement.GetChildren());
    if (FFilter)
        std::erase_if(selection, [&](const auto& parameter) { return !parameter.GetFlags().Contains(*FFilter); });
    return selection;
}

size_t TCvASRParameters::InputCount() const {
    return std::ranges::count_if(Selection(), [](const TCvASRParameter& parameter) {
        const TParamFlags flags = parameter.GetFlags();
        return flags.IsEmpty() || flags.Intersects({pfVar, pfConst, pfArray, pfAddress, pfReference});
    });
}

size_t TCvASRParameters::OutputCount() const {
    return std::ranges::count_if(Selection(), [](auto& each) { return each.GetFlags().Intersects({pfOut, pfResult}); });
}

TCvASRParameter TCvASRParameters::GetParameter(size_t index) const {
    const std::vector<TCvASRParameter> selection = Selection();
    if (index >= selection.size())
        throw ECvDomNotFound("There is no parameter at the index " + std::to_string(index) + "!");
    return selection[index];
}

std::optional<TCvASRParameter> TCvASRParameters::FindParameter(std::string_view name) const {
    const TCvDOMElement found = FElement.FindChild("parameter", "name", name);
    return found ? std::optional(TCvASRParameter(found)) : std::nullopt;
}

TCvASRParameter TCvASRParameters::ParameterByName(std::string_view name) const {
    if (auto found = FindParameter(name))
        return std::move(*found);
    throw ECvDomNotFound("There is no parameter with the name " + Quoted(name) + "!");
}

TCvASRParameter TCvASRParameters::AddParameter(std::string_view moduleName, const TCvASRTypes& types,
                                               const TRttiObject& documented, const TRttiParameter& parameter) const {
    const auto all = GetArgumentDocumentation(documented, parameter.GetName());
    const TArgumentDocumentation documentation = all.empty() ? TArgumentDocumentation() : all.front();
    TCvASRParameter entry = Add(parameter.GetName());
    entry.SetDescription(documentation.Text);
    entry.SetDefaultValue(GetDocumentedDefault(documented, parameter));
    entry.SetSignature(parameter.ToString());
    entry.SetType(types.GetTypeInfo(moduleName, parameter.GetParamType()));
    entry.SetFlags(parameter.GetFlags());
    return entry;
}

TCvASRException TCvASRExceptions::Add(std::string_view code, std::string_view description) const {
    const TCvDOMElement found = FElement.FindChild("exception", "code", code);
    return TCvASRException(
        (found ? found : FElement.AddElement("exception").SetAttribute("code", code)).SetText(description));
}

void TCvASRAttributes::AddAttribute(const TCustomAttribute& attribute) const {
    if (dynamic_cast<const CvDocumentation*>(&attribute))
        return;
    const TCvDOMElement entry = FElement.AddElement("attribute").SetAttribute("name", attribute.ClassName());
    if (const auto* invocation = dynamic_cast<const CvInvokableMethod*>(&attribute)) {
        entry.Child("invokableBy").SetValue(invocation->GetInvokableBy());
        entry.Child("access").SetValue(invocation->GetAccess());
        entry.Child("sessionRequired").SetValue(invocation->GetSessionRequired());
    } else {
        CvSerialize(TValue(attribute).Cast(attribute.ClassInfo()), entry);
    }
}

TXsString TCvASRMethod::GetParent() const {
    return IsNil("parent") ? TXsString() : Text("parent");
}

void TCvASRMethod::SetParent(const TXsString& name) const {
    SetNil("parent", !name);
    if (name)
        SetText("parent", *name);
}

template <class T>
T TCvASRMethod::Invocation(std::string_view child, T fallback) const {
    const TCvDOMElement attributes = FElement.FindChild("attributes");
    const TCvDOMElement found =
        attributes ? attributes.FindChild("attribute", "name", cInvocationAttribute) : attributes;
    return found ? found.Child(child).GetValue(TypeOf<T>()).template As<T>() : fallback;
}

TCvInvokableMethodTypes TCvASRMethod::GetInvokableBy() const {
    return Invocation("invokableBy", cAllProtocols);
}

TCvInvokableMethodAccess TCvASRMethod::GetAccess() const {
    return Invocation("access", invAuthenticated);
}

bool TCvASRMethod::GetSessionRequired() const {
    return Invocation("sessionRequired", false);
}

TCvASRMethod TCvASRMethods::AddMethod(std::string_view moduleName, const TCvASRTypes& types,
                                      const TRttiMethod& method) const {
    try {
        TCvASRMethod entry = Add(method.GetName());
        DescribeMethod(entry, moduleName, types, method);
        return entry;
    } catch (Exception& error) {
        error.SetMessage(
            Concat("Failed to add method \"", moduleName, ".", method.GetName(), "\"\r\n", error.GetMessage()));
        throw;
    }
}

TCvASREvent TCvASREvents::AddEvent(std::string_view moduleName, const TCvASRTypes& types,
                                   const TRttiProperty& property) const {
    TCvASREvent entry = Add(property.GetName());
    entry.SetDescription(Documentation(property, "Summary"));
    entry.SetSignature(property.ToString());
    entry.SetVisibility(property.GetVisibility());
    const TCvTypeInfo& eventType = property.GetPropertyType();
    const TCvASRParameters parameters = entry.GetParameters();
    for (const TRttiParameter& parameter : eventType.GetParameters())
        if (!parameter.GetFlags().Contains(pfOut))
            parameters.AddParameter(moduleName, types, eventType, parameter);
    for (const auto& attribute : property.GetAttributes())
        entry.GetAttributes().AddAttribute(*attribute);
    return entry;
}

TCvASRModule TCvASRModules::AddModule(const TCvAppServerCustomModule& module, const TCvASRTypes& types) const {
    const TCvTypeInfo& type = module.GetInstance()->ClassInfo();
    const TOfferedMembers members(type, cAllProtocols, TOfferedMembers::OwnProperties);
    TCvASRModule entry = Add(module.GetModuleName());
    entry.SetDescription(Documentation(type, "Summary"));
    for (const TRttiMethod* method : members.Methods)
        entry.GetMethods().AddMethod(module.GetModuleName(), types, *method);
    for (const TRttiProperty* event : members.Events)
        entry.GetEvents().AddEvent(module.GetModuleName(), types, *event);
    return entry;
}

}  // namespace corvane
