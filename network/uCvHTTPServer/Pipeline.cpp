// The way from a received request to its reply.

#include <shared_mutex>

#include "network/uCvHTTPServer/Server.h"
#include "network/uCvHTTPServer/internal/ErrorPage.h"
#include "network/uCvHTTPServer/internal/ReplySender.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"

namespace corvane {

namespace {

void SetNoReply(TCvHTTPServerResponse& response, const ECvHTTPConnection& error) {
    response.StatusCode = error.GetErrorCode();
    response.ContentType.clear();
}

bool HasIncludes(const TCvHTTPServerResponse& response) {
    const TCvHTTPServerResponseType type = response.GetResponseType();
    const std::string& name = response.GetResponseFileName();
    if ((type != rtStream && type != rtFile) || !(name.ends_with(".shtml") || name.ends_with(".htm")))
        return false;
    // A reply that reports a missing page already keeps its status.
    return response.StatusCode < 300 || response.GetResponseStream() || FileExists(name);
}

}  // namespace

void TCvCustomHTTPServer::DoOnResponseRaw(TCvHTTPServerResponseThread& responseThread) {
    if (FOnResponseRaw)
        FOnResponseRaw(*this, responseThread);
    else if (FOnResponse)
        DoOnResponse(responseThread, FOnResponse);
}

void TCvCustomHTTPServer::DoOnResponse(TCvHTTPServerResponseThread& responseThread,
                                       const TCvHTTPServerOnResponse& handler) {
    TCvHTTPServerRequest& request = responseThread.FRecord;
    request.Reset();
    std::shared_lock fileSystem(FFileSystemLock, std::defer_lock);
    const std::unique_ptr<TCvHTTPServerResponse> response = FResponseClass(*this, request);
    TCvHTTPServerResponseThread::SetThreadVars(&request, response.get());
    const TScopeGuard forgetResponse([&] { TCvHTTPServerResponseThread::SetThreadVars(&request, nullptr); });

    if (PrepareResponse(request, *response))
        CallHandler(handler, request, *response);

    if (response->StatusCode < 0) {
        std::uint64_t bytesSent = 0;
        responseThread.SendHttpResponse(HTTP_SEND_RESPONSE_FLAG_DISCONNECT,
                                        {.StatusCode = 500, .Reason = response->StatusDescription}, bytesSent);
        return;
    }
    if (response->GetResponseType() == rtFile)
        fileSystem.lock();
    if (HasIncludes(*response))
        ParseSSI(*response);
    if (!response->ContentType.empty() && !responseThread.GetTerminated())
        TReplySender(responseThread, *response).Send();
}

/// Adds the security headers and checks the credentials. False when that has settled the reply.
bool TCvCustomHTTPServer::PrepareResponse(TCvHTTPServerRequest& request, TCvHTTPServerResponse& response) {
    if (FSSLModes.Contains(ssmDefaultSSL))
        response.AddFixedHeader("Strict-Transport-Security", "max-age=31536000; includeSubDomains");
    for (const auto directives = CSPDirectives.Lock(); const std::string& directive : *directives)
        response.AddUnknownHeader("Content-Security-Policy", directive);

    try {
        DoAuthenticate(request.GetKnownHeaderValue(HttpHeaderAuthorization), request);
        return true;
    } catch (const ECvHTTPConnection& error) {
        SetNoReply(response, error);
    } catch (const ECvHTTPException& error) {
        SetStatusPage(response, error.GetErrorCode(), error.GetMessage());
    }
    return false;
}

void TCvCustomHTTPServer::CallHandler(const TCvHTTPServerOnResponse& handler, TCvHTTPServerRequest& request,
                                      TCvHTTPServerResponse& response) {
    try {
        if (response.StatusCode == 429)
            throw ECvHTTPException("Too many authentication attempts!", 429);
        handler(*this, request, response);
    } catch (const ECvHTTPConnection& error) {
        SetNoReply(response, error);
    } catch (const ECvHTTPLogoff& error) {
        SetErrorPage(response, error.GetErrorCode(), error.GetMessage());
        response.WwwAuthenticate.clear();
    } catch (const ECvHTTPAuthenticationFailure& error) {
        SetErrorPage(response, error.GetErrorCode(), error.GetMessage());
        response.WwwAuthenticate = CreateChallenge(error.GetAuthenticationType(), request);
    } catch (const ECvHTTPException& error) {
        SetStatusPage(response, error.GetErrorCode(), error.GetMessage());
    } catch (const std::exception& error) {
        SetExceptionPage(response, error);
    }
}

}  // namespace corvane
