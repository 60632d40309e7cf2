#include <algorithm>

#include "platform/common/Codings.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"
#include "platform/xml/JSON.h"
#include "platform/xml/MemberReader.h"
#include "platform/xml/internal/Serializers.h"

namespace corvane {
namespace {

bool IsAnyType(const TCvTypeInfo& type) {
    return type.GetSchemaDataType() == sdtAnyType;
}

/// Whether a value of the type is read from one text.
bool IsScalar(const TCvTypeInfo& type) {
    return type.GetIsSimpleType() || type.IsNullable() || IsAnyType(type);
}

/// What a member becomes where any type will do.
TValue NaturalValue(std::string_view text, TCvMemberForm form) {
    switch (form) {
        case mfNull: return {};
        case mfBoolean: return text == "true";
        case mfNumber:
            if (const auto integer = TryStrToInt<std::int64_t>(text))
                return *integer;
            return TValue::FromString(TypeOf<double>(), text);
        default: return text;
    }
}

TValue OrdinalFromObject(std::string_view json, const TCvTypeInfo& type) {
    const TCvJSONValue object = TCvJSONValue::Parse(json);
    const TCvJSONValue* given = object.FindMember("asString");
    if (!given)
        given = object.FindMember("asInt");
    return given ? TValue::FromString(type, given->AsString()) : TValue::FromOrdinal(type, 0);
}

const TRttiProperty* FindDataMember(const TCvTypeInfo& type, std::string_view name) {
    if (const TRttiProperty* member = type.GetDataMember(name); member && !GetSerializerHint(*member))
        return member;
    const auto members = type.GetDataMembers();
    const auto found =
        std::ranges::find_if(members, [&](auto* member) { return CvSameText(CvXMLMemberName(*member), name); });
    return found == members.end() ? nullptr : *found;
}

}  // namespace

TCvCanDeserialize CvSimpleValueRequest(const TCvTypeInfo& type) {
    return type.GetDataKind() == dkString && ContainsText(type.GetName(), "jsonstring") ? cdSource : cdValue;
}

std::optional<TValue> CvJSONToVal(std::string_view text, TCvMemberForm form, const TCvTypeInfo& type) {
    if (IsAnyType(type))
        return NaturalValue(text, form).Cast(type);
    if (form == mfNull)
        return TValue::Empty(type);
    const bool hasOrdinals = type.GetDataKind() == dkEnumeration || type.GetDataKind() == dkSet;
    if (hasOrdinals && text.starts_with('{'))
        return OrdinalFromObject(text, type);
    if (text.empty() && type.GetSchemaDataType() != sdtString && type.GetDataKind() != dkSet &&
        (form == mfText || hasOrdinals))
        return std::nullopt;
    return TValue::FromString(type, text);
}

const TCvTypeInfo* CvFindHintedType(std::string_view className, const TCvTypeInfo& declared) {
    if (className.empty())
        return nullptr;
    const TCvTypeInfo* type = className == declared.SchemaName() ? &declared : TCvTypes::FindTypeInfo(className);
    if (!type || !(IsAnyType(declared) || type->InheritsFrom(declared)))
        return nullptr;
    if (type->GetDataKind() == dkClass)
        return type->HasParameterlessConstructor() && !type->IsStream() ? type : nullptr;
    return type->GetDataKind() <= dkRecord ? type : nullptr;
}

/// A member that has begun and not yet ended.
struct TCvChildDeserializer::TFrame {
    const TCvTypeInfo* Type;
    TValue Value;
    /// Where it belongs; null for an item and for the root.
    const TRttiProperty* Member = nullptr;
    TCvMemberForm Form = mfText;
    /// Whether the value has to be stored: an object that existed is changed in place.
    bool IsNew = true;
    size_t ItemCount = 0;
    std::vector<const TRttiProperty*> FilledMembers;
    const TCvDeserializerHelper* Helper = nullptr;
};

TCvChildDeserializer::TCvChildDeserializer(TCvObjectList* createdObjects) : FCreatedObjects(createdObjects) {}

TCvChildDeserializer::~TCvChildDeserializer() = default;

TCvCanDeserialize TCvChildDeserializer::Start(const TCvMemberInfo& member, const TCvTypeInfo& type, TValue current) {
    FFrames.reserve(4);
    return Open(member, {&type, std::move(current)});
}

bool TCvChildDeserializer::IsActive() const {
    return !FFrames.empty();
}

TCvCanDeserialize TCvChildDeserializer::Open(const TCvMemberInfo& member, TFrame frame) {
    frame.Form = member.Form;
    if (IsAnyType(*frame.Type)) {
        const TCvTypeInfo* hinted = CvFindHintedType(member.ReadClassName(), *frame.Type);
        if (hinted && (hinted->GetIsSimpleType() || !frame.Type->GetIsSimpleType()))
            frame.Type = hinted;
        frame.Value = {};
    }

    // A member of the wrong form is asked for as a value, which then fails with its text in the message.
    const auto membersOf = [&](TCvMemberForm form) {
        return member.Form == form || member.Form == mfText ? cdMembers : cdValue;
    };
    const TCvTypeInfo& type = *frame.Type;
    TCvCanDeserialize answer = cdValue;
    if (type.GetDataKind() == dkClass) {
        answer = OpenObject(member, frame) == cdMembers ? membersOf(mfObject) : cdValue;
    } else if (type.GetDataKind() == dkInterface) {
        throw ECvSerializeError(Concat("The member ", Quoted(member.Name), " is an interface, which cannot be read!"));
    } else if (type.GetElementType() && !type.IsNullable()) {
        frame.Value = TValue::Empty(type);
        answer = membersOf(mfArray);
    } else if (IsScalar(type)) {
        frame.IsNew = false;
        answer = CvSimpleValueRequest(type);
    } else {
        if (frame.Value.IsEmpty())
            frame.Value = TValue::Empty(type);
        answer = membersOf(mfObject);
    }
    FFrames.push_back(std::move(frame));
    return answer;
}

TCvCanDeserialize TCvChildDeserializer::OpenObject(const TCvMemberInfo& member, TFrame& frame) const {
    const TCvTypeInfo& declared = *frame.Type;
    const TObject* const current = frame.Value.AsObject();
    frame.IsNew = false;
    if (member.Form == mfNull)
        return cdValue;
    if ((current ? current->ClassInfo() : declared).IsComponent())
        throw ECvSerializeError(Concat("The member ", Quoted(member.Name), " is a component, which cannot be read!"));

    const bool isReplaceable = !current || (frame.Member && frame.Member->IsWritable());
    const TCvTypeInfo* hinted = isReplaceable ? CvFindHintedType(member.ReadClassName(), declared) : nullptr;
    if (!current || (hinted && !current->ClassInfo().InheritsFrom(*hinted)) || (isReplaceable && declared.IsStream())) {
        const TCvTypeInfo& plain = &declared == &TypeOf<TStream>() ? TypeOf<TMemoryStream>() : declared;
        frame.Value = (hinted ? *hinted : plain).CreateInstance().Cast(declared);
        frame.IsNew = true;
        if (FCreatedObjects)
            FCreatedObjects->push_back(frame.Value.AsSharedObject());
    } else if (isReplaceable) {
        // Nobody else holds an object that a getter has returned by value, so it has to be handed back.
        frame.IsNew = frame.Value.AsSharedObject().use_count() == 2;
    }

    frame.Type = &frame.Value.AsObject()->ClassInfo();
    if (const detail::THelpers* helpers = detail::FindHelpers(*frame.Type))
        frame.Helper = helpers->Deserializer.get();
    return frame.Type->IsStream() ? cdValue : cdMembers;
}

TCvCanDeserialize TCvChildDeserializer::CanDeserialize(const TCvMemberInfo& member) {
    TFrame& parent = FFrames.back();
    const TCvTypeInfo& type = *parent.Type;
    if (parent.Helper || parent.Form == mfNull)
        return cdSkip;
    if (type.GetElementType() && !type.IsNullable())
        return Open(member, {type.GetElementType()});
    if (IsScalar(type) || type.IsStream())
        throw EConvertError(
            Concat("A value of the type ", type.GetName(), " has no member ", Quoted(member.Name), "!"));
    return OpenDataMember(member, parent);
}

TCvCanDeserialize TCvChildDeserializer::OpenDataMember(const TCvMemberInfo& member, TFrame& owner) {
    const TRttiProperty* property = FindDataMember(*owner.Type, member.Name);
    if (!property)
        return cdSkip;
    const TCvTypeInfo& type = property->GetPropertyType();
    const bool isObject = type.GetDataKind() == dkClass;
    if (!isObject && (type.GetDataKind() != dkRecord || IsScalar(type)))
        return property->IsWritable() && (type.GetDataKind() != dkInterface || member.Form != mfNull)
                   ? Open(member, {&type, {}, property})
                   : cdSkip;

    // Filling a record begins with a copy of it, so a document that could repeat this would take quadratic time.
    if (std::ranges::find(owner.FilledMembers, property) != owner.FilledMembers.end())
        throw ECvSerializeError(Concat("The member ", Quoted(member.Name), " is given twice!"));
    owner.FilledMembers.push_back(property);

    TValue current = property->GetValue(owner.Value);
    if (!property->IsWritable() && !(isObject && current.AsObject() && !type.IsStream()))
        return cdSkip;
    return Open(member, {&type, std::move(current), property});
}

void TCvChildDeserializer::DeserializeValue(std::string_view text) {
    TFrame& frame = FFrames.back();
    const TCvTypeInfo& type = *frame.Type;
    if (IsScalar(type)) {
        const TCvMemberForm form = CvSimpleValueRequest(type) == cdSource ? mfString : frame.Form;
        if (std::optional<TValue> value = CvJSONToVal(text, form, type)) {
            frame.Value = std::move(*value);
            frame.IsNew = true;
        }
    } else if (frame.Form == mfNull || (frame.Form == mfText && text.empty())) {
        return;
    } else if (frame.Helper) {
        frame.Helper->DeserializeValue(*frame.Value.AsObject(), text);
    } else if (type.IsStream()) {
        auto& stream = dynamic_cast<TStream&>(*frame.Value.AsObject());
        const std::string bytes = CvBase64Decode(text);
        stream.SetSize(0);
        stream.SetPosition(0);
        stream.WriteString(bytes);
        stream.SetPosition(0);
    } else {
        throw EConvertError(Concat(Quoted(text), " is not a valid ", type.GetName(), " value!"));
    }
}

void TCvChildDeserializer::DeserializeEndType() {
    TFrame& frame = FFrames.back();
    if (FFrames.size() == 1)
        FValue = std::move(frame.Value);
    else if (TFrame& parent = FFrames[FFrames.size() - 2]; !frame.Member)
        StoreItem(parent, std::move(frame.Value));
    else if (frame.IsNew)
        StoreDataMember(parent, frame);
    FFrames.pop_back();
}

void TCvChildDeserializer::StoreItem(TFrame& list, TValue item) const {
    const TCvTypeInfo& type = *list.Type;
    if (type.GetDataKind() == dkDynArray) {
        list.Value.AppendArrayElement(std::move(item));
    } else if (type.GetDataKind() == dkSet) {
        if (item.IsEmpty() || item.AsOrdinal() < 0 || item.AsOrdinal() > 63)
            throw EConvertError(Concat(Quoted(item.ToString()), " cannot be in a set!"));
        list.Value = TValue::FromOrdinal(type, list.Value.AsOrdinal() | std::int64_t{1} << item.AsOrdinal());
    } else if (list.ItemCount < type.GetTotalElementCount()) {
        list.Value.SetArrayElement(list.ItemCount++, std::move(item));
    } else {
        throw EConvertError(Concat("There are too many items for ", type.GetName(), "!"));
    }
}

void TCvChildDeserializer::StoreDataMember(TFrame& owner, TFrame& member) const {
    const TRttiProperty& property = *member.Member;
    const std::shared_ptr<TObject> object = member.Value.IsObject() ? member.Value.AsSharedObject() : nullptr;
    property.SetValue(owner.Value, std::move(member.Value));
    if (object.use_count() == 1 && property.PeekValue(owner.Value).AsObject() == object.get()) {
        property.SetValue(owner.Value, {});
        throw ECvSerializeError(Concat("Nothing would own the object in the member ", Quoted(property.GetName()), "!"));
    }
}

}  // namespace corvane
