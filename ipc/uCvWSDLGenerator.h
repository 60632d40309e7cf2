#pragma once

#include <string_view>

#include "platform/rtl/TypeInfo.h"

namespace corvane {

class TCvDOMDocument;

/// Adds one module's types, messages, port type, bindings and service to a WSDL 1.1 document. Its root must be
/// "wsdl:definitions" and declare the prefixes wsdl, s, soap, soap12 and tns.
void GenerateWSDL(TCvDOMDocument& document, const TCvTypeInfo& moduleClass, std::string_view moduleName,
                  std::string_view targetNamespace, std::string_view location);

}  // namespace corvane
