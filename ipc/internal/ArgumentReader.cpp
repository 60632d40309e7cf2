#include "ipc/internal/ArgumentReader.h"

#include <algorithm>

#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

[[noreturn]] void RaiseUnsupportedValue(std::string_view text, const TCvTypeInfo& type) {
    throw Exception(
        Concat("The value ", Quoted(text), " of type \"", TypeKindName(type.GetTypeKind()), "\" is not supported!"));
}

}  // namespace

TCvArgumentReader::TCvArgumentReader(TCvInvoker& invoker, TCvSerializeFormat format)
    : FInvoker(invoker), FIsJSON(format == sfJSON), FChild(&invoker.GetCreatedObjects()) {}

TCvCanDeserialize TCvArgumentReader::CanDeserialize(const TCvMemberInfo& member) {
    if (FChildDepth == 0) {
        FArgIndex.reset();
        return StartMember(member);
    }
    const TCvCanDeserialize answer = FChild.CanDeserialize(member);
    if (answer != cdSkip)
        ++FChildDepth;
    return answer;
}

void TCvArgumentReader::DeserializeValue(std::string_view text) {
    if (FChildDepth == 0)
        FArgIndex ? ReadSimpleArgument(text) : StrayValue(text);
    else if (FChildDepth == 1 && FArgIndex)
        ReadStructuredArgument(text);
    else
        FChild.DeserializeValue(text);
}

void TCvArgumentReader::DeserializeEndType() {
    if (FChildDepth > 0) {
        FChild.DeserializeEndType();
        if (--FChildDepth > 0)
            return;
        if (FArgIndex)
            FInvoker.SetArgument(*FArgIndex, FChild.TakeValue());
    }
    FArgIndex.reset();
}

TCvCanDeserialize TCvArgumentReader::StartArgument(size_t index, const TCvMemberInfo& member) {
    FArgIndex = index;
    FForm = member.Form;
    const TCvTypeInfo& type = ArgumentType();
    if (&type == &TypeOf<TValue>()) {
        const TCvTypeInfo* hinted = CvFindHintedType(member.ReadClassName(), type);
        return hinted && hinted->GetSchemaDataType() == sdtNone && !hinted->GetIsSimpleType()
                   ? StartChild(member, *hinted, {})
                   : cdValue;
    }
    if (type.GetDataKind() == dkClass)
        return StartObject(member);
    if (type.IsNullable() || (type.GetIsSimpleType() && (FIsJSON || type.GetDataKind() != dkSet)))
        return CvSimpleValueRequest(type);
    return StartChild(member, type, type.GetDataKind() == dkRecord ? FInvoker.GetArgument(index) : TValue());
}

// The prepared object is filled, unless JSON gives one that can take its place. A method never receives null.
TCvCanDeserialize TCvArgumentReader::StartObject(const TCvMemberInfo& member) {
    const TCvTypeInfo& type = ArgumentType();
    bool isReplaced = FIsJSON && member.Form != mfNull;
    if (const std::string_view hint = isReplaced ? member.ReadClassName() : ""; !hint.empty())
        isReplaced = CvFindHintedType(hint, type) != nullptr;
    return StartChild(member, type, isReplaced ? TValue() : FInvoker.GetArgument(*FArgIndex));
}

TCvCanDeserialize TCvArgumentReader::StartHeader(const TCvMemberInfo& member) {
    TObject& header = FInvoker.GetMethodHeader();
    return StartChild(member, header.ClassInfo(), header);
}

TCvCanDeserialize TCvArgumentReader::StartChild(const TCvMemberInfo& member, const TCvTypeInfo& type, TValue current) {
    // Each filling copies what is there, so a request that could repeat it would take quadratic time.
    if (std::ranges::find(FFilled, FArgIndex) != FFilled.end())
        throw Exception(Concat("The argument with the name ", Quoted(member.Name), " is given twice!"));
    FFilled.push_back(FArgIndex);
    FChildDepth = 1;
    return FChild.Start(member, type, std::move(current));
}

void TCvArgumentReader::ReadSimpleArgument(std::string_view text) {
    const TCvTypeInfo& type = ArgumentType();
    std::optional<TValue> value;
    if (&type == &TypeOf<TValue>()) {
        value = FForm == mfNull ? TValue() : TValue(text);
    } else if (type.GetDataKind() == dkSet && FForm == mfArray) {
        value = TValue::FromString(type, ReplaceAll(text, "\"", ""));  // as JSON or not, it is a list of names
    } else {
        try {
            value = CvJSONToVal(text, CvSimpleValueRequest(type) == cdSource ? mfString : FForm, type);
        } catch (const EConvertError&) {
            if (type.GetDataKind() != dkEnumeration)
                throw;
            RaiseFailedValue(text, "No matching enumeration value found.");
        }
    }
    if (value)
        FInvoker.SetArgument(*FArgIndex, std::move(*value));
}

// Of the structured types only a stream, and a class with a helper, is read from a text.
void TCvArgumentReader::ReadStructuredArgument(std::string_view text) {
    const TCvTypeInfo& type = ArgumentType();
    if (type.GetDataKind() == dkSet && !text.empty())
        RaiseUnsupportedValue(text, type);
    try {
        FChild.DeserializeValue(text);
    } catch (const EConvertError&) {
        if (type.GetSchemaDataType() != sdtNone)
            throw;
        RaiseUnsupportedValue(text, type);
    }
}

void TCvArgumentReader::RaiseFailedValue(std::string_view text, std::string_view reason) {
    std::string value = Quoted(text);
    value.back() = '!';
    throw Exception(Concat("Failed to deserialize the value ", value, "\r\n", reason));
}

void TCvJSONInvokerDeserializer::Deserialize(std::string_view text, bool isUrlFormEncoded) {
    if (isUrlFormEncoded)
        CvReadForm(text, *this);
    else
        CvReadJSON(text, *this);
}

TCvCanDeserialize TCvJSONInvokerDeserializer::StartMember(const TCvMemberInfo& member) {
    if (!std::exchange(FInRoot, true)) {
        FInArray = member.Form == mfArray;
        return cdMembers;
    }
    if (FInArray)
        return cdValue;
    if (const auto index = FInvoker.FindArgument(member.Name))
        return StartArgument(*index, member);

    const std::string& headerClass = FInvoker.GetMethodHeader().ClassInfo().GetName();
    if (member.Name.empty() || member.Form == mfNull || !ContainsText(headerClass, member.Name))
        return cdSkip;
    return member.Form == mfObject ? StartHeader(member) : cdValue;
}

void TCvJSONInvokerDeserializer::StrayValue(std::string_view text) {
    RaiseFailedValue(text, "No argument found to store the value in.");
}

TCvCanDeserialize TCvXMLInvokerDeserializer::StartMember(const TCvMemberInfo& member) {
    const auto index = FInvoker.FindArgument(member.Name);
    return index ? StartArgument(*index, member) : cdMembers;
}

}  // namespace corvane
