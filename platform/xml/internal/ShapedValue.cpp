#include "platform/common/Codings.h"
#include "platform/common/Objects.h"
#include "platform/rtl/Reflection.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"
#include "platform/xml/internal/Serializers.h"

namespace corvane::detail {
namespace {

thread_local int nestingDepth = 0;

}  // namespace

TShapedValue::TShapedValue(const TValue& value) : FValue(&value), FShape(Reduce()) {
    if (FShape != Null && nestingDepth >= cMaxNestingDepth)
        throw ECvSerializeError(
            Concat("A value of the type ", Type().GetName(), " refers to itself, or is nested too deeply!"));
    ++nestingDepth;
}

TShapedValue::~TShapedValue() {
    --nestingDepth;
}

const TCvTypeInfo& TShapedValue::Type() const {
    return FValue->IsObject() ? FValue->AsObject()->ClassInfo() : *FValue->GetTypeInfo();
}

TShapedValue::TShape TShapedValue::Reduce() {
    switch (FValue->GetDataKind()) {
        case dkNone: return Null;
        case dkVariant: return ReplaceBy(TValue::FromVariant(FValue->AsVariant()));
        case dkSet: return Set;
        case dkArray:
        case dkDynArray: return Array;
        case dkRecord:
            if (!Type().IsNullable())
                return Members;
            return FValue->GetArrayLength() == 0 ? Null : ReplaceBy(FValue->PeekArrayElement(0));
        case dkClass: return ReduceObject();
        case dkInterface: return ReduceInterface();
        default: return Simple;
    }
}

TShapedValue::TShape TShapedValue::ReduceObject() {
    TObject* const object = FValue->AsObject();
    const TCvTypeInfo& type = object ? object->ClassInfo() : *FValue->GetTypeInfo();
    if (const THelpers* helpers = FindHelpers(type)) {
        TValue replacement = helpers->Serializer->Serialize(object);
        CvAssert(!replacement.IsObject(), "A serializer helper must give a simple value!");
        return ReplaceBy(std::move(replacement));
    }
    if (!object)
        return Null;
    if (auto* stream = type.IsStream() ? dynamic_cast<TStream*>(object) : nullptr)
        return ReplaceBy(CvBase64Encode(stream->ReadAll()));
    FSerializable = dynamic_cast<ICvSerializable*>(object);
    return FSerializable ? SelfWriting : Members;
}

TShapedValue::TShape TShapedValue::ReduceInterface() {
    const std::shared_ptr<IInterface> held = FValue->AsInterface();
    if (!held)
        return Null;
    FSerializable = dynamic_cast<ICvSerializable*>(held.get());
    if (FSerializable)
        return SelfWriting;
    if (auto* object = dynamic_cast<ICvObject*>(held.get()))
        return ReplaceBy(std::shared_ptr<TObject>(held, &object->Implementor()));
    throw ECvSerializeError(Concat("The interface ", Type().GetName(), " is neither ICvSerializable nor ICvObject!"));
}

TShapedValue::TShape TShapedValue::ReplaceBy(TValue value) {
    if (FValue == &FReplacement)
        value.GetMutableData();  // it may be borrowed from what it replaces
    FReplacement = std::move(value);
    FValue = &FReplacement;
    return Reduce();
}

}  // namespace corvane::detail
