#include "ipc/uCvAppServer/internal/Dispatcher.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

#include "ipc/uCvAppServer/Registry.h"
#include "ipc/uCvAppServer/SessionManager.h"
#include "ipc/uCvAppServer/internal/RequestLog.h"
#include "ipc/uCvAppServer/internal/ThreadSession.h"
#include "platform/rtl/ScopeGuard.h"

namespace corvane {
namespace {

constexpr std::string_view cAllMethods = "POST, GET, PUT, DELETE, PATCH, OPTIONS";

constexpr std::string_view cClientAccessPolicy =
    R"(<?xml version="1.0" encoding="utf-8" ?>  <access-policy>    <cross-domain-access>      <policy>)"
    R"(        <allow-from http-request-headers="*">          <domain uri="*" />        </allow-from>)"
    R"(        <grant-to>          <resource path="/" include-subpaths="true"/>        </grant-to>)"
    R"(      </policy>    </cross-domain-access>  </access-policy>)";

constexpr std::string_view cCrossDomainPolicy =
    R"(<?xml version="1.0"?>)"
    R"(<!DOCTYPE cross-domain-policy SYSTEM "http://www.macromedia.com/xml/dtds/cross-domain-policy.dtd">)"
    R"(<cross-domain-policy>  <allow-http-request-headers-from domain="*" headers="SOAPAction,Content-Type"/>)"
    R"(</cross-domain-policy>)";

/// An empty text to build in, whose memory the thread uses again for each request.
std::string& Scratch() {
    thread_local std::string text;
    text.clear();
    return text;
}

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

}  // namespace

void TDispatcher::HTTPServerResponse() {
    TCvAppServerStaticContent::InitThreadVars();
    NameThread();
    TRequestLog log(*FServer.FReqLogger, *FServer.FResLogger, FRequest, FServer.GetServiceRootPath());
    const TScopeGuard leaveSession([] {
        if (TCvAppServerSession* session = Session())
            session->ResetSessionTimer();
        ClearSession();
    });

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
    std::string& name = Scratch();
    Append(name, GetCurrentThreadId());
    AppendPathText(name += '_', FRoute.WithoutArguments);
    Append(name += '_', FRequest.HTTP_REQUEST->RequestId);
    CvSetThreadName(name);
}

void TDispatcher::AddCommonHeaders() {
    const std::string_view origin = FRequest.GetUnknownHeaderValue("Origin");
    FResponse.AddUnknownHeader("X-UA-Compatible", "IE=edge");
    FResponse.AddUnknownHeader("Access-Control-Allow-Origin", origin.empty() ? "*" : origin);
    FResponse.AddUnknownHeader("Access-Control-Allow-Headers",
                               "Authorization, Origin, x-csrftoken, x-requested-with, Content-Type, Accept");
    FResponse.AddUnknownHeader("Access-Control-Allow-Credentials", "true");
    FResponse.AddUnknownHeader("Cache-Control", "no-cache, no-store");
}

void TDispatcher::AllowMethods(std::string_view methods) {
    FResponse.AddUnknownHeader("Access-Control-Allow-Methods", methods);
}

void TDispatcher::AnswerPreflight() {
    FResponse.StatusCode = 200;
    FResponse.ContentType = "text/html";
    SetText({});
    FResponse.AddUnknownHeader("Access-Control-Max-Age", "1000");
    AllowMethods("POST, GET, PUT, DELETE, PATCH, OPTIONS, HEAD");
}

void TDispatcher::Dispatch() {
    try {
        if (!FRoute.InRoot)
            throw ECvHTTPException("The request cannot be fulfilled due to bad syntax!", 400);
        FQueryParams = TCvAppServerQueryParams(FRequest.UrlData.QueryString);
        if (FServer.GetSessionManager())
            EstablishSession();
        CallEndpoint();
    } catch (const ECvHTTPConnection&) {
        throw;
    } catch (const ECvHTTPAuthenticationFailure&) {
        throw;
    } catch (const std::exception& error) {
        AnswerError(error);
    }
}

void TDispatcher::EstablishSession() {
    const std::string_view protocol = FRoute.Protocol;
    const bool isCall = protocol == "json" || protocol == "soap" || protocol == "rest" || protocol == "jsonp";
    if (!isCall && protocol != "doc")
        return;
    if (auto session = FindSession()) {
        SetSession(session);
        return;
    }
    const auto manager = isCall && FRequest.AuthenticationType != authNone ? FServer.LeaseSessionManager() : nullptr;
    if (!manager)
        return;
    const auto temporary = manager->CreateSession(FRequest.LogonName, FRequest.RoleName, true);
    temporary->SetHttpAuthSessionId(GenerateSessionId());
    FServer.AddSessionCookie(FRequest, FResponse, temporary->GetSessionId());
}

/// A request that names no session stays away from the manager's lock.
std::shared_ptr<TCvAppServerSession> TDispatcher::FindSession() const {
    const TCvJSONValue* header = FQueryParams.FindMember("sessionHeader");
    const std::string idInQuery = header ? header->ValueOf("sessionId") : std::string();
    const bool isDigest = FRequest.AuthenticationType == authDigest;
    const std::array<std::string_view, 4> ids = {
        idInQuery,
        FRequest.GetUnknownHeaderValue(cSessionIdName),
        SessionIdOfHeader(FRequest.GetUnknownHeaderValue("Session-Id")),
        isDigest ? OpaqueOf(FRequest.GetKnownHeaderValue(HttpHeaderAuthorization)) : std::string_view(),
    };
    const auto manager = std::ranges::any_of(ids, CanNameSession) ? FServer.LeaseSessionManager() : nullptr;
    if (!manager)
        return nullptr;

    auto lock =
        manager->Locked(Scratch().append("Request: ").append(FRequest.UrlData.Origin).append(FRoute.WithoutArguments));
    for (const std::string_view id : ids) {
        if (auto session = manager->Lookup({}, id)) {
            lock.unlock();
            session->ResetSessionTimer();
            return session;
        }
    }
    return nullptr;
}

void TDispatcher::CallEndpoint() {
    const std::string_view protocol = FRoute.Protocol;
    if (protocol.empty())
        throw ECvHTTPException("The specified request url does not contain a valid protocol!", 400);
    const bool isJSON = protocol.front() == 'j' || protocol.front() == 'a';

    if (isJSON && protocol.size() == 4) {
        AllowMethods("GET, POST, OPTIONS");
        FResponse.ContentType = ReplyTypeFor(FRequest.GetKnownHeaderValue(HttpHeaderAccept));
        HTTPServerJSONResponse();
    } else if (isJSON) {
        AllowMethods("GET, OPTIONS");
        FResponse.ContentType = cJSONPContentType;
        if (FRequest.HttpVerb != HttpVerbGET)
            throw ECvHTTPException("Only HTTP GET is supported for JSONP calls", 400);
        HTTPServerJSONResponse();
    } else if (FRoute.IsFile()) {
        AllowMethods("GET, OPTIONS, HEAD");
        HTTPServerHTMLResponse();
    } else if (protocol.front() == 'r') {
        AllowMethods(cAllMethods);
        FResponse.ContentType = ReplyTypeFor(FRequest.GetKnownHeaderValue(HttpHeaderAccept));
        HTTPServerRESTResponse();
    } else if (protocol.starts_with("so")) {
        AllowMethods("GET, POST, OPTIONS");
        HTTPServerSOAPResponse();
    } else if (protocol.front() != 's') {
        AnswerPolicyFile();
    }
}

void TDispatcher::HTTPServerHTMLResponse() {
    const auto notFound = [this] {
        if (const TCvHTTPServerOnResponse& handler = FServer.GetOnResponse())
            handler(FServer, FRequest, FResponse);
    };
    FServer.FStaticContent.Respond(FRoute.Tail, FRequest, FResponse, notFound, *FServer.FLogger);
    FServer.DoCheckPermission(reqHTML, permOK, FRequest, &FResponse);
}

void TDispatcher::AnswerPolicyFile() {
    const std::string& document = FRequest.UrlData.Document;
    const bool isClientAccess = CvSameText(document, "clientaccesspolicy.xml");
    if (!isClientAccess && !CvSameText(document, "crossdomain.xml"))
        throw ECvHTTPException(Concat("The specified protocol \"", FRoute.Protocol, "\" is not valid!"), 400);
    AllowMethods(cAllMethods);
    FResponse.ContentType = cXMLContentType;
    SetText(std::string(isClientAccess ? cClientAccessPolicy : cCrossDomainPolicy));
}

void TDispatcher::SetText(std::string text) {
    FResponse.SetResponseType(rtText);
    FResponse.SetResponseText(std::move(text));
}

void TDispatcher::SetStream(std::shared_ptr<TStream> stream) {
    FResponse.SetResponseType(rtStream);
    FResponse.SetResponseStream(std::move(stream));
}

std::string TDispatcher::MissingModuleText(std::string_view moduleName) {
    return Concat("The requested module \"", moduleName, "\" does not exist or is not loaded!");
}

TCvModuleLease<> TDispatcher::RequireModule(std::string_view moduleName) {
    TCvModuleLease<> module = RegisteredModules().LeaseModule(moduleName);
    if (!module)
        throw ECvHTTPNotFound(MissingModuleText(moduleName), 404);
    return module;
}

}  // namespace corvane
