// Which session a request belongs to: one that it names in any of four ways, or a temporary one.

#include "ipc/uCvAppServer/internal/SessionLookup.h"

#include <algorithm>
#include <array>

#include "ipc/uCvAppServer/SessionManager.h"
#include "ipc/uCvAppServer/internal/ServerInternals.h"
#include "ipc/uCvAppServer/internal/ThreadSession.h"

namespace corvane {
namespace {

/// "a:b:c:ID-7:z" names the session ID.
std::string_view SessionIdOfHeader(std::string_view header) {
    if (header.starts_with('!'))
        return {};
    for (int skipped = 0; skipped < 3; ++skipped)
        header = Cut(header, ":").After;
    return Cut(Cut(header, ":").Before, "-").Before;
}

std::string_view OpaqueOf(std::string_view authorization) {
    return Cut(Cut(Cut(authorization, "opaque").After, "\"").After, "\"").Before;
}

/// A request that names no session stays away from the manager's lock.
std::shared_ptr<TCvAppServerSession> FindSession(const TEndpointCall& call) {
    const TCvHTTPServerRequest& request = call.Request;
    const TCvJSONValue* header = call.QueryParams.FindMember("sessionHeader");
    const std::string idInQuery = header ? header->ValueOf("sessionId") : std::string();
    const bool isDigest = request.AuthenticationType == authDigest;
    const std::array<std::string_view, 4> ids = {
        idInQuery,
        request.GetUnknownHeaderValue(cSessionIdName),
        SessionIdOfHeader(request.GetUnknownHeaderValue("Session-Id")),
        isDigest ? OpaqueOf(request.GetKnownHeaderValue(HttpHeaderAuthorization)) : std::string_view(),
    };
    const auto manager =
        std::ranges::any_of(ids, CanNameSession) ? TCvAppServerInternals(call.Server).LeaseSessionManager() : nullptr;
    if (!manager)
        return nullptr;
    thread_local std::string lockedBy;
    lockedBy.assign("Request: ").append(request.UrlData.Origin).append(call.Route.WithoutArguments);
    return manager->FindSessionByAnyId(ids, lockedBy);
}

}  // namespace

void EstablishSession(const TEndpointCall& call) {
    const std::string_view protocol = call.Route.Protocol;
    const bool isCall = protocol == "json" || protocol == "soap" || protocol == "rest" || protocol == "jsonp";
    if (!isCall && protocol != "doc")
        return;
    if (auto session = FindSession(call)) {
        SetSession(session);
        return;
    }
    const TCvHTTPServerRequest& request = call.Request;
    const auto manager = isCall && request.AuthenticationType != authNone
                             ? TCvAppServerInternals(call.Server).LeaseSessionManager()
                             : nullptr;
    if (!manager)
        return;
    const auto temporary = manager->CreateSession(request.LogonName, request.RoleName, true);
    temporary->SetHttpAuthSessionId(GenerateSessionId());
    TCvAppServerInternals(call.Server).AddSessionCookie(request, call.Response, temporary->GetSessionId());
}

}  // namespace corvane
