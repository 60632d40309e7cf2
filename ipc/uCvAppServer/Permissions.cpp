// The server's permission decision, and its own password check.

#include "ipc/uCvAppServer/Server.h"
#include "ipc/uCvAppServer/SessionManager.h"
#include "platform/common/Crypto.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

bool IsCall(TCvAppServerRequestEntry requestEntry) {
    return requestEntry == reqJSON || requestEntry == reqREST || requestEntry == reqSOAP;
}

// Derives the permission from the status that the response already carries, and may correct that
// status.
TCvAppServerPermission PermissionOfReply(TCvAppServerRequestEntry requestEntry, const TCvHTTPServerRequest& request,
                                         TCvHTTPServerResponse& response) {
    // A caller with a session is already known, so asking for a login again would not help: 401
    // becomes 403 in the response too, and the default credentials are then not tried.
    if (response.StatusCode == 401 && Session())
        response.StatusCode = 403;
    switch (response.StatusCode) {
        case 401: return permUnauthorized;
        case 402: return permUnlicensed;
        case 403: return permForbidden;
        default: break;
    }
    if (requestEntry == reqHTML)
        return TCvAppServerStaticContent::CheckAccess(request, response);
    // SOAP, JSON and REST calls pass here even without authentication, because the module checks
    // the permission of the single method later. Other requests need an authenticated user.
    return IsCall(requestEntry) || request.AuthenticationType != authNone ? permOK : permUnauthorized;
}

}  // namespace

// Returns only for permOK and otherwise throws with 401, 402 or 403. When there is a response, the
// permission passed in is overwritten; it counts only for callers that pass null.
void TCvAppServer::DoCheckPermission(TCvAppServerRequestEntry requestEntry, TCvAppServerPermission permission,
                                     TCvHTTPServerRequest& request, TCvHTTPServerResponse* response) {
    if (response)
        permission = PermissionOfReply(requestEntry, request, *response);
    // Only a missing login can be made up for by the default user; permUnlicensed and
    // permForbidden stand. The access files are asked a second time because the first check ran
    // before that user was logged on.
    if (permission == permUnauthorized && TryDefaultCredentials(requestEntry, request)) {
        // An access file may not admit the default user either.
        const bool refused = response && requestEntry == reqHTML &&
                             TCvAppServerStaticContent::CheckAccess(request, *response) == permForbidden;
        permission = refused ? permForbidden : permOK;
    }
    // Comes after the default credentials, so the handler sees the final verdict just before it is
    // carried out.
    if (OnCheckPermission)
        OnCheckPermission(*this, requestEntry, request, permission);

    switch (permission) {
        case permOK: return;
        case permUnauthorized: throw ECvHTTPAuthenticationFailure(request.AuthenticationType, "401 Unauthorized.", 401);
        case permUnlicensed: throw ECvHTTPForbidden("Unlicensed", 402);
        default: throw ECvHTTPForbidden("Forbidden", 403);
    }
}

bool TCvAppServer::TryDefaultCredentials(TCvAppServerRequestEntry requestEntry, TCvHTTPServerRequest& request) {
    // A request that brings its own Authorization header is judged by that alone, even when it
    // fails.
    if (!OnGetDefaultCredentials || !request.GetKnownHeaderValue(HttpHeaderAuthorization).empty())
        return false;
    const std::optional<TCvCredentials> credentials = OnGetDefaultCredentials(*this, requestEntry, request);
    if (!credentials)
        return false;
    try {
        // Calls log on through the session manager, where a non-empty result means success; other
        // requests use the server's own password check, whose role name isn't needed here.
        if (std::string roleName; !IsCall(requestEntry))
            return Authenticate(credentials->UserName, credentials->Password, roleName);
        const auto manager = LeaseSessionManager();
        return manager && !manager->Authenticate(credentials->UserName, credentials->Password).empty();
    } catch (const std::exception&) {
        // A failure counts as a refusal, so the caller still ends with 401 and not with this
        // exception.
        return false;
    }
}

// The role name is overwritten whatever the outcome: an unknown user clears it, and a wrong
// password still fills it in.
bool TCvAppServer::Authenticate(std::string_view userName, std::string_view password, std::string& roleName) {
    const std::optional<TCvStoredPassword> stored = GetStoredPassword(authOther, userName);
    roleName = stored ? stored->RoleName : std::string();
    // Accepts two stored forms: a hash over user name and password, compared in lower case, or one
    // over the password alone, compared with upper-case hex.
    const bool matches = stored && (CvSameSecret(LowerCase(stored->PasswordHash),
                                                 TCvCustomHTTPServer::CalculatePasswordHash(userName, password)) ||
                                    CvSameSecret(stored->PasswordHash, UpperCase(CvHashString(password, heHex))));
    // Also works outside an HTTP request, where there is nothing to mark. Setting
    // AuthenticationType is what makes later checks see the request as no longer anonymous.
    if (TCvHTTPServerRequest* request = HTTPRequest(); request && matches) {
        request->LogonName = userName;
        request->RoleName = roleName;
        request->AuthenticationType = authOther;
    }
    DoOnAuthenticate(userName, matches);
    return matches;
}

}  // namespace corvane
