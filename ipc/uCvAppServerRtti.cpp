#include "ipc/uCvAppServerRtti.h"

#include "ipc/uCvAppServer/Registry.h"
#include "ipc/uCvAppServer/Server.h"
#include "platform/xml/Formats.h"

namespace corvane {

TCvAppServerRtti::TCvAppServerRtti(const TCvAppServer& appServer, std::string_view moduleName)
    : FDocument(std::make_shared<TCvDOMDocument>()) {
    FDocument->AddDeclaration();
    FDocument->CreateRoot("API")
        .SetAttribute("xmlns", appServer.GetTargetNameSpace())
        .SetAttribute("xmlns:xsi", cXMLSchemaInstanceNamespace);
    for (const auto& module : RegisteredModules().LeaseModules()) {
        if (!moduleName.empty() && module->GetModuleName() != moduleName)
            continue;
        const TCvASRTypes types = GetTypes();  // first, so that it comes first in the document
        GetModules().AddModule(*module, types);
    }
}

std::unique_ptr<TCvAppServerRtti> TCvAppServer::GetRtti(std::string_view moduleName) {
    return std::make_unique<TCvAppServerRtti>(*this, moduleName);
}

}  // namespace corvane
