#include "ipc/uCvSOAPClient.h"
#include "network/uCvWinHTTP.h"
#include "network/uCvWinINet.h"
#include "platform/common/Codings.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

struct TNamespace {
    std::string_view Prefix;
    std::string_view URI;
};

TNamespace ReadDeclaration(std::string_view declaration) {
    if (!declaration.starts_with("xmlns"))
        throw Exception("An item in the namespace array must start with \"xmlns\"!");
    const TCut attribute = Cut(declaration, "=");
    const TCut name = Cut(attribute.Before, ":");
    const std::string_view uri = CvStripLiterals(attribute.After);
    if (name.Before != "xmlns" || uri.size() == attribute.After.size())
        throw Exception(Concat("\"", declaration, "\" is not a valid namespace definition!"));
    return {name.After, uri};
}

}  // namespace

void TCvSOAPClient::InitSOAPEnv(std::string_view serviceLocation, std::string_view soapNamespaceAlias,
                                const std::vector<std::string>& namespaces, TCvSOAPEncodingVersion soapEncoding) {
    if (soapNamespaceAlias.empty())
        throw Exception("The SOAP Namespace alias must contain a valid alias!\r\nThe SOAP Namespace may not be the "
                        "default namespace.");
    std::vector<TNamespace> declared;
    declared.reserve(namespaces.size());
    for (const std::string& declaration : namespaces)
        declared.push_back(ReadDeclaration(declaration));

    FServiceLocation = serviceLocation;
    FSOAPEncoding = soapEncoding;
    FNamespaces.Clear();
    for (const auto& [prefix, uri] : declared) {
        if (prefix == soapNamespaceAlias) {
            FSOAPAlias = prefix;
            FSOAPNamespace = uri;
        } else {
            FNamespaces.Add(Concat(prefix, "=", uri));
        }
    }
}

std::shared_ptr<ICvSOAPRequest> TCvSOAPClient::CreateRequest(std::string_view qualifiedRequestName,
                                                             std::string_view qualifiedResponseName) {
    return std::make_shared<TCvSOAPClientRequest>(*this, qualifiedRequestName, qualifiedResponseName);
}

void TCvSOAPClient::SetHTTPClient(TComponent* client) {
    if (client && !dynamic_cast<ICvHTTPClient*>(client))
        throw Exception("The Provided HTTP Client must implement the ICvHTTPClient interface!");
    if (TComponent* former = std::exchange(FHTTPClient, client); former && former != client) {
        RemoveFreeNotification(*former);
        FreeComponent(*former);
    }
    if (client && client->GetOwner() != this)
        FreeNotification(*client);
}

ICvHTTPClient* TCvSOAPClient::GetHTTPClientIntf() {
    if (GetComponentState().Contains(csDesigning))
        return nullptr;
    if (!FHTTPClient && NTService)
        FHTTPClient = &CreateComponent<TCvWinHTTPClient>();
    else if (!FHTTPClient)
        FHTTPClient = &CreateComponent<TCvWinINetClient>();
    return dynamic_cast<ICvHTTPClient*>(FHTTPClient);
}

ICvHTTPClient& TCvSOAPClient::Transport() {
    ICvHTTPClient* client = GetHTTPClientIntf();
    if (!client)
        throw ECvSOAPClientException("The SOAP client has no HTTP client at design time!");
    return *client;
}

HWND TCvSOAPClient::GetErrorDlgParent() {
    const auto* client = dynamic_cast<TCvWinINetClient*>(GetHTTPClientIntf());
    return client ? client->ErrorDlgParent : HWND::None;
}

void TCvSOAPClient::SetErrorDlgParent(HWND window) {
    if (auto* client = dynamic_cast<TCvWinINetClient*>(GetHTTPClientIntf()))
        client->ErrorDlgParent = window;
}

void TCvSOAPClient::Notification(TComponent& component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && &component == FHTTPClient)
        FHTTPClient = nullptr;
}

void TCvSOAPClient::Describe(TCvTypeBuilder<TCvSOAPClient, TComponent>& type) {
    type.Property("NTService", &TCvSOAPClient::NTService).Default(false);
}

}  // namespace corvane
