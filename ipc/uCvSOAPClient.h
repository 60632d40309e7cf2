#pragma once

// Calls SOAP services:
//
//   TCvSOAPClient client;
//   client.InitSOAPEnv("https://example.org/calc", "soap",
//                      {R"(xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/")", R"(xmlns="urn:calc")"});
//   const auto request = client.CreateRequest("Square");
//   request->GetRequest().AddElement("x").SetText("12");
//   std::string square = request->Post("urn:calc/Square")->GetArgument("SquareResult").GetText();

#include <functional>

#include "ipc/uCvSOAPTypes.h"
#include "network/uCvHTTPClient.h"
#include "platform/common/Encoding.h"
#include "platform/rtl/Messages.h"

namespace corvane {

using TCvOnSOAPRequest = std::function<void(TComponent& sender, ICvSOAPRequest& request)>;
using TCvOnSOAPResponse = std::function<void(TComponent& sender, ICvSOAPResponse& response)>;
using TCvHTTPOnResponseProc = std::function<void(ICvHTTPResponse& response)>;

/// A client and its requests are used by one thread at a time.
class TCvSOAPClient : public TComponent, public ICvSOAPClient {
public:
    using TComponent::TComponent;

    void InitSOAPEnv(std::string_view serviceLocation, std::string_view soapNamespaceAlias,
                     const std::vector<std::string>& namespaces,
                     TCvSOAPEncodingVersion soapEncoding = encNone) override;
    std::shared_ptr<ICvSOAPRequest> CreateRequest(std::string_view qualifiedRequestName,
                                                  std::string_view qualifiedResponseName = {}) override;

    /// Null until one is set or needed.
    TComponent* GetHTTPClient() const { return FHTTPClient; }
    /// Raises unless the component is null or an ICvHTTPClient. It stays its owner's, and is forgotten when it ends.
    void SetHTTPClient(TComponent* client);
    /// Makes an HTTP client when there is none. Null at design time, when the accessors below raise.
    ICvHTTPClient* GetHTTPClientIntf();

    TCvHTTPAuthentication GetAuthentication() { return Transport().GetAuthentication(); }
    void SetAuthentication(TCvHTTPAuthentication value) { Transport().SetAuthentication(value); }
    TCvCredentials& GetCredentials() { return Transport().GetCredentials(); }
    void SetCredentials(const TCvCredentials& value) { Transport().SetCredentials(value); }
    TCvCredentials& GetProxyCredentials() { return Transport().GetProxyCredentials(); }
    void SetProxyCredentials(const TCvCredentials& value) { Transport().SetProxyCredentials(value); }
    TCvHTTPRequestHeaders& GetRequestHeaders() { return Transport().GetRequestHeaders(); }
    void SetRequestHeaders(const TCvHTTPRequestHeaders& value) { Transport().SetRequestHeaders(value); }
    TCvHTTPSecurityFlags GetSecurityFlags() { return Transport().GetSecurityFlags(); }
    void SetSecurityFlags(TCvHTTPSecurityFlags value) { Transport().SetSecurityFlags(value); }
    /// Only a TCvWinINetClient has one; with any other it is none, and setting it does nothing.
    HWND GetErrorDlgParent();
    void SetErrorDlgParent(HWND window);

    /// Whether the HTTP client that it makes is a TCvWinHTTPClient rather than a TCvWinINetClient.
    bool NTService = false;
    /// Before each post; it can still change the request.
    TCvOnSOAPRequest OnRequest;
    /// After each response that is no fault.
    TCvOnSOAPResponse OnResponse;

    static void Describe(TCvTypeBuilder<TCvSOAPClient, TComponent>& type);

protected:
    void Notification(TComponent& component, TOperation operation) override;

private:
    friend class TCvSOAPClientRequest;

    ICvHTTPClient& Transport();

