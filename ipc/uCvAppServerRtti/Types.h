#pragma once

// The "types" half of the description document.

#include <optional>
#include <span>

#include "ipc/uCvAppServerRtti/Accessor.h"

namespace corvane {

class TCvASRSchemaName : public TCvASRAccessor {
public:
    using TCvASRAccessor::TCvASRAccessor;

    std::string GetName() const { return FElement.GetText(); }
    void SetName(std::string_view name) const { FElement.SetText(name); }
    TCvSchemaDataType GetSchemaType() const;
    void SetSchemaType(TCvSchemaDataType type) const;
};

class TCvASREnumName : public TCvASRAccessor {
public:
    using TCvASRAccessor::TCvASRAccessor;

    std::string GetName() const { return FElement.GetText(); }
    void SetName(std::string_view name) const { FElement.SetText(name); }
    std::int64_t GetValue() const;
    void SetValue(std::int64_t value) const { FElement.SetAttribute("value", std::to_string(value)); }
};

class TCvASREnumType : public TCvASRAccessor {
public:
    using TCvASRAccessor::TCvASRAccessor;

    TOrdType GetOrdType() const { return Typed<TOrdType>("ordType"); }
    void SetOrdType(TOrdType type) const { SetTyped("ordType", type); }
    std::int64_t GetMinValue() const { return Typed<std::int64_t>("minValue"); }
    void SetMinValue(std::int64_t value) const { SetTyped("minValue", value); }
    std::int64_t GetMaxValue() const { return Typed<std::int64_t>("maxValue"); }
    void SetMaxValue(std::int64_t value) const { SetTyped("maxValue", value); }
    const TCvTypeInfo& GetUnderlyingType() const { return Reference("underlyingType"); }
    void SetUnderlyingType(const TCvTypeInfo& type) const { SetReference("underlyingType", &type); }

    std::vector<TCvASREnumName> GetNames() const { return Wrap<TCvASREnumName>(FElement.Child("names").GetChildren()); }
    void SetNames(std::span<const TCvASREnumName> names) const;
    /// A value that has a name keeps it.
    TCvASREnumName AddName(std::string_view name, std::int64_t value) const;
};

class TCvASRSetType : public TCvASRAccessor {
public:
    using TCvASRAccessor::TCvASRAccessor;

    const TCvTypeInfo& GetElementType() const { return Reference("elementType"); }
    void SetElementType(const TCvTypeInfo& type) const { SetReference("elementType", &type); }
};

class TCvASRProperty : public TCvASRNamed {
public:
    using TCvASRNamed::TCvASRNamed;

    const TCvTypeInfo& GetType() const { return Reference("type"); }
    void SetType(const TCvTypeInfo& type) const { SetReference("type", &type); }
    bool GetIsReadable() const { return Typed<bool>("isReadable"); }
    void SetIsReadable(bool readable) const { SetTyped("isReadable", readable); }
    bool GetIsWritable() const { return Typed<bool>("isWritable"); }
    void SetIsWritable(bool writable) const { SetTyped("isWritable", writable); }
    /// The class that declares it.
    const TCvTypeInfo& GetParent() const { return Reference("parent"); }
    void SetParent(const TCvTypeInfo& type) const { SetReference("parent", &type); }
};

class TCvASRProperties : public TCvASRList<TCvASRProperty> {
public:
    using TCvASRList::TCvASRList;

    bool HasProperty(std::string_view name) const { return !!FElement.FindChild("property", "name", name); }
    /// Here and in the other lists, `Add` returns the item of that name when there is one.
    TCvASRProperty Add(std::string_view name) const { return FindOrAppend("property", name); }
    TCvASRProperty GetProperty(size_t index) const { return At(index); }
};

class TCvASRClassType : public TCvASRAccessor {
public:
    using TCvASRAccessor::TCvASRAccessor;

    /// Null for the root class.
    const TCvTypeInfo* GetBaseType() const { return OptionalReference("baseType"); }
    void SetBaseType(const TCvTypeInfo* type) const { SetReference("baseType", type); }
    std::string GetDeclaringUnitName() const { return Text("declaringUnitName"); }
    void SetDeclaringUnitName(std::string_view name) const { SetText("declaringUnitName", name); }
    const TCvTypeInfo& GetMetaClassType() const { return Reference("metaclassType"); }
    void SetMetaClassType(const TCvTypeInfo& type) const { SetReference("metaclassType", &type); }
    TCvASRProperties GetProperties() const { return TCvASRProperties(FElement.Child("properties")); }
};

class TCvASRField : public TCvASRNamed {
public:
    using TCvASRNamed::TCvASRNamed;

