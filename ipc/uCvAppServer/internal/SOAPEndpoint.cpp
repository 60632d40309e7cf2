// SOAP calls, WSDL documents and the schemas that modules carry as resources.

#include "ipc/uCvAppServer/Registry.h"
#include "ipc/uCvAppServer/Session.h"
#include "ipc/uCvAppServer/internal/Endpoint.h"
#include "ipc/uCvAppServer/internal/Secrets.h"
#include "ipc/uCvAppServer/internal/ServerInternals.h"
#include "ipc/uCvWSDLGenerator.h"
#include "platform/common/Logging.h"
#include "platform/xml/DOM.h"
#include "platform/xml/Values.h"
#include "platform/xml/XMLWriter.h"

namespace corvane {
namespace {

// Built on the first call and shared by all replies and faults; the initialization of a local
// static is thread-safe.
const std::string& EnvelopeStart() {
    static const std::string start = Concat(R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:xsi=")",
                                            cXMLSchemaInstanceNamespace, R"(" xmlns:xsd=")", cXMLSchemaNamespace,
                                            R"(" xmlns:soap=")", cSOAPEnvelopeNamespace, R"("><soap:Body>)");
    return start;
}

constexpr std::string_view cEnvelopeEnd = "</soap:Body></soap:Envelope>";

// Inserts the content as it is, so the caller has to escape any text in it, as `Fault` does.
std::string Envelope(std::string_view content) {
    return Concat(EnvelopeStart(), content, cEnvelopeEnd);
}

// Both texts are escaped, because a message may well contain "<" or "&" and would otherwise break
// the envelope.
std::string Fault(const std::exception& error) {
    return Concat("<soap:Fault><faultcode>", CvStrToXML(ClassNameOf(error)), "</faultcode><faultstring>",
                  CvStrToXML(error.what()), "</faultstring></soap:Fault>");
}

/// SOAP 1.2 has it in the content type, and SOAP 1.1 in a header.
std::string_view ActionOf(const TCvHTTPServerRequest& request) {
    // A content type of `application/soap+xml; action="Orders/Get"` gives "Orders/Get". Without
    // such a parameter the header decides.
    const TCut parameter = Cut(request.GetKnownHeaderValue(HttpHeaderContentType), "action=\"");
    return parameter.Found ? Cut(parameter.After, "\"").Before : request.GetUnknownHeaderValue("SOAPAction");
}

// Creates the root that `GenerateWSDL` and `ImportOwnSchema` work on, so it has to come first. The
// target namespace is set twice: as the document's own, and as the prefix "tns" by which the
// document can refer to itself.
void BeginDefinitions(TCvDOMDocument& document, std::string_view targetNamespace) {
    const std::pair<std::string_view, std::string_view> attributes[] = {
        {"xmlns:soap", "http://schemas.xmlsoap.org/wsdl/soap/"},
        {"xmlns:tm", "urn:corvane:wsdl:mime:textMatching"},
        {"xmlns:soapenc", "http://schemas.xmlsoap.org/soap/encoding/"},
        {"xmlns:mime", "http://schemas.xmlsoap.org/wsdl/mime/"},
        {"xmlns:tns", targetNamespace},
        {"xmlns:s", cXMLSchemaNamespace},
        {"xmlns:soap12", "http://schemas.xmlsoap.org/wsdl/soap12/"},
        {"xmlns:http", "http://schemas.xmlsoap.org/wsdl/http/"},
        {"targetNamespace", targetNamespace},
        {"xmlns:wsdl", "http://schemas.xmlsoap.org/wsdl/"},
    };
    document.AddDeclaration();
    const TCvDOMElement root = document.CreateRoot("wsdl:definitions");
    for (const auto& [name, value] : attributes)
        root.SetAttribute(name, value);
}

// Links a module's own schema into the WSDL. With the target namespace "urn:shop" the module
// "Orders" gets "urn:shop/Orders"; a slash that is there already is not doubled. The schema
// element is required, so this has to follow `GenerateWSDL`.
void ImportOwnSchema(TCvDOMDocument& document, const std::string& moduleName, std::string_view targetNamespace) {
    const std::string ownNamespace = Concat(targetNamespace, targetNamespace.ends_with('/') ? "" : "/", moduleName);
    const TCvDOMElement root = document.GetDocumentElement();
    // The import goes in at index 0, as XML Schema wants imports ahead of the declarations. Its
    // relative location "Orders.xsd" leads the client back to `RespondSOAP`, which answers it from
    // the module's resource.
    root.SelectSingleElement("/definitions/types/schema", {dsoIgnorePrefix, dsoRequired})
        .InsertElement(0, "s:import")
        .SetAttribute("namespace", ownNamespace)
        .SetAttribute("schemaLocation", moduleName + ".xsd");
    root.SetAttribute("xmlns:" + moduleName, ownNamespace);
}

void DescribeAllModules(TCvDOMDocument& document, const TCvAppServer& server, std::string_view origin) {
    for (const auto& module : RegisteredModules().LeaseModules()) {
        const std::string& name = module->GetModuleName();
        // The name is part of the service's address and of the resource's name, so a module
        // without one cannot be described.
        if (name.empty())
            continue;
        GenerateWSDL(document, module->GetInstance()->ClassInfo(), name, server.GetTargetNameSpace(),
                     Concat(origin, server.GetServiceRootPath(), "soap/", name, server.Extension));
        // "OrdersWSDL" for the module "Orders": the same resource that `RespondSOAP` sends for
        // "Orders.xsd".
        if (CvGetResource(name + "WSDL", module->ModuleHandle))
            ImportOwnSchema(document, name, server.GetTargetNameSpace());
    }
}

// Answers with the description of one module, or of all when the path leads to the built-in
// module. An unknown module or another query gets status 404 and an empty text.
void AnswerWSDL(const TEndpointCall& call) {
    const auto answerNotFound = [&call](std::string description) {
        call.Response.StatusCode = 404;
        call.Response.StatusDescription = std::move(description);
        call.SetText({});
    };
    const TCvURLData& url = call.Request.UrlData;
    // `RespondSOAP` looks at the start of the query alone, so "WSDLx" gets as far as this and is
    // turned down here.
    if (!CvSameText(url.QueryString, "WSDL"))
        return answerNotFound(Concat("The requested file \"", url.QueryString, "\" does not exist!"));
    TCvAppServer& server = call.Server;
    // Comes before the module lookup. The call returns nothing, so it takes an exception from it
    // to keep the document from being built.
    TCvAppServerInternals(server).DoCheckPermission(reqWSDL, Session() ? permOK : permUnauthorized, call.Request,
                                                    &call.Response);
    const std::string_view moduleName = call.Route.ServiceModule();
    const TCvModuleLease<> module = RegisteredModules().LeaseModule(moduleName);
    if (!module) {
        // The name is taken from the URL, where a session id may have ended up.
        server.GetLogger().Error("Module \"{}\" not found!", HideSessionIds(moduleName));
        return answerNotFound(call.MissingModuleText(moduleName));
    }

    TCvDOMDocument document;
    BeginDefinitions(document, server.GetTargetNameSpace());
    if (module.get() == &TCvAppServerInternals(server).GetAppServerModule())
        DescribeAllModules(document, server, url.Origin);
    else
        GenerateWSDL(document, module->GetInstance()->ClassInfo(), module->GetModuleName(), server.GetTargetNameSpace(),
                     Concat(url.Origin, url.FilePath));
    call.SetText(document.GetXML());
}

/// Returns the envelope with the response element.
std::string ExecuteSOAPMethod(const TEndpointCall& call, TCvAppServerCustomModule& module,
                              std::string_view methodName) {
    // "Orders_GetResponse" for the method "Get" of "Orders". The method name comes from the client
    // and becomes part of a tag, so the check has to precede the writing.
    const std::string responseName = Concat(module.GetModuleName(), "_", methodName, "Response");
    CvCheckXMLName(responseName);
    const TCvXMLAttribute declaration{"xmlns", call.Server.GetTargetNameSpace()};
    std::string reply;
    reply.reserve(512);
    reply += EnvelopeStart();
    // The writer appends to `reply`, which therefore has to exist before it and already hold the
    // start of the envelope. When the method throws, the half-written text is dropped with this
    // local, and `CallSOAPMethod` starts a new envelope for the fault.
    TCvXMLWriter response(reply);
    response.StartElement(responseName, std::span(&declaration, 1));
    const auto body = call.Request.GetBody();
    // Stands in for the body of a request that has none, so that the module gets a stream in
    // either case.
    const TCvStringStream noBody;
    module.ExecuteSOAPMethod(call.Server, call.Request, methodName, body ? body->AsStream() : noBody, response);
    response.EndElement(responseName);
    return reply.append(cEnvelopeEnd);
}

// Finds the module and method and turns the outcome into an envelope. Wrong verbs, content types
// and actions are reported as HTTP errors, while failures of the method itself become SOAP faults.
void CallSOAPMethod(const TEndpointCall& call) {
    TCvModuleLease<> module = call.RequireModule(call.Route.ServiceModule());
    const TCvHTTPServerRequest& request = call.Request;
    if (request.HttpVerb != HttpVerbPOST)
        throw ECvHTTPException("SOAP Calls must be executed via a HTTP POST command!!", 405);
    const std::string_view contentType = request.GetKnownHeaderValue(HttpHeaderContentType);
    if (!ContainsText(contentType, cXMLContentType) && !ContainsText(contentType, "soap+xml"))
        throw ECvHTTPException(R"(The contenttype of a SOAP call must either be "text/xml" or contain "soap+xml"!)",
                               400);

    // "Orders/Get" names module and method; a plain "Get" is a method of the module in the path.
    const TCut action = Cut(ActionOf(request), "/");
    // The action's module wins over that of the path if it is registered. If it is not, the path's
    // module stays and gets the method name after the slash.
    if (action.Found && !module->IsModule(action.Before))
        if (TCvModuleLease<> named = RegisteredModules().LeaseModule(action.Before))
            module = std::move(named);
    const std::string_view methodName = action.Found ? action.After : action.Before;
    // Also the case for an action such as "Orders/", which ends with its module.
    if (methodName.empty())
        throw ECvHTTPException("No SOAPAction provided", 400);

    // Handlers are tried in order, so the two HTTP exceptions have to stand before
    // `std::exception` to pass through unchanged instead of becoming faults.
    try {
        call.SetText(ExecuteSOAPMethod(call, *module, methodName));
    } catch (const ECvHTTPException&) {
        throw;
    } catch (const ECvHTTPConnection&) {
        throw;
    } catch (const std::exception& error) {
        call.SetText(Envelope(Fault(error)));
    } catch (...) {
        call.SetText(Envelope(Fault(ENonStandardException())));
    }
}

}  // namespace

// Chooses by query first, then by extension: "Orders.asmx?WSDL" gets the description, "Orders.xsd"
// the schema, and the rest is a call. The content type is set up front and so holds for each of
// them.
void RespondSOAP(const TEndpointCall& call) {
    call.Response.ContentType = cXMLContentType;
    if (StartsText(call.Request.UrlData.QueryString, "WSDL"))
        AnswerWSDL(call);
    else if (EndsText(call.Request.UrlData.Document, ".xsd"))
        call.SetText(GetStringResource(call.RequireModule(call.Route.ServiceModule())->ModuleHandle,
                                       Concat(call.Route.ServiceModule(), "WSDL"), CP_UTF8));
    else
        CallSOAPMethod(call);
}

}  // namespace corvane
