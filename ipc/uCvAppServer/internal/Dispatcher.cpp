/*
 * Runs one request from its arrival to a logged reply. HTTPServerResponse prepares the thread,
 * lets OnPrepareResponse act, adds the common headers and then either answers the pre-flight or
 * calls Dispatch. Dispatch parses the query, establishes the session and calls the endpoint, in
 * that order, and turns most exceptions into a reply. A scope guard takes the session off the
 * thread at the end, however the request ends.
 */
#include "ipc/uCvAppServer/internal/Dispatcher.h"

#include <fmt/format.h>

#include "ipc/uCvAppServer/Session.h"
#include "ipc/uCvAppServer/internal/ErrorReply.h"
#include "ipc/uCvAppServer/internal/RequestLog.h"
#include "ipc/uCvAppServer/internal/ServerInternals.h"
#include "ipc/uCvAppServer/internal/SessionLookup.h"
#include "ipc/uCvAppServer/internal/ThreadSession.h"
#include "platform/common/Logging.h"
#include "platform/rtl/ScopeGuard.h"

namespace corvane {
namespace {

// Formats the digits in a buffer inside format_int and so needs no temporary string.
void Append(std::string& text, std::uint64_t number) {
    const fmt::format_int digits(number);
    text.append(digits.data(), digits.size());
}

std::string_view ReplyTypeFor(std::string_view accept) {
    const bool takesAnything = Contains(accept, "*/*");
    if (accept.empty() || accept == "application/json" || ContainsText(accept, "html") ||
        (takesAnything && !ContainsText(Cut(accept, ",").Before, "xml")))
        return "application/json; charset=utf-8";
    return takesAnything ? Cut(accept, ",").Before : accept;
}

void AllowMethods(TCvHTTPServerResponse& response, TCvFixedText methods) {
    response.AddFixedHeader("Access-Control-Allow-Methods", methods);
}

/// Picks the endpoint by the first segment of the route, and sets what its replies have in common.
void CallEndpoint(const TEndpointCall& call) {
    const std::string_view protocol = call.Route.Protocol;
    if (protocol.empty())
        throw ECvHTTPException("The specified request url does not contain a valid protocol!", 400);
    TCvHTTPServerResponse& response = call.Response;
    // The tests look at the first letters and the length only: a four-letter protocol such as
    // "json" is a plain JSON call, and one of another length, such as "jsonp", is JSONP. The order
    // of the branches matters, since IsFile is asked before the tests for 'r' and "so".
    const bool isJSON = protocol.front() == 'j' || protocol.front() == 'a';

    if (isJSON && protocol.size() == 4) {
        AllowMethods(response, "GET, POST, OPTIONS");
        response.ContentType = ReplyTypeFor(call.Request.GetKnownHeaderValue(HttpHeaderAccept));
        RespondJSON(call);
    } else if (isJSON) {
        AllowMethods(response, "GET, OPTIONS");
        response.ContentType = cJSONPContentType;
        if (call.Request.HttpVerb != HttpVerbGET)
            throw ECvHTTPException("Only HTTP GET is supported for JSONP calls", 400);
        RespondJSON(call);
    } else if (call.Route.IsFile()) {
        AllowMethods(response, "GET, OPTIONS, HEAD");
        RespondFile(call);
    } else if (protocol.front() == 'r') {
        AllowMethods(response, "POST, GET, PUT, DELETE, PATCH, OPTIONS");
        response.ContentType = ReplyTypeFor(call.Request.GetKnownHeaderValue(HttpHeaderAccept));
        RespondREST(call);
    } else if (protocol.starts_with("so")) {
        AllowMethods(response, "GET, POST, OPTIONS");
        RespondSOAP(call);
    } else if (protocol.front() != 's') {
        RespondPolicyFile(call);
    }
}

}  // namespace

void TDispatcher::HTTPServerResponse() {
    // A thread may serve many requests, so what it remembers of the last file is dropped before
    // this one can read it.
    TCvAppServerStaticContent::InitThreadVars();
    NameThread();
    TRequestLog log(TCvAppServerInternals(FServer).GetRequestLogger(),
                    TCvAppServerInternals(FServer).GetResponseLogger(), FRequest, FServer.GetServiceRootPath());
    // Runs on a normal return and when an exception passes through. The timer is reset before
    // ClearSession, since afterwards the thread no longer has a session to reset. LogReply still
    // runs with the session in place.
    const TScopeGuard leaveSession([] {
        if (TCvAppServerSession* session = Session())
            session->ResetSessionTimer();
        ClearSession();
    });

    // The handler can finish the request itself: with a status other than 200, Dispatch is skipped
    // and the reply is logged as the handler left it, plus the common headers. A pre-flight is
    // answered regardless.
    if (FServer.OnPrepareResponse)
        FServer.OnPrepareResponse(FServer, FRequest, FResponse);
    AddCommonHeaders();
    if (FRequest.HttpVerb == HttpVerbOPTIONS)
        AnswerPreflight();
    else if (FResponse.StatusCode == 200)
        Dispatch();
    log.LogReply(FResponse);
}

/// Other clients may get to see the name, so it holds no arguments.
void TDispatcher::NameThread() const {
    // The name is built in the thread's own string. Thread 4120 and request 77 give "4120_", the
    // path, and "_77".
    std::string& name = CvThreadName();
    name.clear();
    Append(name, GetCurrentThreadId());
    AppendPathText(name += '_', FRoute.WithoutArguments);
    Append(name += '_', FRequest.HTTP_REQUEST->RequestId);
}

void TDispatcher::AddCommonHeaders() {
    const std::string_view origin = FRequest.GetUnknownHeaderValue("Origin");
    FResponse.AddFixedHeader("X-UA-Compatible", "IE=edge");
    if (origin.empty())
        FResponse.AddFixedHeader("Access-Control-Allow-Origin", "*");
    else
        FResponse.AddUnknownHeader("Access-Control-Allow-Origin", origin);
    FResponse.AddFixedHeader("Access-Control-Allow-Headers",
                             "Authorization, Origin, x-csrftoken, x-requested-with, Content-Type, Accept");
    FResponse.AddFixedHeader("Access-Control-Allow-Credentials", "true");
    FResponse.AddFixedHeader("Cache-Control", "no-cache, no-store");
}

void TDispatcher::AnswerPreflight() {
    // OnPrepareResponse may have set another status, and a browser accepts a pre-flight only with
    // a successful one.
    FResponse.StatusCode = 200;
    FResponse.ContentType = "text/html";
    FResponse.SetResponseType(rtText);
    FResponse.SetResponseText({});
    // Counted in seconds: a browser may reuse the answer that long before asking again.
    FResponse.AddFixedHeader("Access-Control-Max-Age", "1000");
    AllowMethods(FResponse, "POST, GET, PUT, DELETE, PATCH, OPTIONS, HEAD");
}

void TDispatcher::Dispatch() {
    // Made outside the try block, so that the handlers below can still pass it to AnswerError.
    const TEndpointCall call{FServer, FRequest, FResponse, FRoute, FQueryParams};
    try {
        // Checked before the query and the session, so a path outside the service root costs
        // neither.
        if (!FRoute.InRoot)
            throw ECvHTTPException("The request cannot be fulfilled due to bad syntax!", 400);
        FQueryParams = TCvAppServerQueryParams(FRequest.UrlData.QueryString);
        // The session comes before the endpoint; if establishing it raises, the endpoint is not
        // called.
        if (FServer.GetSessionManager())
            EstablishSession(call);
        else if (!FRequest.GetUnknownHeaderValue("X-Session-Id").empty())
            FServer.GetLogger().Warning(
                "A request names a session, but no session manager is linked to the application "
                "server: call SetSessionManager.");
        CallEndpoint(call);
    } catch (const ECvHTTPConnection&) {
        // Connection and authentication failures go on to the caller without a reply from here,
        // and LogReply is then not reached. C++ takes the first handler that matches, so these two
        // must stay above the one for std::exception.
        throw;
    } catch (const ECvHTTPAuthenticationFailure&) {
        throw;
    } catch (const std::exception& error) {
        AnswerError(call, error);
    } catch (...) {
        // Something thrown that is no std::exception is replaced by one, so that it gets its reply
        // in the same way.
        AnswerError(call, ENonStandardException());
    }
}

}  // namespace corvane
