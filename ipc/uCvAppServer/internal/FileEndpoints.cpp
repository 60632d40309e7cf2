// Files: those below the web root and in resource archives, and the two fixed cross-domain policies.

#include "ipc/uCvAppServer/internal/Endpoint.h"
#include "ipc/uCvAppServer/internal/ServerInternals.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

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

}  // namespace

void RespondFile(const TEndpointCall& call) {
    TCvAppServer& server = call.Server;
    const auto notFound = [&call] {
        if (const TCvHTTPServerOnResponse& handler = call.Server.GetOnResponse())
            handler(call.Server, call.Request, call.Response);
    };
    TCvAppServerInternals(server).GetStaticContent().Respond(call.Route.Tail, call.Request, call.Response, notFound,
                                                             server.GetLogger());
    TCvAppServerInternals(server).DoCheckPermission(reqHTML, permOK, call.Request, &call.Response);
}

void RespondPolicyFile(const TEndpointCall& call) {
    const std::string& document = call.Request.UrlData.Document;
    const bool isClientAccess = CvSameText(document, "clientaccesspolicy.xml");
    if (!isClientAccess && !CvSameText(document, "crossdomain.xml"))
        throw ECvHTTPException(Concat("The specified protocol \"", call.Route.Protocol, "\" is not valid!"), 400);
    call.Response.AddFixedHeader("Access-Control-Allow-Methods", "POST, GET, PUT, DELETE, PATCH, OPTIONS");
    call.Response.ContentType = cXMLContentType;
    call.SetText(std::string(isClientAccess ? cClientAccessPolicy : cCrossDomainPolicy));
}

}  // namespace corvane
