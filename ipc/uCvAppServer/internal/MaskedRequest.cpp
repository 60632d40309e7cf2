#include "ipc/uCvAppServer/internal/MaskedRequest.h"

#include <algorithm>

#include "ipc/uCvAppServer/Registry.h"
#include "ipc/uCvAppServer/internal/Route.h"
#include "platform/common/Codings.h"
#include "platform/common/Logging.h"

namespace corvane {
namespace {

using TMethods = std::vector<const TRttiMethod*>;

/// The methods that the path may mean, with any of the prefixes that REST puts before a resource.
TMethods CandidateMethods(const TRoute& route) {
    TMethods candidates;
    const std::string name = CvCharCase(route.Method, ccCapitalize);
    for (const auto& module : RegisteredModules().LeaseModules())
        if (module->IsModule(route.Module))
            for (const TRttiMethod* method : module->GetInstance()->ClassInfo().GetMethods())
                if (!name.empty() && EndsText(method->GetName(), name))
                    candidates.push_back(method);
    return candidates;
}

bool TakesPassword(const TRttiMethod* method) {
    return std::ranges::any_of(method->GetParameters(), IsPasswordName, &TRttiParameter::GetName);
}

/// The secret name that any of the methods has for its parameter at that position, a password's first.
std::string_view SecretNameAt(const TMethods& methods, size_t index) {
    std::string_view secret;
    for (const TRttiMethod* method : methods)
        if (const auto parameters = method->GetParameters(); index < parameters.size())
            if (const std::string& name = parameters[index].GetName(); IsSecretName(name) && !IsPasswordName(secret))
                secret = name;
    return secret;
}

std::string MaskArguments(std::string_view arguments, const TMethods& methods, TSecrets& secrets) {
    // Those of a misspelled method might be anything.
    if (methods.empty())
        return std::string(arguments.empty() ? "" : cMask);
    std::vector<std::string> shown;
    for (const std::string_view piece : CvTokenize(arguments, '/')) {
        const std::string_view name = SecretNameAt(methods, shown.size());
        // A password may hold slashes, so it is taken to run to the end.
        if (IsPasswordName(name)) {
            shown.push_back(secrets.Mask(name, arguments.substr(piece.data() - arguments.data())));
            secrets.Mask(name, piece);
            break;
        }
        shown.push_back(name.empty() ? secrets.MaskDocument(piece) : secrets.Mask(name, piece));
    }
    return Join(shown, "/");
}

std::shared_ptr<ICvBodyContent> TryGetBody(const TCvHTTPServerRequest& request) {
    try {
        return request.GetBody();
    } catch (const Exception&) {
        return nullptr;
    }
}

}  // namespace

TMaskedRequest::TMaskedRequest(const TCvHTTPServerRequest& request, std::string_view rootPath)
    : Body(TryGetBody(request)) {
    const TRoute route(request.UrlData.FilePath, rootPath);
    const TMethods methods = route.IsFile() ? TMethods() : CandidateMethods(route);
    Path = HideSessionIds(route.WithoutArguments) + MaskArguments(route.Arguments, methods, Secrets);
    Query = Secrets.MaskForm(request.UrlData.QueryString);
    if (Body && Body->GetContentType() != cBinaryContentType) {
        const std::string text = Body->AsString();
        const bool isDocument = CvTrim(text).substr(0, 1).find_first_of("{[<") == 0;
        BodyText = isDocument ? Secrets.MaskDocument(text) : Secrets.MaskForm(text);
    }

    // The password is in there in some form that was not recognized.
    if (!Secrets.HasPassword() && std::ranges::any_of(methods, TakesPassword)) {
        Query = Secrets.Mask("password", Query);
        BodyText = Secrets.Mask("password", BodyText);
    }
}

void TMaskedRequest::LogException(TCvLogger& logger, const std::exception& error) const {
    if (const std::string message = Secrets.Hide(error.what()); message == error.what())
        logger.LogException(error);
    else
        logger.Error("{}: {}", ClassNameOf(error), message);
}

}  // namespace corvane
