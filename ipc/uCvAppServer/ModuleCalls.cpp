// One remote call of a module: its invoker, its session header, its permission and its events.

#include "ipc/uCvAppServer/Module.h"
#include "ipc/uCvAppServer/QueryParams.h"
#include "ipc/uCvAppServer/Server.h"
#include "ipc/uCvAppServer/SessionHeader.h"
#include "ipc/uCvAppServer/SessionManager.h"
#include "ipc/uCvAppServer/internal/Documentation.h"
#include "ipc/uCvAppServer/internal/MaskedRequest.h"
#include "ipc/uCvAppServer/internal/ServerInternals.h"
#include "ipc/uCvRESTInvoker.h"
#include "ipc/uCvSOAPInvoker.h"
#include "platform/common/Logging.h"

namespace corvane {
namespace {

// GET and HEAD both read; note that PUT creates while POST updates. ExecuteRESTMethod asks for the
// action before it sets up the call, so a verb refused here with 405 takes no call number and
// reaches neither the log nor OnError.
TCvRESTInvokeType RESTActionOf(THTTP_VERB verb) {
    switch (verb) {
        case HttpVerbGET:
        case HttpVerbHEAD: return restGet;
        case HttpVerbPOST: return restUpdate;
        case HttpVerbPUT: return restCreate;
        case HttpVerbDELETE: return restDelete;
        case HttpVerbPROPPATCH: return restPartialUpdate;
        default: throw ECvHTTPException("REST calls do not support the specified HTTP VERB!", 405);
    }
}

void LogFailure(TCvLogger* logger, const TCvAppServer& server, const TCvHTTPServerRequest& request,
                const std::exception& error) {
    if (logger && logger->IsEnabled(llError))
        TMaskedRequest(request, server.GetServiceRootPath()).LogException(*logger, error);
}

}  // namespace

// Lives on the stack of one Execute...Method call and refers to the caller's server and request,
// so nothing may keep it after that call returns. The method name is a copy, because the name can
// change while the call is being initialized.
struct TCvAppServerCustomModule::TCall {
    TCvAppServer& Server;
    TCvHTTPServerRequest& Request;
    TCvAppServerRequestEntry Entry;
    /// For REST first the resource, then the method that it stands for.
    std::string MethodName;
    // Zero until Execute numbers the call. The handlers for permission, before, after and error
    // then get the same number, which lets them match their events to one call.
    std::int64_t Id = 0;
};

// Runs the steps that SOAP, JSON and REST calls share, with only initialize and invoke differing.
// An exception from any step inside the try, a handler's included, is logged, reported to OnError
// and passed on. AfterExecute is skipped when invoke fails; if AfterExecute itself throws, OnError
// follows although the method has already run.
template <class Initialize, class Invoke>
void TCvAppServerCustomModule::Execute(TCall& call, TCvInvoker& invoker, Initialize initialize, Invoke invoke) {
    call.Id = ++FExecCnt;
    // Masking the session ids in the name costs work, so it is done only when the debug level will
    // show the scope.
    const bool logged = FInvokerLogger && FInvokerLogger->IsEnabled(llDebug);
    const TCvLogScope scope(FInvokerLogger, "{}.{}", GetModuleName(), logged ? HideSessionIds(call.MethodName) : "");
    try {
        // Must come first: the next step reads the method header that the invoker holds by then,
        // and for REST call.MethodName has to name the method before the permission check and the
        // handlers see it.
        initialize();
        OnInvokerInitialized(call.Server, invoker, call.MethodName);
        CheckPermission(call, invoker);
        if (BeforeExecute)
            BeforeExecute(*this, call.Id, call.MethodName);
        invoke();
        if (AfterExecute)
            AfterExecute(*this, call.Id, call.MethodName);
    } catch (const std::exception& error) {
        LogFailure(FInvokerLogger, call.Server, call.Request, error);
        if (OnError)
            OnError(*this, call.Id, call.MethodName, error);
        // Passes on the same exception with its own type, so an HTTP status such as 403 survives.
        // An exception thrown by OnError would take its place.
        throw;
    }
}

// Makes the session named in the call's header the current one, before CheckPermission asks for
// it. A call whose header is of another type, or has neither session id nor user name, keeps
// whatever session is already current.
void TCvAppServerCustomModule::OnInvokerInitialized(TCvAppServer& sender, TCvInvoker& invoker,
                                                    std::string_view methodName) {
    auto* header = dynamic_cast<TCvSessionHeader*>(&invoker.GetMethodHeader());
    if (!header || (header->SessionId.empty() && header->UserName.empty()))
        return;
    const auto manager = TCvAppServerInternals(sender).LeaseSessionManager();
    if (!manager)
        return;
    const auto session = manager->FindSession(header->UserName, header->SessionId);
    // Only a method with invAuthenticated access is refused for a session that isn't found; others
    // go on without it. So for such a method an unknown session id ends here with 403, while an
    // empty header gets past this function and, if the request is anonymous too, starts as
    // permUnauthorized in CheckPermission.
    if (!session && invoker.GetAccess() == invAuthenticated)
        throw ECvHTTPForbidden(Concat("You are not allowed to access the requested resource (", methodName,
                                      ") with the provided session information.!!"),
                               403);
    // Set even when no session was found, so the header then holds null and the method must expect
    // that.
    if (auto* ownHeader = dynamic_cast<TCvAppServerSessionHeader*>(header))
        ownHeader->FSession = session;
    if (session)
        SetSession(session);
}

// A caller counts as anonymous only with neither a session nor an authenticated request; either
// one is enough for permOK. The handler comes before the server's decision, which starts from the
// value left in permission.
void TCvAppServerCustomModule::CheckPermission(TCall& call, TCvInvoker& invoker) {
    const bool anonymous = !Session() && call.Request.AuthenticationType == authNone;
    TCvAppServerPermission permission =
        anonymous && invoker.GetAccess() == invAuthenticated ? permUnauthorized : permOK;
    if (OnGetPermission)
        OnGetPermission(*this, call.Id, call.MethodName, permission);
    // With no response to judge, the server takes the permission given here instead of deriving
    // one from a status code. It throws unless the outcome is permOK, which is what keeps Execute
    // from reaching invoke.
    TCvAppServerInternals(call.Server).DoCheckPermission(call.Entry, permission, call.Request, nullptr);
}

// Draws its number from the same counter as real calls, so numbers seen by BeforeExecute can have
// gaps. The answer is in permission, which keeps the caller's value when there is no handler.
bool TCvAppServerCustomModule::HasPermission(std::string_view methodName, TCvAppServerPermission& permission) {
    const std::int64_t id = ++FExecCnt;
    if (OnGetPermission)
        OnGetPermission(*this, id, methodName, permission);
    return false;
}

void TCvAppServerCustomModule::ExecuteSOAPMethod(TCvAppServer& sender, TCvHTTPServerRequest& serverRequest,
                                                 std::string_view methodName, const TCvStringStream& request,
                                                 TCvXMLWriter& response) {
    TCall call{sender, serverRequest, reqSOAP, std::string(methodName)};
    TCvSOAPInvoker invoker(*FModule, GetModuleName());
    // Both lambdas capture by reference, which holds because Execute runs them before it returns.
    // The reply goes straight into the writer, so there is no result to hand back.
    Execute(
        call, invoker, [&] { invoker.Initialize(methodName, request, response); }, [&] { invoker.Invoke(); });
}

std::shared_ptr<TStream> TCvAppServerCustomModule::ExecuteJSONMethod(
    TCvAppServer& sender, TCvHTTPServerRequest& serverRequest, std::string_view methodName,
    const TCvAppServerQueryParams& queryParams, std::string_view pathParams, std::string& resultMimeType) {
    TCall call{sender, serverRequest, reqJSON, std::string(methodName)};
    TCvJSONInvoker invoker(*FModule, GetModuleName(), sender.GetTargetNameSpace());
    // Declared outside the lambda so that it outlives Execute; on failure the exception leaves
    // this function and no result is returned.
    std::shared_ptr<TStream> result;
    const auto initialize = [&] {
        invoker.Initialize(methodName, queryParams.GetData(), pathParams, serverRequest.GetBody().get());
    };
    Execute(call, invoker, initialize, [&] { result = invoker.Invoke(resultMimeType); });
    return result;
}

std::shared_ptr<TStream> TCvAppServerCustomModule::ExecuteRESTMethod(
    TCvAppServer& sender, TCvHTTPServerRequest& serverRequest, THTTP_VERB verb, std::string_view methodName,
    const TCvAppServerQueryParams& queryParams, std::string_view pathParams, std::string& resultMimeType) {
    const TCvRESTInvokeType action = RESTActionOf(verb);
    TCall call{sender, serverRequest, reqREST, std::string(methodName)};
    TCvRESTInvoker invoker(*FModule, GetModuleName(), sender.GetTargetNameSpace());
    std::shared_ptr<TStream> result;
    const auto initialize = [&] {
        // Takes call.MethodName and not the parameter methodName, since this is the string that
        // changes from the resource to the method and that the handlers are given later.
        invoker.Initialize(action, call.MethodName, queryParams.GetData(), pathParams, serverRequest.GetBody().get());
    };
    Execute(call, invoker, initialize, [&] { result = invoker.Invoke(resultMimeType); });
    return result;
}

void TCvAppServerSessionHeader::Describe(TCvTypeBuilder<TCvAppServerSessionHeader, TCvSessionHeader>& type) {
    type.Unit(cAppServerUnit).With(CvInvokableMethodHeader(shdIn));
}

}  // namespace corvane
