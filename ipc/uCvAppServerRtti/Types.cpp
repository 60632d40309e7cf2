#include "ipc/uCvAppServerRtti/Types.h"

#include <algorithm>

#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"
#include "platform/xml/Serializer.h"
#include "platform/xml/Values.h"

namespace corvane {
namespace {

bool IsLeftOut(const TCvTypeInfo& type) {
    constexpr std::string_view cBaseClasses[] = {"TComponent",   "TDataModule", "TForm",
                                                 "TCvComponent", "TCvObject",   "TCvSOAPResponse"};
    return type.SchemaName() == "any" || std::ranges::find(cBaseClasses, type.GetName()) != std::end(cBaseClasses);
}

TOrdType OrdTypeOf(const TCvTypeInfo& enumeration, std::int64_t lowest) {
    return static_cast<TOrdType>(2 * __builtin_ctzl(enumeration.GetSize()) + (lowest < 0 ? 0 : 1));
}

/// What OLE automation calls an array of such elements.
std::uint16_t OleAutoVarTypeOf(const TCvTypeInfo& element) {
    constexpr std::uint16_t cArray = 0x2000;
    constexpr std::uint16_t cVariant = 12;
    constexpr std::pair<TCvDataKind, std::uint16_t> cVarTypes[] = {
        {dkInt16, 2}, {dkInt32, 3},  {dkSingle, 4},  {dkDouble, 5},  {dkDateTime, 7}, {dkString, 8}, {dkBoolean, 11},
        {dkInt8, 16}, {dkUInt8, 17}, {dkUInt16, 18}, {dkUInt32, 19}, {dkInt64, 20},   {dkUInt64, 21}};
    for (const auto& [kind, varType] : cVarTypes)
        if (kind == element.GetDataKind())
            return cArray | varType;
    return cArray | cVariant;
}

/// Writes the types that one module uses.
class TTypeDescriber {
public:
    TTypeDescriber(TCvASRTypes types, std::string_view moduleName)
        : FTypes(std::move(types)), FModuleName(moduleName) {}

    const TCvTypeInfo& Describe(const TCvTypeInfo& type) const {
        if (IsLeftOut(type))
            return type;
        std::optional<TCvASRType> entry = FTypes.FindType(type.GetQualifiedName());
        if (!entry && type.GetSchemaDataType() == sdtNone) {
            // It is in the document before its members are, which ends the recursion for a type that refers to itself.
            entry = FTypes.Add(type.GetQualifiedName());
            Fill(*entry, type);
        }
        if (entry)
            entry->AddModule(FModuleName);
        DescribeTemplateArguments(type);
        return type;
    }

private:
    void Fill(const TCvASRType& entry, const TCvTypeInfo& type) const {
        entry.SetUnitName(type.GetUnitName());
        entry.SetQualifiedName(type.GetQualifiedName());
        entry.AddSchemaName(type.SchemaName(), type.GetSchemaDataType());
        entry.SetKind(type.GetTypeKind());
        switch (type.GetTypeKind()) {
            case tkEnumeration: return Fill(entry.GetEnumTypeInfo(), type);
            case tkSet: return entry.GetSetTypeInfo().SetElementType(Describe(*type.GetElementType()));
            case tkClass: return Fill(entry.GetClassTypeInfo(), type);
            case tkArray: return Fill(entry.GetArrayType(), type);
            case tkRecord: return Fill(entry.GetRecordType(), type);
            case tkDynArray: return Fill(entry.GetDynArrayType(), type);
            default: return;
        }
    }

    static void Fill(const TCvASREnumType& entry, const TCvTypeInfo& type) {
        const auto values = type.GetEnumValues();
        const std::int64_t lowest = values.empty() ? 0 : values.front().Ordinal;
        entry.SetOrdType(OrdTypeOf(type, lowest));
        entry.SetMinValue(lowest);
        entry.SetMaxValue(values.empty() ? 0 : values.back().Ordinal);
        entry.SetUnderlyingType(TypeOf<int>());
        for (const TCvEnumValue& value : values)
            entry.AddName(value.Name, value.Ordinal);
    }

    void Fill(const TCvASRClassType& entry, const TCvTypeInfo& type) const {
        entry.SetBaseType(type.GetBaseType() ? &Describe(*type.GetBaseType()) : nullptr);
        entry.SetDeclaringUnitName(type.GetUnitName());
        entry.SetMetaClassType(type);
        const TCvASRProperties properties = entry.GetProperties();
        for (const TRttiProperty* property : type.GetDataMembers()) {
            const std::string& name = CvXMLMemberName(*property);
            const bool isPlatforms = property->GetParent().GetQualifiedName().starts_with("System.");
            if ((isPlatforms && property->GetName() != "Name") || properties.HasProperty(name))
                continue;
            const TCvASRProperty described = properties.Add(name);
            described.SetType(Describe(property->GetPropertyType()));
            described.SetIsReadable(property->IsReadable());
            described.SetIsWritable(property->IsWritable());
            described.SetParent(property->GetParent());
        }
    }

