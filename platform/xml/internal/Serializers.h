#pragma once

// What the serializers and the deserializer share.

#include "platform/xml/Serializer.h"
#include "platform/xml/XMLParser.h"

namespace corvane::detail {

struct THelpers {
    const TCvTypeInfo* Type;
    std::unique_ptr<TCvSerializerHelper> Serializer;
    std::unique_ptr<TCvDeserializerHelper> Deserializer;
};
/// The latest that were registered for the class or an ancestor; null when there are none. Takes no lock.
const THelpers* FindHelpers(const TCvTypeInfo& type);

/// A value reduced to one of the few shapes that the formats know: nullable values, variants, interfaces, streams and
/// objects with a helper have been replaced by what stands for them. Each one that exists counts as a level of the
/// thread's nesting, which is how a cycle ends in ECvSerializeError.
class TShapedValue {
public:
    enum TShape : std::uint8_t { Null, Simple, Set, Array, Members, SelfWriting };

    /// The value must outlive this object.
    explicit TShapedValue(const TValue& value);
    TShapedValue(const TShapedValue&) = delete;
    TShapedValue& operator=(const TShapedValue&) = delete;
    ~TShapedValue();

    TShape Shape() const { return FShape; }
    const TValue& Value() const { return *FValue; }
    /// Unless null. For an object, its actual class.
    const TCvTypeInfo& Type() const;
    ICvSerializable& Serializable() const { return *FSerializable; }

    /// Calls `visit(item)` for each element of an array or a set.
    template <class Visit>
    void ForEachItem(Visit visit) const {
        if (FShape == Array) {
            for (size_t i = 0, count = FValue->GetArrayLength(); i < count; ++i)
                visit(FValue->PeekArrayElement(i));
            return;
        }
        const TCvTypeInfo& element = *Type().GetElementType();
        for (int bit = 0; bit < 64; ++bit)
            if ((FValue->AsOrdinal() >> bit & 1) != 0)
                visit(TValue::FromOrdinal(element, bit));
    }

private:
    TShape Reduce();
    TShape ReduceObject();
    TShape ReduceInterface();
    TShape ReplaceBy(TValue value);

    const TValue* FValue;
    TValue FReplacement;
    ICvSerializable* FSerializable = nullptr;
    TShape FShape;
};

class TCvJSONSerializer {
public:
    explicit TCvJSONSerializer(std::string& json) : FJSON(json) {}

    void Serialize(const TValue& value, bool excludeRoot = false);
    /// Writes the name of a member, after a comma unless it is the first.
    void StartMember(std::string_view name, bool isFirst);

private:
    void WriteSimple(const TValue& value);
    void WriteContent(const TShapedValue& value);

    std::string& FJSON;
};

class TCvXMLSerializer {
public:
    TCvXMLSerializer(TCvXMLHandler& output, const TCvSerializeOptions& options) : FOutput(output), FOptions(options) {}

    void Serialize(const TValue& value);
    /// An element for a value of that declared type; none for null, where the type allows that.
    void WriteMember(std::string_view name, const TCvTypeInfo& declared, const TValue& value);

private:
    void WriteElement(std::string_view name, const TCvTypeInfo& declared, const TShapedValue& value, bool isRoot);
    void WriteContent(const TCvTypeInfo& declared, const TShapedValue& value);
    void WriteInterface(const TShapedValue& value);
    const TCvTypeInfo& WrittenType(const TCvTypeInfo& declared, const TShapedValue& value) const;

    TCvXMLHandler& FOutput;
    const TCvSerializeOptions& FOptions;
};

}  // namespace corvane::detail
