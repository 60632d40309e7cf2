#include "ipc/uCvJSONInvoker.h"

#include <algorithm>

#include "ipc/internal/ArgumentReader.h"
#include "network/uCvHTTPServer.h"
#include "platform/common/Codings.h"
#include "platform/common/Encoding.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"
#include "platform/xml/Values.h"

namespace corvane {
namespace {

constexpr std::string_view cJSONContentType = "application/json; charset=utf-8";
constexpr std::string_view cXMLContentType = "application/xml; charset=utf-8";
constexpr std::string_view cPlainText = "text/plain";

/// Takes the type in lower case.
TCvSerializeFormat RequestedFormat(std::string_view mimeType) {
    if (mimeType.empty() || mimeType == "*/*" || Contains(mimeType, "html"))
        return sfJSON;
    if (Contains(mimeType, "xml") || Contains(mimeType, "soap"))
        return sfXML;
    return Contains(mimeType, "json") || Contains(mimeType, "javascript") ? sfJSON : sfOther;
}

TCvSerializeFormat FormatOfSubtype(std::string_view mimeType) {
    const std::string_view subtype = CvTrim(Cut(Cut(mimeType, "/").After, ";").Before);
    return subtype.empty() ? sfOther : GetDataSerializationFormat(subtype);
}

/// Raises unless a reply in that format can hold the value.
void CheckWritable(const TValue& value, TCvSerializeFormat format) {
    if (value.IsEmpty())
        return;
    if (value.GetDataKind() == dkInterface) {
        const auto held = value.AsInterface();
        if (held && !dynamic_cast<ICvSerializable*>(held.get()) && !dynamic_cast<ICvObject*>(held.get()))
            throw Exception("Only ICvSerializable interfaces can be used as function results for WebMethods!");
    }
    if (value.IsObject() && !CvHasSerializer(format))
        throw Exception(Format("No serializer found for %s!",
                               value.AsObject() ? value.AsObject()->ClassName() : value.GetTypeInfo()->GetName()));
    if (value.GetDataKind() == dkArray || !CvHasSerializer(format))
        throw Exception(Format(R"(The "%s" type may not be used as a function Result type of a WebMethod!)",
                               TypeKindName(value.GetKind())));
}

void WriteJSON(const TValue& value, std::string& reply) {
    CheckWritable(value, sfJSON);
    if ((value.IsObject() && !value.AsObject()) || (value.GetDataKind() == dkInterface && !value.AsInterface()))
        reply += "{}";
    else
        CvSerialize(sfJSON, value, reply);
}

void WriteXML(std::string_view name, std::string_view attributes, const TValue& value, std::string& reply) {
    CheckWritable(value, sfXML);
    reply.append("<").append(name).append(attributes).append(">");
    CvSerialize(sfXML, value, reply, {.ExcludeRoot = true});
    reply.append("</").append(name).append(">");
}

std::shared_ptr<TObject> ObjectBehind(const TValue& result) {
    if (result.IsObject())
        return result.AsSharedObject();
    const std::shared_ptr<IInterface> held = result.AsInterface();
    if (auto* object = dynamic_cast<ICvObject*>(held.get()))
        return {held, &object->Implementor()};
    throw Exception("A MimeType argument has been specified, but no compatible resulttype was found!");
}

}  // namespace

void TCvJSONInvoker::Initialize(std::string_view methodOrPropertyName, std::string_view queryParams,
                                std::string_view pathParams, ICvBodyContent* body, const TCvModuleMember& member) {
    TCvInvoker::Initialize(methodOrPropertyName, member);
    if (!queryParams.empty())
        ReadQuery(queryParams);
    if (!pathParams.empty() && GetMember().Method)
        ReadPath(pathParams);
    if (body && !body->IsEmpty())
        ReadBody(*body);
}

void TCvJSONInvoker::ReadQuery(std::string_view query) {
    const bool isJSON = LooksLikeJSON(TURLEncoding::Decode(query.substr(0, 3)));
    if (isJSON)
        TCvJSONInvokerDeserializer(*this).Deserialize(TURLEncoding::Decode(query), false);
    else
        TCvJSONInvokerDeserializer(*this).Deserialize(query, true);
}

void TCvJSONInvoker::ReadPath(std::string_view path) {
    const auto parameters = GetParameters();
    const auto pieces = parameters.size() == 1 ? std::vector{path} : CvTokenize(path, '/');
    if (pieces.size() > parameters.size())
        throw Exception("Too many parameters!");
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (parameters[i].GetFlags().Intersects({pfArray, pfAddress, pfReference, pfOut}))
            throw Exception("The specified WebMethod cannot be called using a PATH based REST call!");
        try {
            SetArgument(i, TValue::FromString(parameters[i].GetParamType(), pieces[i]));
        } catch (const EConvertError&) {
            throw Exception(Format("An invalid argument was specified (%s)!", pieces[i]));
        }
    }
}

void TCvJSONInvoker::ReadBody(ICvBodyContent& body) {
    const std::string& contentType = body.GetContentType();
    const TCvStringStream& content = body.AsStream();
    if (CvSameText(contentType, "application/octet-stream"))
        return ReadStreamArgument(content.Bytes(), false);

    std::string converted;
    if (StartsText(contentType, cPlainText)) {
        ReadStreamArgument(content.GetDataString(converted), true);
    } else if (ContainsText(contentType, "xml")) {
        TCvXMLInvokerDeserializer reader(*this);
        CvReadXML(content, reader);
    } else {
        const std::string_view text = content.GetDataString(converted);
        TCvJSONInvokerDeserializer(*this).Deserialize(text,
                                                      ContainsText(contentType, "urlencoded") || !LooksLikeJSON(text));
    }
}