    const TCvTypeInfo& GetFieldType() const { return Reference("type"); }
    void SetFieldType(const TCvTypeInfo& type) const { SetReference("type", &type); }
    size_t GetOffset() const { return Typed<size_t>("offset"); }
    void SetOffset(size_t offset) const { SetTyped("offset", offset); }
};

class TCvASRFields : public TCvASRList<TCvASRField> {
public:
    using TCvASRList::TCvASRList;

    TCvASRField Add(std::string_view name) const { return FindOrAppend("field", name); }
    TCvASRField GetField(size_t index) const { return At(index); }
};

class TCvASRRecordType : public TCvASRAccessor {
public:
    using TCvASRAccessor::TCvASRAccessor;

    TCvASRFields GetFields() const { return TCvASRFields(FElement.Child("fields")); }
};

class TCvASRArrayType : public TCvASRSetType {
public:
    using TCvASRSetType::TCvASRSetType;

    size_t GetTotalElementCount() const { return Typed<size_t>("totalElementCount"); }
    void SetTotalElementCount(size_t count) const { SetTyped("totalElementCount", count); }
    size_t DimensionCount() const { return FElement.Child("dimensions").GetChildCount(); }
    /// The type of a dimension's index. Setting one adds the dimensions before it, without a type.
    const TCvTypeInfo& GetDimensionType(size_t index) const { return Dimension(index).Reference("type"); }
    void SetDimensionType(size_t index, const TCvTypeInfo* type) const;

private:
    TCvASRArrayType Dimension(size_t index) const {
        return TCvASRArrayType(FElement.Child("dimensions").GetChild(index));
    }
};

class TCvASRDynArrayType : public TCvASRSetType {
public:
    using TCvASRSetType::TCvASRSetType;

    size_t GetElementSize() const { return Typed<size_t>("elementSize"); }
    void SetElementSize(size_t size) const { SetTyped("elementSize", size); }
    std::uint16_t GetOleAutoVarType() const { return Typed<std::uint16_t>("oleAutoVarType"); }
    void SetOleAutoVarType(std::uint16_t varType) const { SetTyped("oleAutoVarType", varType); }
    std::string GetDeclaringUnitName() const { return Text("declaringUnitName"); }
    void SetDeclaringUnitName(std::string_view name) const { SetText("declaringUnitName", name); }
};

class TCvASRType : public TCvASRNamed {
public:
    using TCvASRNamed::TCvASRNamed;

    std::string GetUnitName() const { return Text("unit"); }
    void SetUnitName(std::string_view name) const { SetText("unit", name); }
    std::string GetQualifiedName() const { return Text("qualifiedName"); }
    void SetQualifiedName(std::string_view name) const { SetText("qualifiedName", name); }
    const TCvTypeInfo& GetTypeInfo() const { return Reference("qualifiedName"); }
    TTypeKind GetKind() const { return Typed<TTypeKind>("kind"); }
    void SetKind(TTypeKind kind) const { SetTyped("kind", kind); }

    std::vector<TCvASRSchemaName> GetSchemaNames() const {
        return Wrap<TCvASRSchemaName>(FElement.Child("schemaNames").GetChildren());
    }
    void SetSchemaNames(std::span<const TCvASRSchemaName> names) const;
    TCvASRSchemaName AddSchemaName(std::string_view name, TCvSchemaDataType type) const;

    /// The modules that use the type.
    std::vector<std::string> GetModules() const;
    void AddModule(std::string_view name) const;

    /// The same element, seen as that of one kind of type. The kind is not checked.
    TCvASREnumType GetEnumTypeInfo() const { return TCvASREnumType(FElement); }
    TCvASRSetType GetSetTypeInfo() const { return TCvASRSetType(FElement); }
    TCvASRClassType GetClassTypeInfo() const { return TCvASRClassType(FElement); }
    TCvASRRecordType GetRecordType() const { return TCvASRRecordType(FElement); }
    TCvASRArrayType GetArrayType() const { return TCvASRArrayType(FElement); }
    TCvASRDynArrayType GetDynArrayType() const { return TCvASRDynArrayType(FElement); }
};

class TCvASRTypes : public TCvASRList<TCvASRType> {
public:
    using TCvASRList::TCvASRList;

    /// By qualified name.
    std::optional<TCvASRType> FindType(std::string_view name) const;
    TCvASRType Add(std::string_view name) const { return FindOrAppend("type", name); }
    TCvASRType GetType(size_t index) const { return At(index); }

    /// Describes a type and all that it refers to, notes that the module uses it, and returns it. The types of XML
    /// Schema and the libraries' base classes get no description.
    const TCvTypeInfo& GetTypeInfo(std::string_view moduleName, const TCvTypeInfo& type) const;
};

}  // namespace corvane
