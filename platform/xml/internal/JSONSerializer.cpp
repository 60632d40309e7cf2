#include <cmath>

#include "platform/rtl/Reflection.h"
#include "platform/xml/Values.h"
#include "platform/xml/internal/Escaping.h"
#include "platform/xml/internal/JSONTape.h"
#include "platform/xml/internal/Serializers.h"

namespace corvane::detail {
namespace {

/// Whether a text can be written as it is.
bool IsJSON(std::string_view text) {
    try {
        return !text.empty() && TJSONTape(text).SourceOf(0).size() == text.size();
    } catch (const ECvJSONParseError&) {
        return false;
    }
}

}  // namespace

void TCvJSONSerializer::Serialize(const TValue& value, bool excludeRoot) {
    const TShapedValue shaped(value);
    if (shaped.Shape() == TShapedValue::Null) {
        FJSON += excludeRoot && value.IsObject() ? "" : "null";
    } else if (shaped.Shape() == TShapedValue::Simple) {
        WriteSimple(shaped.Value());
    } else if (excludeRoot) {
        WriteContent(shaped);
    } else {
        const bool isList = shaped.Shape() == TShapedValue::Array || shaped.Shape() == TShapedValue::Set;
        FJSON += isList ? '[' : '{';
        WriteContent(shaped);
        FJSON += isList ? ']' : '}';
    }
}

void TCvJSONSerializer::StartMember(std::string_view name, bool isFirst) {
    if (!isFirst)
        FJSON += ',';
    AppendJSONString(FJSON, name);
    FJSON += ':';
}

void TCvJSONSerializer::WriteSimple(const TValue& value) {
    const TCvMainTypeKind kind = value.GetTypeInfo()->GetMainTypeKind();
    if (kind == mtkInteger || kind == mtkBoolean || (kind == mtkFloat && std::isfinite(value.AsFloat())))
        FJSON += value.ToString();
    else if (value.GetDataKind() != dkString)
        AppendJSONString(FJSON, CvValueToXML(value));
    else if (value.GetTypeInfo() == &TypeOf<CvJSONString>() && IsJSON(value.AsString()))
        FJSON += value.AsString();
    else
        AppendJSONString(FJSON, value.AsString());
}

void TCvJSONSerializer::WriteContent(const TShapedValue& value) {
    if (value.Shape() == TShapedValue::SelfWriting) {
        FJSON += value.Serializable().Serialize(sfJSON, {.ExcludeRoot = true, .ExcludeNamespaces = true});
    } else if (value.Shape() == TShapedValue::Members) {
        const TCvTypeInfo& type = value.Type();
        StartMember("className", true);
        AppendJSONString(FJSON, type.SchemaName());
        for (const TRttiProperty* member : type.GetDataMembers()) {
            StartMember(CvJSONMemberName(*member), false);
            Serialize(member->PeekValue(value.Value()));
        }
    } else {
        bool isFirst = true;
        value.ForEachItem([&](const TValue& item) {
            if (!std::exchange(isFirst, false))
                FJSON += ',';
            Serialize(item);
        });
    }
}

}  // namespace corvane::detail
