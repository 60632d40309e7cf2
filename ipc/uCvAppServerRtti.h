#pragma once

// The description document: one XML document with a server's modules, their methods and events, and every type that
// those use.
//
//   const TCvAppServerRtti rtti(server, "Orders");
//   for (const TCvASRMethod& method : rtti.GetModules().GetModule(0).GetMethods())
//       fmt::print("{}\n", method.GetSignature());

#include <memory>
#include <string>
#include <string_view>

#include "ipc/uCvAppServerRtti/Modules.h"
#include "ipc/uCvAppServerRtti/Types.h"

namespace corvane {

class TCvAppServer;

/// Copies share the document, which one thread at a time may use.
class TCvAppServerRtti {
public:
    /// Describes the registered module of exactly that name, or all of them for an empty name.
    explicit TCvAppServerRtti(const TCvAppServer& appServer, std::string_view moduleName = {});

    TCvASRModules GetModules() const { return TCvASRModules(FDocument->GetDocumentElement().Child("modules")); }
    TCvASRTypes GetTypes() const { return TCvASRTypes(FDocument->GetDocumentElement().Child("types")); }

    const TCvDOMDocument& GetDocument() const { return *FDocument; }
    void SaveToFile(const std::string& fileName) const { FDocument->SaveToFile(fileName); }

private:
    std::shared_ptr<TCvDOMDocument> FDocument;
};

}  // namespace corvane
