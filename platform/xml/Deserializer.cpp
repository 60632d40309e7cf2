#include "platform/xml/Deserializer.h"

#include "platform/rtl/Reflection.h"
#include "platform/rtl/Text.h"
#include "platform/xml/MemberReader.h"

namespace corvane {
namespace {

/// Reads the root of a document into a value.
class TRootDeserializer final : public TCvDeserializer {
public:
    TRootDeserializer(const TCvTypeInfo& type, TValue current, TCvObjectList* createdObjects)
        : FType(type), FCurrent(std::move(current)), FChild(createdObjects) {}

    TValue Read(TCvSerializeFormat format, std::string_view text) {
        switch (format) {
            case sfJSON: CvReadJSON(text, *this); break;
            case sfXML: ReadXML(text); break;
            case sfFormURLEncoded: CvReadForm(text, *this); break;
            default: throw ECvSerializeError("There is no deserializer for this format!");
        }
        return FChild.TakeValue().Cast(FType);
    }

    TCvCanDeserialize CanDeserialize(const TCvMemberInfo& member) override {
        return FChild.IsActive() ? FChild.CanDeserialize(member) : FChild.Start(member, FType, std::move(FCurrent));
    }
    void DeserializeValue(std::string_view text) override { FChild.DeserializeValue(text); }
    void DeserializeEndType() override { FChild.DeserializeEndType(); }

private:
    void ReadXML(std::string_view xml) {
        const bool mayBeBare = FType.GetSchemaDataType() != sdtNone || FType.GetIsSimpleType();
        if (mayBeBare && !CvTrim(xml).starts_with('<'))
            CvReadXML(Concat("<value>", xml, "</value>"), *this);
        else
            CvReadXML(xml, *this);
    }

    const TCvTypeInfo& FType;
    TValue FCurrent;
    TCvChildDeserializer FChild;
};

}  // namespace

TValue CvDeserialize(TCvSerializeFormat format, std::string_view text, const TCvTypeInfo& type,
                     TCvObjectList* createdObjects) {
    return TRootDeserializer(type, {}, createdObjects).Read(format, text);
}

void CvDeserializeInto(TCvSerializeFormat format, std::string_view text, const TValue& object,
                       TCvObjectList* createdObjects) {
    CvAssert(object.AsObject(), "There is no object to read into!");
    TRootDeserializer(object.AsObject()->ClassInfo(), object, createdObjects).Read(format, text);
}

}  // namespace corvane
