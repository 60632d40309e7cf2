// Sending a request, and making sense of the reply.

#include <fmt/core.h>

#include "ipc/uCvSOAPClient.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

/// A reply that is shorter than this is quoted in the error.
constexpr size_t cQuotedReplyLimit = 256;

[[noreturn]] void RaiseStatus(const TCvHTTPStatus& status) {
    throw ECvHTTPException(fmt::format("The SOAP Server returned error {} ({})!", status.StatusCode, status.StatusMsg),
                           status.StatusCode);
}

/// The text on the first of the paths that leads somewhere.
std::optional<std::string> FirstText(const TCvDOMElement& fault, std::initializer_list<std::string_view> paths) {
    for (const std::string_view path : paths)
        if (const TCvDOMElement found = fault.SelectSingleElement(path, cLooseNames))
            return found.GetText();
    return std::nullopt;
}

std::string DetailOf(const TCvDOMElement& fault) {
    const TCvDOMElement detail = fault.SelectSingleElement("detail", cLooseNames);
    if (!detail)
        return {};
    const std::string text = detail.GetChildCount() == 0 ? detail.GetText() : std::string();
    return text.empty() ? detail.GetXML() : text;
}

[[noreturn]] void RaiseFault(const TCvDOMElement& fault) {
    throw ECvSOAPServerException(
        FirstText(fault, {"faultCode", "detail/faultdetails/errorcode"}).value_or("Server"),
        FirstText(fault, {"faultstring", "detail/faultdetails/message", "//message"}).value_or(fault.GetInnerXML()),
        FirstText(fault, {"faultActor"}).value_or(""), DetailOf(fault));
}

std::shared_ptr<TCvSOAPResponse> Parse(TMemoryStream& body, const TCvHTTPStatus& status,
                                       std::string_view responseElmName, TCvSOAPResponseClass responseClass) {
    try {
        return (responseClass ? responseClass : CvSOAPResponseClass<TCvSOAPResponse>)(body, responseElmName);
    } catch (const ECvDomNotFound&) {
        const bool quoted = body.Bytes().size() < cQuotedReplyLimit;
        throw Exception(Concat("The server did not return a valid SOAP response!",
                               quoted ? "\r\nThe actual data returned was: \r\n" + body.Bytes() : ""));
    } catch (const std::exception&) {
        if (status.StatusCode == 200)
            throw Exception(body.Bytes());
        throw ECvHTTPException(status.StatusMsg, status.StatusCode);
    }
}

std::shared_ptr<TCvSOAPResponse> ReadResponse(ICvHTTPResponse& reply, std::string_view responseElmName,
                                              TCvSOAPResponseClass responseClass) {
    TMemoryStream body;
    reply.GetResponseData(body);
    body.SetPosition(0);
    const TCvHTTPStatus& status = reply.GetStatus();
    if (body.Bytes().empty() && status.StatusMsg.empty())
        throw Exception("The SOAP Server did not return any data!");
    if (body.Bytes().empty())
        RaiseStatus(status);
    if (status.StatusCode == 401 || status.StatusCode == 403)
        throw ECvHTTPException(status.StatusMsg, status.StatusCode);

    auto response = Parse(body, status, responseElmName, responseClass);
    if (response->GetIsFault())
        RaiseFault(response->GetResponse());
    if (status.StatusCode >= 400)
        RaiseStatus(status);
    return response;
}

}  // namespace

void TCvSOAPClientRequestNotify::Notification(TComponent& component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && &component == FClient)
        FClient = nullptr;
}

void TCvSOAPClientRequest::AddHttpHeader(std::string_view name, std::string_view value) {
    RequestHTTPHeaders.push_back({std::string(name), std::string(value)});
}

std::shared_ptr<ICvSOAPResponse> TCvSOAPClientRequest::Post(std::string_view soapAction, TCvSOAPCallType,
                                                            TCvSOAPResponseClass responseClass) {
    if (const TCvOnSOAPRequest handler = LiveClient().OnRequest)
        handler(LiveClient(), *this);
    const std::shared_ptr<ICvHTTPResponse> reply = Send(soapAction);
    if (FOnHTTPResponseProc)
        FOnHTTPResponseProc(*reply);
    const std::shared_ptr<TCvSOAPResponse> response = ReadResponse(*reply, FResponseElmName, responseClass);
    if (const TCvOnSOAPResponse handler = GetClient() ? GetClient()->OnResponse : nullptr)
        handler(LiveClient(), *response);
    return response;
}

/// Asked anew after each handler, since one may destroy the client.
TCvSOAPClient& TCvSOAPClientRequest::LiveClient() const {
    if (!GetClient())
        throw Exception("The SOAPClient already has been destroyed!");
    return *GetClient();
}

std::shared_ptr<ICvHTTPResponse> TCvSOAPClientRequest::Send(std::string_view soapAction) {
    TCvSOAPClient& client = LiveClient();
    TCvHTTPRequestHeaders& headers = client.GetRequestHeaders();
    headers.SetAccept(FContentType);
    headers.SetAcceptEncoding("identity, deflate");
    if (!soapAction.empty())
        headers.CustomHeaders.SetValue("SOAPAction", Concat("\"", soapAction, "\""));

    RemoveProcessingInstruction("xml");
    const auto request = client.Transport().PrepareRequest(httpPOST, client.FServiceLocation, GetXML(), FContentType);
    for (const TCvHTTPHeader& header : RequestHTTPHeaders)
        request->AddHeader(header.Name, header.Value);
    return request->SendRequest();
}

}  // namespace corvane