    TComponent* FHTTPClient = nullptr;
    std::string FServiceLocation;
    /// Lines of the form "prefix=URI".
    TStringList FNamespaces;
    std::string FSOAPAlias = "soap";
    std::string FSOAPNamespace;
    TCvSOAPEncodingVersion FSOAPEncoding = encNone;
};

/// What the requests of TCvSOAPClient also offer.
class ICvSOAPRequestEx : public virtual IInterface {
public:
    virtual const TCvHTTPOnResponseProc& GetOnHTTPResponseProc() const = 0;
    /// The procedure sees the status and the headers of each reply. The body is the request's to read.
    virtual void SetOnHTTPResponseProc(TCvHTTPOnResponseProc procedure) = 0;
};

/// Knows a request's client for as long as that lives.
class TCvSOAPClientRequestNotify : public TComponent {
public:
    explicit TCvSOAPClientRequestNotify(TCvSOAPClient& client) : FClient(&client) { FreeNotification(client); }

    TCvSOAPClient* GetClient() const { return FClient; }

protected:
    void Notification(TComponent& component, TOperation operation) override;

private:
    TCvSOAPClient* FClient;
};

/// Loading a document replaces the envelope; the first element in its body is then the request element.
class TCvSOAPClientRequest : public TCvDOMDocument,
                             public ICvSOAPRequest,
                             public ICvSOAPRequestEx,
                             public virtual ICvObject {
public:
    TCvSOAPClientRequest(TCvSOAPClient& client, std::string_view qualifiedRequestName,
                         std::string_view qualifiedResponseName = {});

    TObject& Implementor() override { return *this; }

    TCvDOMElement GetEnvelope() const override { return GetDocumentElement(); }
    TCvDOMElement GetHeader() override;
    TCvDOMElement GetBody() const override { return FBodyElm; }
    TCvSOAPClient* GetClient() const override { return FNotifyCmp.GetClient(); }
    TCvDOMElement GetRequest() const override { return FRequestElm; }
    TCvDOMElement GetArgument(std::string_view name) const override;
    const std::string& GetResponseElmName() const override { return FResponseElmName; }
    const std::string& GetContentType() const override { return FContentType; }
    void SetContentType(std::string_view contentType) override { FContentType = contentType; }
    const TCvHTTPOnResponseProc& GetOnHTTPResponseProc() const override { return FOnHTTPResponseProc; }
    void SetOnHTTPResponseProc(TCvHTTPOnResponseProc procedure) override { FOnHTTPResponseProc = std::move(procedure); }

    void AddHttpHeader(std::string_view name, std::string_view value) override;
    TCvDOMElement AddHeader(std::string_view name, std::string_view namespaceURI) override;
    void AddUsernameToken(TCvSOAPWSSeVersion version, std::string_view userName, std::string_view password,
                          bool addTimeStamp, TCvSOAPWSSePasswordType passwordType,
                          TCvTimeZoneFormat format = tzUTC) override;
    std::string AddAddressing(TCvSOAPWSAVersion version, std::string_view action, std::string_view to,
                              std::string_view replyTo = {}) override;

    using ICvSOAPRequest::Post;
    std::shared_ptr<ICvSOAPResponse> Post(std::string_view soapAction, TCvSOAPCallType callType = ctSync,
                                          TCvSOAPResponseClass responseClass = nullptr) override;

    using TCvDOMDocument::LoadFromStream;
    /// The code page overrules what the document declares.
    void LoadFromStream(TStream& stream, TCodePage streamCodePage);

    /// Sent after the client's own, which they replace.
    TCvHTTPHeaders RequestHTTPHeaders;
    /// For the application's use, in its response procedure say; posting does not touch it.
    TStringList ResponseHTTPHeaders;

protected:
    void DocumentLoaded() override;

private:
    TCvSOAPClient& LiveClient() const;
    std::shared_ptr<ICvHTTPResponse> Send(std::string_view soapAction);

    TCvSOAPClientRequestNotify FNotifyCmp;
    TCvDOMElement FBodyElm;
    TCvDOMElement FRequestElm;
    std::string FResponseElmName;
    std::string FContentType = "text/xml";
    TCvHTTPOnResponseProc FOnHTTPResponseProc;
};

}  // namespace corvane
