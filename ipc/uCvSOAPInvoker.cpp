#include "ipc/uCvSOAPInvoker.h"

#include "ipc/internal/ArgumentReader.h"
#include "platform/common/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"
#include "platform/xml/DOM.h"

namespace corvane {
namespace {

/// The part of the envelope that was entered last.
enum TCvSOAPElementType : std::uint8_t { elmUnknown, elmEnvelope, elmHeader, elmBody, elmMethodName };

[[noreturn]] void RaiseInvalidRequest() {
    throw Exception("The specified SOAP Request is not a valid request (missing and/or incorrect namespace detected)!");
}

[[noreturn]] void RaiseUnexpected(std::string_view expected, std::string_view found) {
    throw Exception(Concat("The specified SOAP Request is not a valid request!\r\nThe \"", expected,
                           "\" element was expected, but the ", Quoted(found), " element was found."));
}

bool IsEnvelopeNamespace(std::string_view uri) {
    // The final slash may be missing.
    const auto has = [&](std::string_view part) {
        return Contains(uri, part) || uri.ends_with(part.substr(0, part.size() - 1));
    };
    return has("/schemas.xmlsoap.org/soap/envelope/") || (has("/www.w3.org/") && has("/soap-envelope/"));
}

void CheckEnvelopeElement(const TCvMemberInfo& element, std::string_view expected) {
    if (!IsEnvelopeNamespace(element.GetNamespaceURI()))
        RaiseInvalidRequest();
    if (!CvSameText(element.Name, expected))
        RaiseUnexpected(expected, element.Name);
}

class TCvSOAPDeserializer final : public TCvArgumentReader {
public:
    explicit TCvSOAPDeserializer(TCvInvoker& invoker) : TCvArgumentReader(invoker, sfXML) {}

    // The header's values stand directly in Header, or in the element that the WSDL declares for them.
    TCvCanDeserialize CanDeserialize(const TCvMemberInfo& element) override {
        if (FElmType != elmHeader || ChildDepth() != 1 || FInHeaderElement || !IsHeaderElement(element.Name))
            return TCvArgumentReader::CanDeserialize(element);
        FInHeaderElement = true;
        return cdMembers;
    }

    void DeserializeEndType() override {
        if (FInHeaderElement && ChildDepth() == 1)
            FInHeaderElement = false;
        else
            TCvArgumentReader::DeserializeEndType();
    }

private:
    TCvCanDeserialize StartMember(const TCvMemberInfo& element) override {
        switch (FElmType) {
            case elmUnknown:
                CheckEnvelopeElement(element, "Envelope");
                FElmType = elmEnvelope;
                break;
            case elmEnvelope:
                if (CvSameText(element.Name, "Header")) {
                    FElmType = elmHeader;
                    return StartHeader(element);
                }
                [[fallthrough]];
            case elmHeader:
                CheckEnvelopeElement(element, "Body");
                FElmType = elmBody;
                break;
            case elmBody:
                CheckMethodElement(element.Name);
                FElmType = elmMethodName;
                break;
            case elmMethodName:
                if (const auto index = FInvoker.FindArgument(element.Name))
                    return StartArgument(*index, element);
                throw Exception(Concat("There is no argument with the name ", Quoted(element.Name), "!"));
        }
        return cdMembers;
    }

    void StrayValue(std::string_view) override { RaiseInvalidRequest(); }

    void CheckMethodElement(std::string_view name) const {
        const std::string& method = FInvoker.GetMethodOrPropertyName();
        const std::string& module = FInvoker.GetModuleName();
        const bool isLongName = name.size() == module.size() + 1 + method.size() && StartsText(name, module) &&
                                name[module.size()] == '_' && EndsText(name, method);
        if (!isLongName && !CvSameText(name, method))
            RaiseUnexpected(Concat(module, "_", method), name);
    }

    bool IsHeaderElement(std::string_view name) const {
        const TCvTypeInfo& header = FInvoker.GetMethodHeader().ClassInfo();
        if (header.GetDataMember(name))
            return false;
        // The WSDL names the server's own session header, whichever of its relatives the method takes.
        return CvSameText(name, header.SchemaName()) ||
               (EndsText(name, "SessionHeader") && header.InheritsFrom(TypeOf<TCvSessionHeader>()));
    }

    TCvSOAPElementType FElmType = elmUnknown;
    bool FInHeaderElement = false;
};

void CheckWritable(const TValue& value) {
    switch (value.GetDataKind()) {
        case dkDynArray: throw Exception("DynArray AValuetypes are not supported yet!");
        case dkSet:
        case dkArray:
            throw Exception(Format(R"(The "%s" type may not be used as a function AValue type of a WebMethod!)",
                                   TypeKindName(value.GetKind())));
        case dkInterface:
            if (const auto held = value.AsInterface();
                !dynamic_cast<ICvSerializable*>(held.get()) && !dynamic_cast<ICvObject*>(held.get()))
                throw Exception("Only ICvSerializable interfaces can be used as function AValues for WebMethods!");
            break;
        default: break;
    }
}

/// The schema lets the element of such a value be missing, but not empty or nil.
bool IsNull(const TValue& value) {
    if (value.IsObject())
        return !value.AsObject();
    return !value.IsEmpty() && value.GetTypeInfo()->IsNullable() && value.GetArrayLength() == 0;
}

}  // namespace

void TCvSOAPInvoker::Initialize(std::string_view methodName, const TCvStringStream& request, TCvXMLWriter& response) {
    FResponse = &response;
    TCvInvoker::Initialize(methodName);
    if (GetMember().Method && !request.Bytes().empty()) {
        TCvSOAPDeserializer reader(*this);
        CvReadXML(request, reader);
    }
}

void TCvSOAPInvoker::DoInvoke(TValue& result) {
    TCvInvoker::DoInvoke(result);
    if (GetResultType())
        WriteValue(GetMethodOrPropertyName() + "Result", result);
    ForEachOutput([this](const std::string& name, const TValue& value) { WriteValue(name, value); });
}

void TCvSOAPInvoker::WriteValue(std::string_view name, const TValue& value) const {
    CheckWritable(value);
    if (IsNull(value))
        return;
    CvCheckXMLName(name);
    FResponse->StartElement(name, {});
    if (value.GetDataKind() == dkString && GetResultType() == &TypeOf<CvXMLString>())
        CvParseXMLFragment(value.AsString(), *FResponse);
    else
        CvSerialize(value, *FResponse,
                    {.ExcludeRoot = value.GetDataKind() != dkInterface,
                     .ExcludeNamespaces = true,
                     .DeclaredMembersOnly = true});
    FResponse->EndElement(name);
}

}  // namespace corvane
