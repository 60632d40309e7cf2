/*
 * Builds the description of one C++ type in a private TCvTypeInfo and hands it to the registry
 * when it is finished. The constructor derives default names and a schema type from the C++ type,
 * the setters and Add functions then change or extend these, and Publish computes what depends on
 * the whole: final names, inherited members and the lookup index. Publish gives the description
 * away, so a draft serves for one type and must not be used afterwards.
 */
#include "platform/rtl/Reflection/Draft.h"

#include <algorithm>

#include "platform/rtl/Reflection/internal/Registry.h"

namespace corvane::detail {
namespace {

struct TBuiltIn {
    TCvDataKind Kind;
    std::string_view Name;
    TCvSchemaDataType SchemaDataType;
};

// NameByDefault searches by Kind and takes the first match, so a second row for the same kind
// would have no effect.
constexpr TBuiltIn cBuiltIns[] = {
    {dkInt8, "Int8", sdtByte},
    {dkUInt8, "UInt8", sdtUnsignedByte},
    {dkInt16, "Int16", sdtShort},
    {dkUInt16, "UInt16", sdtUnsignedShort},
    {dkInt32, "Integer", sdtInt},
    {dkUInt32, "UInt32", sdtUnsignedInt},
    {dkInt64, "Int64", sdtLong},
    {dkUInt64, "UInt64", sdtUnsignedLong},
    {dkSingle, "Single", sdtFloat},
    {dkDouble, "Double", sdtDouble},
    {dkDateTime, "TDateTime", sdtDateTime},
    {dkChar, "Char", sdtString},
    {dkString, "string", sdtString},
    {dkVariant, "Variant", sdtAnyType},
    {dkBoolean, "Boolean", sdtBoolean},
};

// Indexed by TCvSchemaDataType.
constexpr std::string_view cSchemaNames[] = {
    "",       "any",           "anyType",      "string",      "boolean", "byte",         "unsignedByte",
    "short",  "unsignedShort", "int",          "unsignedInt", "long",    "unsignedLong", "float",
    "double", "dateTime",      "base64Binary",
};

std::string Capitalized(std::string text) {
    if (!text.empty())
        text.front() = ToUpper(text.front());
    return text;
}

// Blanks and closing brackets vanish first, so that they leave no underscore behind; any other
// character that is no letter or digit becomes one. TPair<System.Integer> turns into
// TPair_System_Integer.
std::string FitForXML(std::string name) {
    std::erase_if(name, [](char c) { return c == ' ' || c == '>'; });
    std::ranges::replace_if(
        name, [](char c) { return !IsLetter(c) && !IsDigit(c); }, '_');
    return name;
}

std::vector<TRttiParameter> MakeParameters(std::initializer_list<TParameterFacts> facts) {
    std::vector<TRttiParameter> parameters;
    parameters.reserve(facts.size());
    for (const TParameterFacts& parameter : facts)
        parameters.emplace_back(std::string(parameter.Name), parameter.Type, parameter.Flags);
    return parameters;
}

/// The inherited members first, each in its place even where the type describes it anew.
void Inherit(std::vector<const TRttiProperty*>& own, std::span<const TRttiProperty* const> inherited) {
    // Inherited A, B and own B, C give A, own B, C: a member described anew takes over the
    // inherited slot, and new ones follow at the end.
    std::vector<const TRttiProperty*> all(inherited.begin(), inherited.end());
    for (const TRttiProperty* member : own) {
        const auto old =
            std::ranges::find_if(all, [&](auto* other) { return CvSameText(other->GetName(), member->GetName()); });
        if (old == all.end())
            all.push_back(member);
        else
            *old = member;
    }
    own = std::move(all);
}

}  // namespace

// The event type gets a copy of the pointer before the member takes the original by move. In the
// other order the event type would receive a null attribute.
void TMemberDraft::AddAttribute(std::shared_ptr<const TCustomAttribute> attribute) {
    // An event's type is its own, and is where the documentation of its parameters is looked for.
    if (FProperty && FProperty->FEventType)
        FProperty->FEventType->FAttributes.push_back(attribute);
    FMember.FAttributes.push_back(std::move(attribute));
}

void TMemberDraft::SetDefault(TValue value) {
    FProperty->FDefault = std::make_shared<const TValue>(std::move(value));
}

// The kind and the element type must be in place before NameByDefault runs, because it chooses the
// names by them.
TTypeDraft::TTypeDraft(const TTypeFacts& facts) : FCppType(*facts.CppType), FType(std::make_unique<TCvTypeInfo>()) {
    FType->FDataKind = facts.DataKind;
    FType->FOps = facts.Ops;
    FType->FElementType = facts.ElementType;
    FType->FElementCount = facts.ElementCount;
    FType->FCreateObject = facts.CreateObject;
    FType->FCreateComponent = facts.CreateComponent;
    // Asking for the base here means that its description exists before this one is completed;
    // CompleteMembers copies from its lists. The schema type of the base is only a starting value,
    // which NameByDefault or SetSchemaDataType may replace.
    if (facts.BaseType) {
        FType->FBaseType = &facts.BaseType();
        FType->FSchemaDataType = FType->FBaseType->FSchemaDataType;
    }
    if (facts.DataKind == dkBoolean)
        FType->FEnumValues = {{"false", 0}, {"true", 1}};
    NameByDefault();
}

TTypeDraft::~TTypeDraft() = default;

// Splits the qualified C++ name into unit and type name: corvane::db::TRow has the scope
// "corvane::db::", which is cut at its last "::" and written as corvane.db. Without a scope, rfind
// finds nothing and the unit name stays empty.
void TTypeDraft::NameByDefault() {
    TCvTypeInfo& type = *FType;
    const std::string qualified = QualifiedNameOf(FCppType);
    type.FName = ClassNameOf(FCppType);
    const std::string scope =
        ReplaceAll(qualified.substr(0, qualified.size() - type.FName.size()), "(anonymous namespace)::", "");
    type.FUnitName = ReplaceAll(scope.substr(0, scope.rfind("::")), "::", ".");

    if (const auto* builtIn = std::ranges::find(cBuiltIns, type.FDataKind, &TBuiltIn::Kind);
        builtIn != std::end(cBuiltIns)) {
        type.FSchemaDataType = builtIn->SchemaDataType;
        // A type of kind dkString other than std::string keeps its own C++ name and unit and
        // shares only the schema type.
        if (type.FDataKind != dkString || FCppType == typeid(std::string)) {
            type.FName = builtIn->Name;
            type.FUnitName = "System";
        }
    } else if (FCppType == typeid(TValue)) {
        type.FUnitName = "System";
        type.FSchemaDataType = sdtAnyType;
    } else if (type.FDataKind == dkInterface) {
        type.FSchemaName = "any";
    } else if (type.IsNullable()) {
        // With an Int32 element, whose schema name is int, the nullable type is called TXsInt and
        // takes over the schema type sdtInt.
        type.FName = "TXs" + Capitalized(type.GetElementType()->SchemaName());
        type.FUnitName = "uCvXSTypes";
        type.FSchemaDataType = type.GetElementType()->FSchemaDataType;
    }
}

// Waits for Publish because names and schema type may be set until then. The qualified name comes
// last, as it joins the final unit and type names.
void TTypeDraft::CompleteNames() {
    TCvTypeInfo& type = *FType;
    // Arrays and sets are named after their elements, whatever name was set before. A dkArray of 3
    // with the element System.Integer becomes TArray3<System.Integer>, with Array3OfInt as its
    // schema name.
    if (const TCvTypeInfo* element = type.GetElementType(); element && !type.IsNullable()) {
        const std::string count = type.FDataKind == dkArray ? std::to_string(type.FElementCount) : "";
        const std::string_view form = type.FDataKind == dkSet ? "Set" : "Array";
        type.FName = Concat("T", form, count, "<", element->FQualifiedName, ">");
        type.FUnitName = "System";
        type.FSchemaName = Concat(form, count, "Of", Capitalized(element->SchemaName()));
    }
    // A schema type decides the schema name, even over one composed above. Failing that, a name
    // already present is kept, and only an empty one is made from the type name.
    if (type.FSchemaDataType != sdtNone)
        type.FSchemaName = cSchemaNames[type.FSchemaDataType];
    else if (type.FSchemaName.empty())
        type.FSchemaName = FitForXML(type.FName);
    type.FQualifiedName = type.FUnitName.empty() ? type.FName : Concat(type.FUnitName, ".", type.FName);
}

// Clearing the schema name lets CompleteNames derive it from the new name; otherwise a default
// such as the "any" of interfaces would remain.
void TTypeDraft::SetName(std::string_view name) {
    FType->FName = name;
    FType->FSchemaName.clear();
}

void TTypeDraft::SetUnitName(std::string_view name) {
    FType->FUnitName = name;
}

void TTypeDraft::SetSchemaDataType(TCvSchemaDataType type) {
    FType->FSchemaDataType = type;
}

void TTypeDraft::AddAttribute(std::shared_ptr<const TCustomAttribute> attribute) {
    FType->FAttributes.push_back(std::move(attribute));
}

// Keeps the values ordered by ordinal, whatever the order of the calls. A second name for the same
// ordinal lands behind the first, because upper_bound skips equal ones.
void TTypeDraft::AddEnumValue(std::string_view name, std::int64_t ordinal) {
    auto& values = FType->FEnumValues;
    values.insert(std::ranges::upper_bound(values, ordinal, {}, &TCvEnumValue::Ordinal), {std::string(name), ordinal});
}

// FOwnMembers owns the member, while the other lists hold plain pointers to it. Each member is its
// own allocation, so pointers and the returned reference survive the growth of the lists.
template <class Member>
Member& TTypeDraft::AddMember(std::string_view name, TMemberVisibility visibility) {
    const auto member = std::make_shared<Member>();
    member->FName = name;
    member->FVisibility = visibility;
    member->FParent = FType.get();
    FType->FOwnMembers.push_back(member);
    return *member;
}

TRttiMethod& TTypeDraft::AddMethod(std::string_view name, TMemberVisibility visibility, TTypeSource returnType,
                                   std::initializer_list<TParameterFacts> parameters, const TMethodCode& code,
                                   TRttiMethod::TThunk thunk) {
    auto& method = AddMember<TRttiMethod>(name, visibility);
    method.FParameters = MakeParameters(parameters);
    method.FReturnType = returnType;
    method.FCode = code;
    method.FThunk = thunk;
    FType->FMethods.push_back(&method);
    return method;
}

TRttiProperty& TTypeDraft::AddProperty(std::string_view name, TTypeSource type, TRttiProperty::TGetter get,
                                       TRttiProperty::TSetter set) {
    auto& property = AddMember<TRttiProperty>(name, mvPublished);
    property.FType = type;
    property.FGet = std::move(get);
    property.FSet = std::move(set);
    FType->FProperties.push_back(&property);
    return property;
}

TRttiProperty& TTypeDraft::AddField(std::string_view name, TTypeSource type, TRttiProperty::TGetter get,
                                    TRttiProperty::TSetter set, size_t offset) {
    // A field is made as a property and then moved to the other list. pop_back removes the right
    // entry because AddProperty has just appended it.
    TRttiField& field = AddProperty(name, type, std::move(get), std::move(set));
    field.FVisibility = mvPublic;
    field.FOffset = offset;
    FType->FProperties.pop_back();
    FType->FFields.push_back(&field);
    return field;
}

TRttiProperty& TTypeDraft::AddEvent(std::string_view name, std::initializer_list<TParameterFacts> parameters) {
    // An event has neither type source nor accessors. Its signature lives in a type description of
    // its own, which belongs to the property and is not registered; an event OnClick gets the type
    // TOnClickEvent.
    TRttiProperty& event = AddProperty(name, nullptr, nullptr, nullptr);
    event.FEventType = std::make_shared<TCvTypeInfo>();
    TCvTypeInfo& type = *event.FEventType;
    type.FName = type.FQualifiedName = type.FSchemaName = Concat("T", name, "Event");
    type.FDataKind = dkMethod;
    type.FParameters = MakeParameters(parameters);
    return event;
}

void TTypeDraft::CompleteMembers() {
    TCvTypeInfo& type = *FType;
    if (const TCvTypeInfo* base = type.FBaseType) {
        // The loop below appends to FMethods, so the comparison uses a copy that holds only the
        // type's own methods. Own methods thus stay ahead of inherited ones.
        const std::vector<const TRttiMethod*> own = type.FMethods;
        for (const TRttiMethod* inherited : base->FMethods) {
            // An inherited method is dropped only if name and parameters both match; an overload
            // with other parameters remains beside the own one.
            const auto hides = [&](const TRttiMethod* method) {
                return CvSameText(method->FName, inherited->FName) &&
                       std::ranges::equal(method->FParameters, inherited->FParameters);
            };
            if (std::ranges::none_of(own, hides))
                type.FMethods.push_back(inherited);
        }
        Inherit(type.FProperties, base->FProperties);
        Inherit(type.FFields, base->FFields);
    }

    // Built after the inherited members have joined, so that one lookup covers the whole ancestry.
    // Data members are the published readable properties followed by the fields that are at least
    // public, judged by the visibility they have now.
    const auto index = std::make_shared<TMemberIndex>();
    for (const TRttiMethod* method : type.FMethods)
        index->Methods[method->FName].push_back(method);
    for (const TRttiProperty* property : type.FProperties) {
        index->Properties.emplace(property->FName, property);
        if (property->FVisibility == mvPublished && property->IsReadable())
            type.FDataMembers.push_back(property);
    }
    for (const TRttiField* field : type.FFields)
        if (field->FVisibility >= mvPublic)
            type.FDataMembers.push_back(field);
    for (const TRttiProperty* member : type.FDataMembers)
        index->DataMembers.emplace(member->FName, member);
    type.FIndex = index;
}

// The order matters: the registry files the type under its names, and once it is entered other
// threads may read it without a lock, so nothing may change after that.
const TCvTypeInfo& TTypeDraft::Publish() {
    CompleteNames();
    CompleteMembers();
    return RegisterType(FCppType, std::move(FType));
}

}  // namespace corvane::detail
