/*
 * Takes a SOAP reply apart once, in the constructor: it parses the stream, checks the root, reads
 * the version, then finds header, body and the fault or response element, so that the getters and
 * GetArgument work on elements already found. A registration at start-up ties TXSDateTime to the
 * two helpers that turn it into a value and read it back from text.
 */
#include "ipc/uCvSOAPTypes.h"

#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

[[maybe_unused]] const bool helpersRegistered = [] {
    CvRegisterSerializerHelper(TypeOf<TXSDateTime>(), std::make_unique<TCvXSDateTimeSerializerHelper>(),
                               std::make_unique<TCvXSDateTimeDeserializerHelper>());
    return true;
}();

}  // namespace

TCvSOAPResponse::TCvSOAPResponse(TStream& soapResponse, std::string_view responseElmName) {
    LoadFromStream(soapResponse);
    FEnvelope = GetDocumentElement();
    if (!CvSameText(FEnvelope.GetLocalName(), "Envelope"))
        throw ECvSOAPException("The response returned by the server is not a valid SOAP response!");

    const std::string soap = FEnvelope.GetNamespaceURI();
    FVersion = soap == SOAPEnvelopeArr[soap12] ? soap12 : soap11;
    FHeader = FEnvelope.FindChildNS(soap, "Header");
    FBody = FEnvelope.FindChildNS(soap, "Body");
    if (!FBody)
        throw ECvDomNotFound("The envelope has no element \"Body\"!");

    // A fault goes first: the response element is looked for, and required, only when the body
    // holds none.
    FResponse = FBody.FindChildNS(soap, "Fault");
    FIsFault = static_cast<bool>(FResponse);
    if (!FIsFault)
        FResponse =
            FBody.SelectSingleElement(CvLocalName(responseElmName), cLooseNames + TCvDOMSelectOptions{dsoRequired});
}

TCvDOMElement TCvSOAPResponse::GetArgument(std::string_view qualifiedName) const {
    return FResponse.SelectSingleElement(qualifiedName, cLooseNames);
}

TValue TCvXSDateTimeSerializerHelper::Serialize(const TObject* object) const {
    return object ? TValue(TValue(object).As<TXSDateTime*>()->AsDateTime) : TValue(0);
}

void TCvXSDateTimeDeserializerHelper::DeserializeValue(TObject& object, std::string_view text) const {
    TXSDateTime& value = *TValue(object).As<TXSDateTime*>();
    // Serialize gives 0 for a null object, so "0" comes back as a default date-time and is not
    // parsed.
    if (CvTrim(text) == "0")
        value.AsDateTime = {};
    else
        value.XSToNative(text);
}

}  // namespace corvane
