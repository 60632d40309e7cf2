#include "ipc/uCvAppServer/internal/Endpoint.h"

#include <algorithm>

#include "ipc/uCvAppServer/internal/ServerInternals.h"
#include "platform/rtl/Text.h"

namespace corvane {

void TEndpointCall::SetText(std::string text) const {
    Response.SetResponseType(rtText);
    Response.SetResponseText(std::move(text));
}

void TEndpointCall::SetStream(std::shared_ptr<TStream> stream) const {
    Response.SetResponseType(rtStream);
    Response.SetResponseStream(std::move(stream));
}

std::string TEndpointCall::MissingModuleText(std::string_view moduleName) {
    return Concat("The requested module \"", moduleName, "\" does not exist or is not loaded!");
}

TCvModuleLease<> TEndpointCall::RequireModule(std::string_view moduleName) {
    TCvModuleLease<> module = RegisteredModules().LeaseModule(moduleName);
    if (!module)
        throw ECvHTTPNotFound(MissingModuleText(moduleName), 404);
    return module;
}

TCvModuleLease<> TEndpointCall::BuiltInModule() const {
    return TCvModuleReference(TCvAppServerInternals(Server).GetAppServerModule()).Lease();
}

bool IsCallbackName(std::string_view name) {
    const auto isIdentifier = [](std::string_view word) {
        return !word.empty() && !IsDigit(word.front()) &&
               std::ranges::all_of(word, [](char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '$'; });
    };
    return !name.empty() && std::ranges::all_of(CvTokenize(name, '.'), isIdentifier);
}

std::string Padded(std::string_view callback, std::string json) {
    return callback.empty() ? std::move(json) : Concat(callback, "(", json, ");");
}

}  // namespace corvane