    void Fill(const TCvASRArrayType& entry, const TCvTypeInfo& type) const {
        entry.SetElementType(Describe(*type.GetElementType()));
        entry.SetTotalElementCount(type.GetTotalElementCount());
        entry.SetDimensionType(0, &TypeOf<int>());
    }

    void Fill(const TCvASRRecordType& entry, const TCvTypeInfo& type) const {
        const TCvASRFields fields = entry.GetFields();
        for (const TRttiField* field : type.GetDataMembers()) {
            const TCvASRField described = fields.Add(field->GetName());
            described.SetFieldType(Describe(field->GetPropertyType()));
            described.SetOffset(field->GetOffset());
        }
    }

    void Fill(const TCvASRDynArrayType& entry, const TCvTypeInfo& type) const {
        const TCvTypeInfo& element = *type.GetElementType();
        entry.SetElementType(Describe(element));
        entry.SetElementSize(element.GetSize());
        entry.SetOleAutoVarType(OleAutoVarTypeOf(element));
        entry.SetDeclaringUnitName(type.GetUnitName());
    }

    /// Those of a user's own template are known by their C++ names alone, and need not be described types at all.
    void DescribeTemplateArguments(const TCvTypeInfo& type) const {
        if (const TCvTypeInfo* element = type.GetElementType()) {
            Describe(*element);
            return;
        }
        for (const std::string_view name : CvTokenize(Cut(Cut(type.GetName(), "<").After, ">").Before, ','))
            if (const TCvTypeInfo* argument = TCvTypes::FindTypeInfo(ReplaceAll(CvTrim(name), "::", ".")))
                Describe(*argument);
    }

    TCvASRTypes FTypes;
    std::string_view FModuleName;
};

}  // namespace

TCvSchemaDataType TCvASRSchemaName::GetSchemaType() const {
    const int ordinal = CvXMLToInt(FElement.GetAttribute("schemaType"));
    if (ordinal < sdtNone || ordinal > sdtBase64Binary)
        throw EInvalidCast(std::to_string(ordinal) + " is no schema type!");
    return static_cast<TCvSchemaDataType>(ordinal);
}

void TCvASRSchemaName::SetSchemaType(TCvSchemaDataType type) const {
    FElement.SetAttribute("schemaType", CvIntToXML(type));
}

std::int64_t TCvASREnumName::GetValue() const {
    return CvXMLToInt64(FElement.GetAttribute("value"));
}

void TCvASREnumType::SetNames(std::span<const TCvASREnumName> names) const {
    FElement.Child("names").Clear();
    for (const TCvASREnumName& name : names)
        AddName(name.GetName(), name.GetValue());
}

TCvASREnumName TCvASREnumType::AddName(std::string_view name, std::int64_t value) const {
    const TCvDOMElement names = FElement.Child("names");
    const std::string text = CvIntToXML(value);
    const TCvDOMElement found = names.FindChild("name", "value", text);
    return TCvASREnumName(found ? found : names.AddElement("name").SetText(name).SetAttribute("value", text));
}

void TCvASRArrayType::SetDimensionType(size_t index, const TCvTypeInfo* type) const {
    for (size_t count = DimensionCount(); count <= index; ++count) {
        FElement.Child("dimensions").AddElement("dimension").SetAttribute("index", std::to_string(count));
        Dimension(count).SetReference("type", nullptr);
    }
    Dimension(index).SetReference("type", type);
}

void TCvASRType::SetSchemaNames(std::span<const TCvASRSchemaName> names) const {
    FElement.Child("schemaNames").Clear();
    for (const TCvASRSchemaName& name : names)
        AddSchemaName(name.GetName(), name.GetSchemaType());
}

TCvASRSchemaName TCvASRType::AddSchemaName(std::string_view name, TCvSchemaDataType type) const {
    for (const TCvASRSchemaName& known : GetSchemaNames())
        if (known.GetName() == name)
            return known;
    TCvASRSchemaName added(FElement.Child("schemaNames").AddElement("schemaname").SetText(name));
    added.SetSchemaType(type);
    return added;
}

std::vector<std::string> TCvASRType::GetModules() const {
    std::vector<std::string> names;
    for (const TCvDOMElement& module : FElement.Child("modules").GetChildren())
        names.push_back(module.GetAttribute("name"));
    return names;
}

void TCvASRType::AddModule(std::string_view name) const {
    const TCvDOMElement modules = FElement.Child("modules");
    if (!modules.FindChild("module", "name", name))
        modules.AddElement("module").SetAttribute("name", name);
}

std::optional<TCvASRType> TCvASRTypes::FindType(std::string_view name) const {
    const TCvDOMElement found = FElement.FindChild("type", "name", name);
    return found ? std::optional(TCvASRType(found)) : std::nullopt;
}

const TCvTypeInfo& TCvASRTypes::GetTypeInfo(std::string_view moduleName, const TCvTypeInfo& type) const {
    return TTypeDescriber(*this, moduleName).Describe(type);
}

}  // namespace corvane
