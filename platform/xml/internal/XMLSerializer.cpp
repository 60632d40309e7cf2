/*
 * Turns a TValue into calls on FOutput, led by the value's shape and by the type declared for the
 * place where it stands. Serialize chooses between bare content, a fragment that the object writes
 * itself, and a root element. From there WriteElement, WriteContent and WriteMember call each
 * other down the tree, so nesting in the value becomes depth on the call stack. WrittenType
 * decides at each level whether the declared or the actual type supplies the name and the members.
 */
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"
#include "platform/xml/Values.h"
#include "platform/xml/internal/Serializers.h"

namespace corvane::detail {
namespace {

constexpr TCvXMLAttribute cDeclareXSD{"xmlns:xsd", cXMLSchemaNamespace};
constexpr TCvXMLAttribute cDeclareXSI{"xmlns:xsi", cXMLSchemaInstanceNamespace};

}  // namespace

void TCvXMLSerializer::Serialize(const TValue& value) {
    if (value.IsEmpty())
        return;
    const TShapedValue shaped(value);
    const bool isNull = shaped.Shape() == TShapedValue::Null;
    // The root of an interface value is named after the object behind it. A null interface has no
    // object to ask, so it keeps its static type.
    const TCvTypeInfo& declared = value.GetDataKind() == dkInterface && !isNull ? shaped.Type() : *value.GetTypeInfo();
    // A null that is no object ends in WriteContent, which writes nothing for it. A null object
    // goes on to WriteElement and becomes a root with xsi:nil, unless ExcludeRoot is set.
    if (FOptions.ExcludeRoot || shaped.Shape() == TShapedValue::Simple || (isNull && !value.IsObject()))
        WriteContent(declared, shaped);
    else if (shaped.Shape() == TShapedValue::SelfWriting)
        CvParseXMLFragment(shaped.Serializable().Serialize(sfXML, FOptions), FOutput);
    else
        WriteElement(WrittenType(declared, shaped).SchemaName(), declared, shaped, true);
}

void TCvXMLSerializer::WriteMember(std::string_view name, const TCvTypeInfo& declared, const TValue& value) {
    const TShapedValue shaped(value);
    if (shaped.Shape() != TShapedValue::Null || declared.GetIsSimpleType())
        WriteElement(name, declared, shaped, false);
}

// An element declares the prefixes that it uses itself, since the text may be put into any document.
void TCvXMLSerializer::WriteElement(std::string_view name, const TCvTypeInfo& declared, const TShapedValue& value,
                                    bool isRoot) {
    const bool isNull = value.Shape() == TShapedValue::Null;
    const TCvTypeInfo& type = WrittenType(declared, value);
    const bool isAnyType = declared.GetSchemaDataType() == sdtAnyType;
    // Types are compared by address. A member that holds exactly its declared class needs no
    // xsi:type; one that holds a descendant does.
    const bool isDescendant = declared.GetDataKind() == dkClass && type.GetDataKind() == dkClass && &type != &declared;
    const bool namesType = !isNull && (isAnyType || isDescendant);
    const bool isBuiltIn = namesType && type.GetSchemaDataType() != sdtNone;
    const bool declaresAll = isRoot && !FOptions.ExcludeNamespaces;
    const std::string typeName = namesType ? Concat(isBuiltIn ? "xsd:" : "", type.SchemaName()) : std::string();

    // Four slots are enough: the default namespace, xsd, xsi, and either xsi:nil or xsi:type,
    // since namesType is false for a null. A member that holds a descendant class fills two of
    // them, xsi and xsi:type.
    std::array<TCvXMLAttribute, 4> attributes;
    size_t count = 0;
    if (declaresAll && !FOptions.TargetNamespace.empty())
        attributes[count++] = {"xmlns", FOptions.TargetNamespace};
    if (declaresAll || isBuiltIn)
        attributes[count++] = cDeclareXSD;
    if (declaresAll || namesType || isNull)
        attributes[count++] = cDeclareXSI;
    if (namesType || isNull)
        attributes[count++] = isNull ? TCvXMLAttribute{"xsi:nil", "true"} : TCvXMLAttribute{"xsi:type", typeName};

    // An empty variant is an empty element, as the schema does not let it be nil.
    FOutput.StartElement(name, std::span(attributes).first(isNull && declared.GetIsSimpleType() ? 0 : count));
    if (declared.GetDataKind() == dkInterface)
        WriteInterface(value);
    else
        WriteContent(declared, value);
    FOutput.EndElement(name);
}

// To the schema an interface is any one element, so here it brings its own root.
void TCvXMLSerializer::WriteInterface(const TShapedValue& value) {
    // The last branch passes the object's own type as the declared one, so the inner element is
    // never taken for a descendant.
    if (value.Shape() == TShapedValue::SelfWriting)
        CvParseXMLFragment(value.Serializable().Serialize(sfXML, {.ExcludeNamespaces = true}), FOutput);
    else if (value.Shape() != TShapedValue::Null)
        WriteElement(value.Type().SchemaName(), value.Type(), value, false);
}

void TCvXMLSerializer::WriteContent(const TCvTypeInfo& declared, const TShapedValue& value) {
    switch (value.Shape()) {
        case TShapedValue::Null: break;
        case TShapedValue::Simple:
            if (value.Value().GetDataKind() == dkString)
                FOutput.Characters(value.Value().AsString());
            else
                FOutput.Characters(CvValueToXML(value.Value()));
            break;
        case TShapedValue::Set:
        case TShapedValue::Array: {
            // Items take the name of the element type. A null item is still written, unlike a null
            // member of a class, so the other items keep their positions.
            const TCvTypeInfo& element = *value.Type().GetElementType();
            value.ForEachItem(
                [&](const TValue& item) { WriteElement(element.SchemaName(), element, TShapedValue(item), false); });
            break;
        }
        case TShapedValue::Members:
            for (const TRttiProperty* member : WrittenType(declared, value).GetDataMembers())
                WriteMember(CvXMLMemberName(*member), member->GetPropertyType(), member->PeekValue(value.Value()));
            break;
        // Any element around the content is already open, so the object is asked for its inside
        // only, without a root or namespaces.
        case TShapedValue::SelfWriting:
            CvParseXMLFragment(value.Serializable().Serialize(sfXML, {.ExcludeRoot = true, .ExcludeNamespaces = true}),
                               FOutput);
            break;
    }
}

// With DeclaredMembersOnly, a descendant in a place declared as its base class is written as the
// base: its additional members are left out and WriteElement sees no descendant. A null has no
// type of its own to offer.
const TCvTypeInfo& TCvXMLSerializer::WrittenType(const TCvTypeInfo& declared, const TShapedValue& value) const {
    // A plain TObject declares nothing at all, and so can only mean the object as it is.
    const bool asDeclared = FOptions.DeclaredMembersOnly && declared.GetBaseType() && value.Value().IsObject();
    return asDeclared || value.Shape() == TShapedValue::Null ? declared : value.Type();
}

}  // namespace corvane::detail