void TCvJSONInvoker::ReadStreamArgument(std::string_view bytes, bool isBase64) {
    const auto takesStream = [](const TRttiParameter& parameter) {
        return parameter.GetParamType().IsStream() && !parameter.GetFlags().Intersects({pfArray, pfOut});
    };
    const auto parameters = GetParameters();
    if (std::ranges::count_if(parameters, takesStream) != 1)
        return;
    const auto index = static_cast<size_t>(std::ranges::find_if(parameters, takesStream) - parameters.begin());
    auto& stream = dynamic_cast<TStream&>(*GetArgument(index).AsObject());
    stream.SetSize(0);  // the query may have filled it
    stream.SetPosition(0);
    if (isBase64)
        stream.WriteString(CvBase64Decode(bytes));
    else
        stream.WriteString(bytes);
}

std::shared_ptr<TStream> TCvJSONInvoker::Invoke(std::string& resultMimeType) {
    FResultMimeType = std::move(resultMimeType);
    TCvInvoker::Invoke();
    resultMimeType = std::move(FResultMimeType);
    return std::move(FResultStream);
}

void TCvJSONInvoker::DoInvoke(TValue& result) {
    TCvInvoker::DoInvoke(result);
    if (const TValue* mimeType = FindMimeTypeArgument(result))
        return WriteMimeTypeReply(result, mimeType->ToString());

    std::string reply;
    for (char& c : FResultMimeType)
        c = ToLower(c);
    switch (RequestedFormat(FResultMimeType)) {
        case sfJSON:
            FResultMimeType = cJSONContentType;
            WriteJSONReply(result, reply);
            break;
        case sfXML:
            FResultMimeType = cXMLContentType;
            WriteXMLReply(result, reply);
            break;
        default:
            // Without a serializer there can only be a reply that holds nothing.
            CheckWritable(result, sfOther);
            ForEachOutput([](const std::string&, const TValue& value) { CheckWritable(value, sfOther); });
    }
    FResultStream = std::make_shared<TCvStringStream>(std::move(reply));
}

size_t TCvJSONInvoker::OutputCount() const {
    return static_cast<size_t>(std::ranges::count_if(GetParameters(), &TRttiParameter::IsOutput));
}

const TValue* TCvJSONInvoker::FindMimeTypeArgument(const TValue& result) const {
    if ((!result.IsObject() && result.GetDataKind() != dkInterface) || OutputCount() != 1)
        return nullptr;
    const auto index = FindArgument("mimeType", {pfOut});
    return index ? &GetArgument(*index) : nullptr;
}

void TCvJSONInvoker::WriteMimeTypeReply(const TValue& result, std::string mimeType) {
    const bool asBase64 = FResultMimeType == cPlainText && mimeType != cPlainText;
    FResultMimeType = std::move(mimeType);
    const std::shared_ptr<TObject> object = ObjectBehind(result);

    if (auto stream = std::dynamic_pointer_cast<TStream>(object)) {
        if (asBase64)
            FResultStream = std::make_shared<TMemoryStream>(CvBase64Encode(stream->ReadAll()));
        else if (stream.use_count() == 0)  // it was only lent, and the reply outlives the call
            FResultStream = std::make_shared<TMemoryStream>(stream->ReadAll());
        else
            FResultStream = std::move(stream);
        FResultStream->SetPosition(0);
    } else if (const TCvSerializeFormat format = FormatOfSubtype(FResultMimeType); CvHasSerializer(format)) {
        FResultStream =
            std::make_shared<TMemoryStream>(CvSerialize(format, result.IsObject() ? result : TValue(object)));
    } else if (object) {
        throw Exception(
            "A MimeType argument has been specified, an instance is returned, but no compatible resulttype was found!");
    }
}

void TCvJSONInvoker::WriteJSONReply(const TValue& result, std::string& reply) const {
    if (OutputCount() == 0) {
        if (result.IsEmpty())
            reply = "{}";
        else
            WriteJSON(result, reply);
        return;
    }

    const auto writeMember = [&](const std::string& name, const TValue& value) {
        reply.append(reply.empty() ? "{\"" : ",\"").append(CvStrToJSON(CvCharCase(name, ccCamelCase))).append("\":");
        WriteJSON(value, reply);
    };
    if (GetResultType())
        writeMember(GetMethodOrPropertyName() + "Result", result);
    ForEachOutput(writeMember);
    reply += '}';
}

void TCvJSONInvoker::WriteXMLReply(const TValue& result, std::string& reply) const {
    const std::string& name = GetMethodOrPropertyName();
    const std::string namespaces = Concat(" xmlns=\"", CvStrToXML(FTargetNameSpace), "\" xmlns:xsd=\"",
                                          cXMLSchemaNamespace, "\" xmlns:xsi=\"", cXMLSchemaInstanceNamespace, "\"");
    if (OutputCount() == 0)
        return WriteXML(name, namespaces, result, reply);

    reply += Concat("<", name, ">");
    if (GetResultType())
        WriteXML(name + "Result", namespaces, result, reply);
    ForEachOutput([&](const std::string& parameter, const TValue& value) { WriteXML(parameter, {}, value, reply); });
    reply += Concat("</", name, ">");
}

}  // namespace corvane
