#pragma once

#include <memory>
#include <string>

#include "ipc/uCvAppServer.h"
#include "ipc/uCvAppServerRtti.h"
#include "ipc/uCvJSGenerator.h"
#include "ipc/uCvSwaggerGenerator.h"

namespace example {

using namespace corvane;

/// Serves what the generators write. A method that returns a stream names its type in the out parameter "mimeType".
class TDocs : public TDataModule {
public:
    explicit TDocs(TCvAppServer& server) : FServer(server) {}

    std::unique_ptr<TStream> Swagger(const std::string& module, std::string& mimeType) {
        const TCvAppServerCustomModule& found = Find(module);
        const std::string basePath =
            HTTPRequest()->UrlData.Origin + FServer.GetServiceRootPath() + "json/" + found.GetModuleName();
        mimeType = "application/json";
        return std::make_unique<TMemoryStream>(GenerateApiDeclaration(found, imtJSON, basePath));
    }

    std::unique_ptr<TStream> Script(const std::string& module, std::string& mimeType) {
        mimeType = "application/javascript";
        return std::make_unique<TMemoryStream>(GenerateJS(Find(module)));
    }

    std::unique_ptr<TStream> Description(const std::string& module, std::string& mimeType) {
        const TCvAppServerRtti rtti(FServer, Find(module).GetModuleName());
        mimeType = "text/xml";
        return std::make_unique<TMemoryStream>(rtti.GetDocument().GetXML(dlIndented));
    }

    static void Describe(TCvTypeBuilder<TDocs, TDataModule>& type) {
        type.With(CvDocumentation("Summary", "Descriptions of this server's modules."));
        type.Published("Swagger", &TDocs::Swagger, "module", Out("mimeType"));
        type.Published("Script", &TDocs::Script, "module", Out("mimeType"));
        type.Published("Description", &TDocs::Description, "module", Out("mimeType"));
    }

private:
    static const TCvAppServerCustomModule& Find(const std::string& name) {
        if (const TCvAppServerCustomModule* module = RegisteredModules().FindModule(name))
            return *module;
        throw ECvHTTPNotFound("There is no module \"" + name + "\"!", 404);
    }

    TCvAppServer& FServer;
    TCvAppServerModule FModule{this, "Docs"};
};

}  // namespace example
