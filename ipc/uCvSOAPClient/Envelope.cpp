// Building the envelope of a request.

#include "ipc/uCvSOAPClient.h"
#include "platform/common/Codings.h"
#include "platform/common/Crypto.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr size_t cNonceSize = 16;
constexpr int cTimeStampSeconds = 5 * 60;

/// A random GUID, without braces.
std::string NewGUIDText() {
    std::string bytes = CvRandomBytes(16);
    bytes[6] = static_cast<char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<char>((bytes[8] & 0x3F) | 0x80);
    std::string text = CvHexEncode(bytes);
    for (const size_t at : {8, 13, 18, 23})
        text.insert(at, 1, '-');
    return text;
}

std::string TimeToXML(TDateTime utc, TCvTimeZoneFormat format) {
    // Local time is ambiguous for an hour each autumn, so UTC does not take the way through it.
    return format == tzUTC ? DateTimeToISO8601(utc) + 'Z' : CvDateTimeToXML(CvUTCToLocal(utc), format);
}

/// The attribute needs a prefix that means the envelope's namespace where it stands.
void SetMustUnderstand(const TCvDOMElement& header, const TCvDOMElement& envelope) {
    std::string prefix(CvPrefix(envelope.GetName()));
    if (prefix.empty() || header.HasAttribute("xmlns:" + prefix)) {
        prefix = "soap";
        header.SetAttribute("xmlns:soap", envelope.GetNamespaceURI());
    }
    header.SetAttribute(prefix + ":mustUnderstand", "1");
}

}  // namespace

TCvSOAPClientRequest::TCvSOAPClientRequest(TCvSOAPClient& client, std::string_view qualifiedRequestName,
                                           std::string_view qualifiedResponseName)
    : FNotifyCmp(client),
      FResponseElmName(qualifiedResponseName.empty() ? Concat(qualifiedRequestName, "Response")
                                                     : qualifiedResponseName) {
    AddDeclaration();
    const TCvDOMElement envelope = CreateRoot(client.FSOAPAlias + ":Envelope", client.FSOAPNamespace);
    for (const std::string& line : client.FNamespaces) {
        const TCut entry = Cut(line, "=");
        envelope.SetAttribute(Concat("xmlns", entry.Before.empty() ? "" : ":", entry.Before), entry.After);
    }
    FBodyElm = envelope.AddElement(client.FSOAPAlias + ":Body");
    if (client.FSOAPEncoding != encNone)
        FBodyElm.SetAttribute(client.FSOAPAlias + ":encodingStyle", SOAPEncodingArr[client.FSOAPEncoding]);
    FRequestElm = FBodyElm.AddElement(qualifiedRequestName);
}

void TCvSOAPClientRequest::LoadFromStream(TStream& stream, TCodePage streamCodePage) {
    const std::string text = TCvStringStream(stream.ReadAll(), streamCodePage).GetDataString();
    LoadFromText(text.starts_with("<?xml ") ? Cut(text, "?>").After : text);
}

void TCvSOAPClientRequest::DocumentLoaded() {
    FBodyElm = FRequestElm = {};
    FResponseElmName.clear();
    FBodyElm = GetEnvelope().SelectSingleElement("body", cLooseNames + TCvDOMSelectOptions{dsoRequired});
    FRequestElm = FBodyElm.GetChild(0);
    FResponseElmName = Concat(FRequestElm.GetName(), "Response");
}

TCvDOMElement TCvSOAPClientRequest::GetHeader() {
    const TCvDOMElement envelope = GetEnvelope();
    if (TCvDOMElement header = envelope.FindChildNS(envelope.GetNamespaceURI(), "Header"))
        return header;
    const std::string_view prefix = CvPrefix(envelope.GetName());
    return envelope.InsertElement(0, Concat(prefix, prefix.empty() ? "" : ":", "Header"));
}

TCvDOMElement TCvSOAPClientRequest::GetArgument(std::string_view name) const {
    return FRequestElm.SelectSingleElement(name, cLooseNames);
}

TCvDOMElement TCvSOAPClientRequest::AddHeader(std::string_view name, std::string_view namespaceURI) {
    return GetHeader().AddElement(name, namespaceURI);
}

std::string TCvSOAPClientRequest::AddAddressing(TCvSOAPWSAVersion version, std::string_view action, std::string_view to,
                                                std::string_view replyTo) {
    std::string messageId = NewGUIDText();
    GetEnvelope().SetAttribute("xmlns:wsa", SOAPWSAArr[version]);
    const TCvDOMElement header = GetHeader();
    header.AddElement("wsa:Action").SetText(action);
    header.AddElement("wsa:MessageID").SetText("urn:uuid:" + messageId);
    header.AddElement("wsa:ReplyTo")
        .AddElement("wsa:Address")
        .SetText(replyTo.empty() ? Concat(SOAPWSAArr[version], "/role/anonymous") : replyTo);
    header.AddElement("wsa:To").SetText(to);
    return messageId;
}

void TCvSOAPClientRequest::AddUsernameToken(TCvSOAPWSSeVersion version, std::string_view userName,
                                            std::string_view password, bool addTimeStamp,
                                            TCvSOAPWSSePasswordType passwordType, TCvTimeZoneFormat format) {
    const TDateTime now = NowUTC();
    const std::string created = TimeToXML(now, format);
    const TCvDOMElement security = AddHeader("wsse:Security", SOAPWSSeArr[version]);
    security.SetAttribute("xmlns:wsu", SOAPWsuArr[version]);
    SetMustUnderstand(security, GetEnvelope());

    if (addTimeStamp) {
        const TCvDOMElement stamp =
            security.AddElement("wsu:Timestamp").SetAttribute("wsu:Id", "Timestamp-" + NewGUIDText());
        stamp.AddElement("wsu:Created").SetText(created);
        stamp.AddElement("wsu:Expires").SetText(TimeToXML(IncSecond(now, cTimeStampSeconds), format));
    }

    const TCvDOMElement token =
        security.AddElement("wsse:UsernameToken").SetAttribute("wsu:Id", "SecurityToken-" + NewGUIDText());
    token.AddElement("wsse:Username").SetText(userName);
    const TCvDOMElement secret = token.AddElement("wsse:Password");
    if (passwordType == wssePasswordDigest) {
        const std::string nonce = CvRandomBytes(cNonceSize);
        secret.SetAttribute("Type", Concat(SOAPWSSeUTPArr[version], "PasswordDigest"));
        secret.SetText(CvHashString(Concat(nonce, created, password), heBase64));
        token.AddElement("wsse:Nonce").SetText(CvBase64Encode(nonce));
    } else {
        secret.SetAttribute("Type", Concat(SOAPWSSeUTPArr[version], "PasswordText")).SetText(password);
    }
    token.AddElement("wsu:Created").SetText(created);
}

}  // namespace corvane
