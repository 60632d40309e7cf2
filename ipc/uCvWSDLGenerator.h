#pragma once

// Describes a module in WSDL 1.1, with SOAP 1.1 and 1.2 bindings in document/literal style.

#include <string_view>

#include "platform/rtl/TypeInfo.h"
#include "platform/xml/DOM.h"

namespace corvane {

/// Adds one module's types, messages, port type, bindings and service to a document. Its root must be
/// "wsdl:definitions" and declare the prefixes wsdl, s, soap, soap12 and tns.
void GenerateWSDL(TCvDOMDocument& document, const TCvTypeInfo& moduleClass, std::string_view moduleName,
                  std::string_view targetNamespace, std::string_view location);

/// The steps of `GenerateWSDL`, in their order.
void AddTypeInfo(TCvDOMDocument& document, const TCvTypeInfo& moduleClass, std::string_view moduleName,
                 std::string_view targetNamespace);
void AddMessages(TCvDOMDocument& document, const TCvTypeInfo& moduleClass, std::string_view moduleName);
void AddOperations(TCvDOMDocument& document, const TCvTypeInfo& moduleClass, std::string_view moduleName);
void AddBindings(TCvDOMDocument& document, const TCvTypeInfo& moduleClass, std::string_view moduleName);
void AddService(TCvDOMDocument& document, std::string_view moduleName, std::string_view location);

/// The same for a single method. `prefix` is "soap" or "soap12".
void AddMessage(TCvDOMDocument& document, std::string_view moduleName, const TRttiMethod& method);
void AddOperation(const TCvDOMElement& portType, std::string_view moduleName, const TRttiMethod& method);
void AddBindingOp(const TCvDOMElement& binding, std::string_view prefix, const TCvTypeInfo& moduleClass,
                  std::string_view moduleName, const TRttiMethod& method);

/// Gives a schema element its type, and returns the type's definition; null when it needs none.
TCvDOMElement AddSOAPTypeAttrib(const TCvDOMElement& schema, const TCvDOMElement& element, const TCvTypeInfo& type);
/// Appends an "s:element" of that name and type, and returns it.
TCvDOMElement AddSOAPTypeElement(const TCvDOMElement& schema, const TCvDOMElement& parent, std::string_view name,
                                 const TCvTypeInfo& type);
/// The type's definition, which is added to the schema unless it is there; null when the type needs none.
TCvDOMElement AddSOAPType(const TCvDOMElement& schema, const TCvTypeInfo& type);

}  // namespace corvane
