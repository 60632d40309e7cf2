#pragma once

// Describes modules as Swagger 1.2 documents, which the application serves as it sees fit.

#include <string>
#include <string_view>

#include "ipc/uCvAppServer/Types.h"
#include "platform/rtl/TypeInfo.h"
#include "platform/xml/JSON.h"

namespace corvane {

class TCvAppServer;
class TCvAppServerCustomModule;

/// The listing of one module, at the path "/" + its name.
std::string GenerateResourceListing(const TCvAppServer& appServer, const TCvAppServerCustomModule& module);
/// The listing of every registered module whose `OnGetPermission` allows "GetApiDocumentation", at the prefix + its
/// name.
std::string GenerateResourceListing(const TCvAppServer& appServer, std::string_view pathPrefix);

/// The operations and models of a module, as one kind of endpoint offers them.
std::string GenerateApiDeclaration(const TCvAppServerCustomModule& module, TCvInvokerMainType invokerType,
                                   std::string_view basePath);

/// Adds the model of a type, and those that it refers to, unless `models` has it or the type needs none.
void AddModel(bool excludeClassName, TCvJSONValue& models, const TCvTypeInfo& type);

}  // namespace corvane
