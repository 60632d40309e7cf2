/*
 * Turns types into Swagger models, kept in one shared object under their names. AddModel enters an
 * empty model first and fills it afterwards, describing each data member through AddTypeReference,
 * which in turn adds the models that the member needs. Because the entry exists before its members
 * are visited, a type that refers to itself ends the recursion there.
 */
#include "ipc/uCvSwaggerGenerator/internal/Models.h"

#include <algorithm>

#include "platform/xml/Serializer.h"
#include "platform/xml/Values.h"

namespace corvane {
namespace {

using JSON = TCvJSONValue;

JSON NamesOf(const TCvTypeInfo& enumeration) {
    JSON names = JSON::Array();
    for (const TCvEnumValue& value : enumeration.GetEnumValues())
        names.Add(value.Name);
    return names;
}

void DescribeEnumeration(JSON& properties, const TCvTypeInfo& type) {
    JSON ordinals = JSON::Array();
    for (const TCvEnumValue& value : type.GetEnumValues())
        ordinals.Add(value.Ordinal);
    properties["asString"] = JSON::Object({{"type", "string"}, {"description", ""}, {"enum", NamesOf(type)}});
    properties["asInt"] = JSON::Object({{"type", "integer"}, {"description", ""}, {"enum", ordinals}});
}

void DescribeSet(JSON& properties, const TCvTypeInfo& element) {
    const auto values = element.GetEnumValues();
    const std::int64_t lowest = values.empty() ? 0 : values.front().Ordinal;
    // The ordinal becomes a shift count below, and shifting a 64-bit number by more than 63 is
    // undefined, so an ordinal of 200 is held to 63. An element type without values counts as 0.
    const std::int64_t highest = values.empty() ? 0 : std::clamp<std::int64_t>(values.back().Ordinal, 0, 63);
    properties["asString"] = JSON::Object(
        {{"type", "string"}, {"description", "set of " + CvJSONType(element).Name}, {"enum", NamesOf(element)}});
    properties["asInt"] = JSON::Object(
        {{"type", "integer"}, {"description", ""}, {"minimum", lowest}, {"maximum", std::uint64_t{1} << highest}});
}

}  // namespace

bool HasModel(const TCvTypeInfo& type) {
    constexpr TCvSet<TCvDataKind> cKinds{dkEnumeration, dkSet, dkRecord, dkClass};
    return cKinds.Contains(type.GetDataKind()) && type.GetSchemaDataType() == sdtNone;
}

void AddTypeReference(JSON& target, JSON& models, const TCvTypeInfo& type) {
    const TCvJSONType jsonType = CvJSONType(type);
    // Tested before HasModel, so a nullable type is written by its schema name and gets no model.
    if (type.IsNullable()) {
        target["type"] = type.SchemaName();
    } else if (HasModel(type)) {
        target["$ref"] = jsonType.Name;
        AddModel(false, models, type);
    } else if (const TCvTypeInfo* element = type.GetElementType()) {
        target["type"] = "array";
        AddTypeReference(target["items"], models, *element);
    } else {
        target["type"] = jsonType.Name;
        if (!jsonType.Format.empty())
            target["format"] = jsonType.Format;
    }
}

JSON* AddEmptyModel(JSON& models, std::string_view id) {
    // Indexing creates a null entry for a new id. Anything else there means that the model is
    // known, and the null result tells the caller not to fill it again.
    JSON& model = models[id];
    if (!model.IsNull())
        return nullptr;
    return &(model = JSON::Object({{"id", id}, {"properties", JSON::Object()}, {"required", JSON::Array()}}));
}

void AddModelProperty(JSON& model, JSON& models, std::string_view name, const TCvTypeInfo& type) {
    AddTypeReference(model["properties"][name], models, type);
    model["required"].Add(name);
}

void AddModel(bool excludeClassName, JSON& models, const TCvTypeInfo& type) {
    JSON* const added = HasModel(type) ? AddEmptyModel(models, CvJSONType(type).Name) : nullptr;
    if (!added)
        return;
    // Stays in use while nested types add models to the same object, so the entries of `models`
    // must keep their place as it grows.
    JSON& model = *added;
    if (type.GetDataKind() == dkEnumeration)
        return DescribeEnumeration(model["properties"], type);
    if (type.GetDataKind() == dkSet)
        return DescribeSet(model["properties"], *type.GetElementType());

    if (!excludeClassName)
        model["properties"]["className"]["type"] = "string";
    // A record may leave the name out; a class must give it.
    if (!excludeClassName && type.GetDataKind() == dkClass)
        model["required"].Add("className");
    for (const TRttiProperty* member : type.GetDataMembers())
        AddModelProperty(model, models, CvJSONMemberName(*member), member->GetPropertyType());
}

}  // namespace corvane
