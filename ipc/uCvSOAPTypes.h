#pragma once

// The vocabulary of SOAP: versions and their namespaces, faults, and the interfaces of requests and responses.

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/DOM.h"
#include "platform/xml/Serializer.h"
#include "platform/xml/Values.h"
#include "platform/xml/XSDateTime.h"

namespace corvane {

class TCvSOAPClient;

enum TCvSOAPVersion : std::uint8_t { soap11, soap12 };
enum TCvSOAPEncodingVersion : std::uint8_t { encNone, encSOAP, enc2001 };
enum TCvSOAPSchemaVersion : std::uint8_t { schNone, sch2001 };
enum TCvSOAPWSSeVersion : std::uint8_t { wsse200306, wsseOasis200401 };
enum TCvSOAPWSAVersion : std::uint8_t { wsa200408 };
enum TCvSOAPWSSePasswordType : std::uint8_t { wssePasswordText, wssePasswordDigest };
enum TCvSOAPFaultType : std::uint8_t { cvSftVersionMismatch, cvSftMustUnderstand, cvSftClient, cvSftServer };
/// Makes no difference: every post waits for its response.
enum TCvSOAPCallType : std::uint8_t { ctNoWait, ctASync, ctSync };

/// By TCvSOAPVersion.
inline constexpr std::string_view SOAPEnvelopeArr[] = {"http://schemas.xmlsoap.org/soap/envelope/",
                                                       "http://www.w3.org/2003/05/soap-envelope"};
/// By TCvSOAPEncodingVersion.
inline constexpr std::string_view SOAPEncodingArr[] = {"", "http://schemas.xmlsoap.org/soap/encoding",
                                                       "http://www.w3.org/2001/12/soap-encoding"};
/// By TCvSOAPSchemaVersion.
inline constexpr std::string_view SOAPSchemaArr[] = {"", cXMLSchemaNamespace};
inline constexpr std::string_view SOAPSchemaInstArr[] = {"", cXMLSchemaInstanceNamespace};
/// By TCvSOAPWSSeVersion.
inline constexpr std::string_view SOAPWSSeArr[] = {
    "http://schemas.xmlsoap.org/ws/2003/06/secext",
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd"};
inline constexpr std::string_view SOAPWsuArr[] = {
    "http://schemas.xmlsoap.org/ws/2003/06/utility",
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd"};
inline constexpr std::string_view SOAPWSSeUTPArr[] = {
    "wsse:", "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-username-token-profile-1.0#"};
/// By TCvSOAPWSAVersion.
inline constexpr std::string_view SOAPWSAArr[] = {"http://schemas.xmlsoap.org/ws/2004/08/addressing"};
/// By TCvSOAPFaultType.
inline constexpr std::string_view cCvSOAPFaultCodeTypes[] = {"VersionMismatch", "MustUnderstand", "Client", "Server"};
inline constexpr std::string_view cCvSOAPFaultStringTypes[] = {
    "VersionMismatch Error: ", "Must Understand Error: ", "Client Error: ", "Server Error: "};

class ECvSOAPException : public Exception {
public:
    using Exception::Exception;
};

class ECvSOAPClientException : public ECvSOAPException {
public:
    using ECvSOAPException::ECvSOAPException;
};

/// The service answered with a fault.
class ECvSOAPServerException : public ECvSOAPException {
public:
    ECvSOAPServerException(std::string faultCode, std::string faultString, std::string faultActor, std::string detail)
        : ECvSOAPException(std::move(faultString)),
          FFaultCode(std::move(faultCode)),
          FFaultActor(std::move(faultActor)),
          FDetail(std::move(detail)) {}

    /// With the prefix that the service gave it.
    const std::string& GetFaultCode() const { return FFaultCode; }
    const std::string& GetFaultString() const { return GetMessage(); }
    const std::string& GetFaultActor() const { return FFaultActor; }
    /// The text of the detail element or, when it holds elements, its XML.
    const std::string& GetDetail() const { return FDetail; }

private:
    std::string FFaultCode;
    std::string FFaultActor;
    std::string FDetail;
};

class ICvSOAPEnvelope : public virtual IInterface {
public:
    virtual TCvDOMElement GetEnvelope() const = 0;
    /// A request adds one when it has none; a response gives null.
    virtual TCvDOMElement GetHeader() = 0;
    virtual TCvDOMElement GetBody() const = 0;
};

class ICvSOAPResponse : public ICvSOAPEnvelope {
public:
    virtual bool GetIsFault() const = 0;
    /// The response element, or the fault.
    virtual TCvDOMElement GetResponse() const = 0;
    /// The element on that path below the response element, ignoring case and prefixes; null when there is none.
    virtual TCvDOMElement GetArgument(std::string_view qualifiedName) const = 0;
    virtual bool HasHeader() const = 0;
    virtual bool HasArgument(std::string_view qualifiedName) const = 0;
};

class TCvSOAPResponse : public TCvDOMDocument, public ICvSOAPResponse {
public:
    /// Raises ECvXMLParseError, ECvSOAPException for a document that is no envelope, and ECvDomNotFound when the body
    /// is missing or holds neither a fault nor the response element.
    TCvSOAPResponse(TStream& soapResponse, std::string_view responseElmName);

    /// An envelope in an unknown namespace counts as SOAP 1.1.
    TCvSOAPVersion GetVersion() const { return FVersion; }
    TCvDOMElement GetEnvelope() const override { return FEnvelope; }
    TCvDOMElement GetHeader() override { return FHeader; }
    TCvDOMElement GetBody() const override { return FBody; }
    bool GetIsFault() const override { return FIsFault; }
    TCvDOMElement GetResponse() const override { return FResponse; }
    TCvDOMElement GetArgument(std::string_view qualifiedName) const override;
    bool HasHeader() const override { return static_cast<bool>(FHeader); }
    bool HasArgument(std::string_view qualifiedName) const override {
        return static_cast<bool>(GetArgument(qualifiedName));
    }

private:
    TCvSOAPVersion FVersion = soap11;
    TCvDOMElement FEnvelope;
    TCvDOMElement FHeader;
    TCvDOMElement FBody;
    TCvDOMElement FResponse;
    bool FIsFault = false;
};

/// Chooses the class of a response: `CvSOAPResponseClass<TOrderResponse>`, or null for TCvSOAPResponse itself.
using TCvSOAPResponseClass = std::shared_ptr<TCvSOAPResponse> (*)(TStream& soapResponse,
                                                                  std::string_view responseElmName);

template <std::derived_from<TCvSOAPResponse> Response>
std::shared_ptr<TCvSOAPResponse> CvSOAPResponseClass(TStream& soapResponse, std::string_view responseElmName) {
    return std::make_shared<Response>(soapResponse, responseElmName);
}

/// An envelope to fill in and post. All texts are given unescaped.
class ICvSOAPRequest : public ICvSOAPEnvelope {
public:
    /// Null once the client has been destroyed.
    virtual TCvSOAPClient* GetClient() const = 0;
    /// The element in the body that the arguments go into.
    virtual TCvDOMElement GetRequest() const = 0;
    /// The element on that path below the request element, ignoring case and prefixes; null when there is none.
    virtual TCvDOMElement GetArgument(std::string_view name) const = 0;
    virtual const std::string& GetResponseElmName() const = 0;
    /// "text/xml" at first.
    virtual const std::string& GetContentType() const = 0;
    virtual void SetContentType(std::string_view contentType) = 0;

    virtual void AddHttpHeader(std::string_view name, std::string_view value) = 0;
    /// Appends an element to the SOAP header, and returns it.
    virtual TCvDOMElement AddHeader(std::string_view name, std::string_view namespaceURI) = 0;
    /// Adds a WS-Security header. Its time stamp expires after five minutes.
    virtual void AddUsernameToken(TCvSOAPWSSeVersion version, std::string_view userName, std::string_view password,
                                  bool addTimeStamp, TCvSOAPWSSePasswordType passwordType,
                                  TCvTimeZoneFormat format = tzUTC) = 0;
    /// Adds the WS-Addressing headers, and returns the new message id. An empty `replyTo` is the anonymous endpoint.
    virtual std::string AddAddressing(TCvSOAPWSAVersion version, std::string_view action, std::string_view to,
                                      std::string_view replyTo = {}) = 0;

    /// Sends the envelope and returns the response. Raises ECvSOAPServerException for a fault, ECvHTTPException for an
    /// HTTP error without one, Exception for a reply that is not the expected response, and what the HTTP client
    /// raises.
    ///
    /// The action stays among the client's request headers, so a post without one repeats the last.
    virtual std::shared_ptr<ICvSOAPResponse> Post(std::string_view soapAction, TCvSOAPCallType callType = ctSync,
                                                  TCvSOAPResponseClass responseClass = nullptr) = 0;
    std::shared_ptr<ICvSOAPResponse> Post(TCvSOAPCallType callType = ctSync,
                                          TCvSOAPResponseClass responseClass = nullptr) {
        return Post({}, callType, responseClass);
    }
};

class ICvSOAPClient : public virtual IInterface {
public:
    /// Each namespace is a declaration as in XML: `xmlns:tns="urn:shop"` or `xmlns="urn:shop"`. The one whose prefix is
    /// the alias is the envelope's own; without such a one, the alias and namespace of the last call stay.
    /// Raises, and changes nothing, for an empty alias or a malformed declaration.
    virtual void InitSOAPEnv(std::string_view serviceLocation, std::string_view soapNamespaceAlias,
                             const std::vector<std::string>& namespaces,
                             TCvSOAPEncodingVersion soapEncoding = encNone) = 0;
    /// An empty response name stands for the request's with "Response" appended.
    virtual std::shared_ptr<ICvSOAPRequest> CreateRequest(std::string_view qualifiedRequestName,
                                                          std::string_view qualifiedResponseName = {}) = 0;
};

/// With these two, which the library registers, a TXSDateTime travels as a date-time, and a null one as 0.
class TCvXSDateTimeSerializerHelper : public TCvSerializerHelper {
public:
    TValue Serialize(const TObject* object) const override;
};

class TCvXSDateTimeDeserializerHelper : public TCvDeserializerHelper {
public:
    /// Raises EInvalidCast for an object of another class.
    void DeserializeValue(TObject& object, std::string_view text) const override;
};

}  // namespace corvane
