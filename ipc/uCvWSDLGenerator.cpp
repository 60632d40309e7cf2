#include "ipc/uCvWSDLGenerator.h"

#include <set>

#include "ipc/internal/ModuleMembers.h"
#include "ipc/uCvAppServer/Attributes.h"
#include "ipc/uCvAppServer/SessionHeader.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"
#include "platform/xml/Serializer.h"

namespace corvane {
namespace {

struct TSOAPBinding {
    std::string_view Prefix;
    std::string_view Suffix;
};
constexpr TSOAPBinding cBindings[] = {{"soap", "Soap"}, {"soap12", "Soap12"}};

struct THeader {
    const TCvTypeInfo* Class;
    TCvInvokableMethodHeaderDirection Direction;
};

std::vector<const TRttiMethod*> OperationsOf(const TCvTypeInfo& moduleClass) {
    return TOfferedMembers(moduleClass, {invSOAP}, TOfferedMembers::OwnProperties).Callable();
}

/// Those that the method's attributes name, then those of its parameters.
std::vector<THeader> DeclaredHeaders(const TRttiMethod& method) {
    std::vector<THeader> headers;
    for (const auto* attribute : method.FindAttributes<CvInvokableMethodHeader>()) {
        CvAssert(attribute->GetHeaderClass());
        headers.push_back({attribute->GetHeaderClass(), attribute->GetDirection()});
    }
    for (const TRttiParameter& parameter : method.GetParameters())
        if (const CvInvokableMethodHeader* attribute = CvGetHeaderAttribute(parameter))
            headers.push_back({&parameter.GetParamType(), attribute->GetDirection()});
    return headers;
}

std::optional<THeader> SessionHeader(const TCvTypeInfo& moduleClass, const TRttiMethod& method) {
    if (CvGetAccess(moduleClass, method) != invAuthenticated)
        return std::nullopt;
    return THeader{&TypeOf<TCvAppServerSessionHeader>(), shdIn};
}

std::string RequestName(std::string_view moduleName, const TRttiMethod& method) {
    return Concat(moduleName, "_", method.GetName());
}

TCvDOMElement AddNamed(const TCvDOMElement& parent, std::string_view element, std::string_view name) {
    return parent.AddElement(element).SetAttribute("name", name);
}

void AddMessageWithPart(const TCvDOMElement& root, std::string_view name, std::string_view part,
                        std::string_view element) {
    AddNamed(AddNamed(root, "wsdl:message", name), "wsdl:part", part).SetAttribute("element", Concat("tns:", element));
}

TCvDOMElement AddSequenceOfAny(const TCvDOMElement& complexType) {
    return complexType.AddElement("s:sequence").AddElement("s:any");
}

/// The namespace that an interface says it belongs to, unless that is the service's own.
const CvNamespace* ForeignNamespace(const TCvTypeInfo& interface) {
    const auto namespaces = interface.FindAttributes<CvNamespace>();
    if (namespaces.empty() || namespaces.back()->GetPrefix().empty() || namespaces.back()->GetPrefix() == "tns")
        return nullptr;
    return namespaces.back();
}

/// An interface that names no namespace of its own has no name in the schema either.
std::string_view InterfaceName(const TCvTypeInfo& interface) {
    return interface.SchemaName() == "any" ? std::string_view(interface.GetName()) : interface.SchemaName();
}

/// Defines the interface, as any content, in a schema of its namespace, which the service's schema imports; declares
/// the namespace's prefix at the root. Returns the definition.
TCvDOMElement DefineForeignInterface(const TCvDOMElement& schema, const TCvTypeInfo& interface,
                                     const CvNamespace& space) {
    const TCvDOMElement types = schema.GetParent();
    const TCvDOMElement root = types.GetParent();
    const std::string declaration = "xmlns:" + space.GetPrefix();
    if (root.HasAttribute(declaration) && root.GetAttribute(declaration) != space.GetTargetNamespace())
        throw Exception(Concat("The prefix \"", space.GetPrefix(), "\" of the namespace of ", interface.GetName(),
                               " is that of another namespace in the WSDL!"));
    root.SetAttribute(declaration, space.GetTargetNamespace());

    if (!schema.FindChild("s:import", "namespace", space.GetTargetNamespace()))
        schema.InsertElement(0, "s:import").SetAttribute("namespace", space.GetTargetNamespace());
    TCvDOMElement foreign = types.FindChild("s:schema", "targetNamespace", space.GetTargetNamespace());
    if (!foreign)
        foreign = types.AddElement("s:schema")
                      .SetAttribute("elementFormDefault", "qualified")
                      .SetAttribute("targetNamespace", space.GetTargetNamespace());
    if (TCvDOMElement known = foreign.FindChild("s:complexType", "name", InterfaceName(interface)))
        return known;
    TCvDOMElement definition =
        AddNamed(foreign, "s:complexType", InterfaceName(interface)).SetAttribute("mixed", "true");
    AddSequenceOfAny(definition)
        .SetAttribute("minOccurs", "0")
        .SetAttribute("maxOccurs", "unbounded")
        .SetAttribute("processContents", "lax");
    return definition;
}

void DefineEnumeration(const TCvDOMElement& definition, const TCvTypeInfo& type) {
    const TCvDOMElement restriction = definition.AddElement("s:restriction").SetAttribute("base", "s:string");
    for (const TCvEnumValue& value : type.GetEnumValues())
        restriction.AddElement("s:enumeration").SetAttribute("value", value.Name);
}

void DefineItems(const TCvDOMElement& schema, const TCvDOMElement& definition, const TCvTypeInfo& type) {
    const TCvTypeInfo& itemType = *type.GetElementType();
    const TCvDOMElement item = definition.AddElement("s:sequence").AddElement("s:element");
    if (type.GetDataKind() == dkSet)
        item.SetAttribute("name", itemType.SchemaName());
    item.SetAttribute("minOccurs", "0").SetAttribute("maxOccurs", "unbounded");
    item.SetAttribute("name", itemType.SchemaName());
    if (itemType.GetDataKind() == dkRecord || itemType.GetDataKind() == dkClass)
        item.SetAttribute("nillable", "true");
    AddSOAPTypeAttrib(schema, item, itemType);
}

void DefineMembers(const TCvDOMElement& schema, const TCvDOMElement& definition, const TCvTypeInfo& type) {
    const TCvDOMElement sequence = definition.AddElement("s:sequence");
    for (const TRttiProperty* member : type.GetDataMembers())
        AddSOAPTypeElement(schema, sequence, CvXMLMemberName(*member), member->GetPropertyType());
}

void AddMethodElements(const TCvDOMElement& schema, std::string_view moduleName, const TRttiMethod& method) {
    const std::string name = RequestName(moduleName, method);
    const TCvDOMElement request = AddNamed(schema, "s:element", name).AddElement("s:complexType");
    for (const TRttiParameter& parameter : method.GetParameters()) {
        if (CvGetHeaderAttribute(parameter))
            continue;
        const TCvDOMElement element =
            AddSOAPTypeElement(schema, request.Child("s:sequence"), parameter.GetName(), parameter.GetParamType());
        if (parameter.GetFlags().Contains(pfOut))
            element.SetAttribute("minOccurs", "0");
    }

    const TCvDOMElement response = AddNamed(schema, "s:element", name + "Response").AddElement("s:complexType");
    if (const TCvTypeInfo* result = method.GetReturnType())
        AddSOAPTypeElement(schema, response.Child("s:sequence"), method.GetName() + "Result", *result);
    for (const TRttiParameter& parameter : method.GetParameters())
        if (parameter.IsOutput())
            AddSOAPTypeElement(schema, response.Child("s:sequence"), parameter.GetName(), parameter.GetParamType());
}

void AddHeaderElement(const TCvDOMElement& schema, const TCvTypeInfo& headerClass) {
    if (schema.FindChild("s:element", "name", headerClass.SchemaName()))
        return;
    const TCvDOMElement element = AddNamed(schema, "s:element", headerClass.SchemaName());
    if (const TCvDOMElement definition = AddSOAPTypeAttrib(schema, element, headerClass))
        definition.AddElement("s:anyAttribute");
}

}  // namespace

TCvDOMElement AddSOAPType(const TCvDOMElement& schema, const TCvTypeInfo& type) {
    const TCvDataKind kind = type.GetDataKind();
    if (type.GetSchemaDataType() != sdtNone || kind == dkMethod)
        return {};
    const std::string_view form = kind == dkEnumeration ? "s:simpleType" : "s:complexType";
    if (TCvDOMElement known = schema.FindChild(form, "name", type.SchemaName()))
        return known;

    // It is in the schema before its members are, which ends the recursion for a type that refers to itself.
    TCvDOMElement definition = AddNamed(schema, form, type.SchemaName());
    if (kind == dkEnumeration)
        DefineEnumeration(definition, type);
    else if (kind == dkInterface)
        AddSequenceOfAny(definition).SetAttribute("minOccurs", "0");
    else if (type.GetElementType())
        DefineItems(schema, definition, type);
    else
        DefineMembers(schema, definition, type);
    return definition;
}

TCvDOMElement AddSOAPTypeAttrib(const TCvDOMElement& schema, const TCvDOMElement& element, const TCvTypeInfo& type) {
    if (type.GetDataKind() == dkInterface) {
        if (const CvNamespace* space = ForeignNamespace(type)) {
            element.SetAttribute("type", Concat(space->GetPrefix(), ":", InterfaceName(type)));
            return DefineForeignInterface(schema, type, *space);
        }
        TCvDOMElement anything = element.AddElement("s:complexType").SetAttribute("mixed", "true");
        AddSequenceOfAny(anything);
        return anything;
    }
    const std::string_view prefix = type.GetSchemaDataType() != sdtNone ? "s" : "tns";
    element.SetAttribute("type", Concat(prefix, ":", type.SchemaName()));
    return AddSOAPType(schema, type);
}

TCvDOMElement AddSOAPTypeElement(const TCvDOMElement& schema, const TCvDOMElement& parent, std::string_view name,
                                 const TCvTypeInfo& type) {
    TCvDOMElement element = parent.AddElement("s:element");
    element.SetAttribute("minOccurs", type.GetIsSimpleType() ? "1" : "0").SetAttribute("maxOccurs", "1");
    AddSOAPTypeAttrib(schema, element.SetAttribute("name", name), type);
    return element;
}

void AddTypeInfo(TCvDOMDocument& document, const TCvTypeInfo& moduleClass, std::string_view moduleName,
                 std::string_view targetNamespace) {
    const TCvDOMElement schema = document.GetDocumentElement().Child("wsdl:types").Child("s:schema");
    schema.SetAttribute("elementFormDefault", "qualified").SetAttribute("targetNamespace", targetNamespace);
    for (const TRttiMethod* method : OperationsOf(moduleClass)) {
        AddMethodElements(schema, moduleName, *method);
        for (const THeader& header : DeclaredHeaders(*method))
            AddHeaderElement(schema, *header.Class);
    }
    AddHeaderElement(schema, TypeOf<TCvAppServerSessionHeader>());
}

void AddMessage(TCvDOMDocument& document, std::string_view moduleName, const TRttiMethod& method) {
    const std::string name = RequestName(moduleName, method);
    AddMessageWithPart(document.GetDocumentElement(), name + "SoapIn", "parameters", name);
    AddMessageWithPart(document.GetDocumentElement(), name + "SoapOut", "parameters", name + "Response");
}

void AddMessages(TCvDOMDocument& document, const TCvTypeInfo& moduleClass, std::string_view moduleName) {
    const TCvDOMElement root = document.GetDocumentElement();
    for (const TRttiMethod* method : OperationsOf(moduleClass)) {
        AddMessage(document, moduleName, *method);
        std::vector<THeader> headers = DeclaredHeaders(*method);
        if (const auto session = SessionHeader(moduleClass, *method))
            headers.insert(headers.begin(), *session);
        for (const THeader& header : headers) {
            const std::string& part = header.Class->SchemaName();
            const std::string name = RequestName(moduleName, *method) + part;
            if (!root.FindChild("wsdl:message", "name", name))
                AddMessageWithPart(root, name, part, part);
        }
    }
}

void AddOperation(const TCvDOMElement& portType, std::string_view moduleName, const TRttiMethod& method) {
    const std::string message = "tns:" + RequestName(moduleName, method);
    const TCvDOMElement operation = AddNamed(portType, "wsdl:operation", method.GetName());
    operation.AddElement("wsdl:input").SetAttribute("message", message + "SoapIn");
    operation.AddElement("wsdl:output").SetAttribute("message", message + "SoapOut");
}

void AddOperations(TCvDOMDocument& document, const TCvTypeInfo& moduleClass, std::string_view moduleName) {
    const TCvDOMElement root = document.GetDocumentElement();
    const std::string name = Concat(moduleName, "Soap");
    TCvDOMElement portType = root.FindChild("wsdl:portType", "name", name);
    if (!portType)
        portType = AddNamed(root, "wsdl:portType", name);
    for (const TRttiMethod* method : OperationsOf(moduleClass))
        AddOperation(portType, moduleName, *method);
}

void AddBindingOp(const TCvDOMElement& binding, std::string_view prefix, const TCvTypeInfo& moduleClass,
                  std::string_view moduleName, const TRttiMethod& method) {
    const TCvDOMElement operation = AddNamed(binding, "wsdl:operation", method.GetName());
    operation.AddElement(Concat(prefix, ":operation"))
        .SetAttribute("soapAction", Concat(moduleName, "/", method.GetName()))
        .SetAttribute("style", "document");

    std::vector<THeader> headers = DeclaredHeaders(method);
    if (const auto session = SessionHeader(moduleClass, method))
        headers.push_back(*session);
    const auto addDirection = [&](std::string_view name, TCvSet<TCvInvokableMethodHeaderDirection> directions) {
        const TCvDOMElement direction = operation.AddElement(name);
        direction.AddElement(Concat(prefix, ":body")).SetAttribute("use", "literal");
        const std::string element = Concat(prefix, ":header");
        for (const THeader& header : headers) {
            const std::string& part = header.Class->SchemaName();
            const std::string message = Concat("tns:", RequestName(moduleName, method), part);
            if (!directions.Contains(header.Direction) || direction.FindChild(element, "message", message))
                continue;
            direction.AddElement(element)
                .SetAttribute("message", message)
                .SetAttribute("part", part)
                .SetAttribute("use", "literal");
        }
    };
    addDirection("wsdl:input", {shdIn, shdInOut});
    addDirection("wsdl:output", {shdInOut, shdFault});
}

void AddBindings(TCvDOMDocument& document, const TCvTypeInfo& moduleClass, std::string_view moduleName) {
    const TCvDOMElement root = document.GetDocumentElement();
    for (const auto& [prefix, suffix] : cBindings) {
        const std::string name = Concat(moduleName, suffix);
        TCvDOMElement binding = root.FindChild("wsdl:binding", "name", name);
        if (!binding) {
            binding = AddNamed(root, "wsdl:binding", name).SetAttribute("type", Concat("tns:", moduleName, "Soap"));
            binding.AddElement(Concat(prefix, ":binding"))
                .SetAttribute("transport", "http://schemas.xmlsoap.org/soap/http");
        }
        for (const TRttiMethod* method : OperationsOf(moduleClass))
            AddBindingOp(binding, prefix, moduleClass, moduleName, *method);
    }
}

void AddService(TCvDOMDocument& document, std::string_view moduleName, std::string_view location) {
    const TCvDOMElement service = AddNamed(document.GetDocumentElement(), "wsdl:service", moduleName);
    for (const auto& [prefix, suffix] : cBindings) {
        const std::string name = Concat(moduleName, suffix);
        const TCvDOMElement port = AddNamed(service, "wsdl:port", name).SetAttribute("binding", "tns:" + name);
        port.AddElement(Concat(prefix, ":address")).SetAttribute("location", location);
    }
}

void GenerateWSDL(TCvDOMDocument& document, const TCvTypeInfo& moduleClass, std::string_view moduleName,
                  std::string_view targetNamespace, std::string_view location) {
    AddTypeInfo(document, moduleClass, moduleName, targetNamespace);
    AddMessages(document, moduleClass, moduleName);
    AddOperations(document, moduleClass, moduleName);
    AddBindings(document, moduleClass, moduleName);
    AddService(document, moduleName, location);
}

}  // namespace corvane
