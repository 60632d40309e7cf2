#pragma once

// Presents JSON, form fields and XML alike, as members within members. For those who write a deserializer of their
// own; to read a value, Deserializer.h is enough.

#include <optional>

#include "platform/xml/Deserializer.h"

namespace corvane {

class TCvStringStream;

/// What the document says that a member is. XML and forms mostly do not say, which is `mfText`.
enum TCvMemberForm : std::uint8_t { mfNull, mfBoolean, mfNumber, mfString, mfArray, mfObject, mfText };

/// An element, a field, a member or an item that is about to be read.
class TCvMemberInfo {
public:
    /// Without a prefix. Empty for a JSON root and for an item of a JSON array.
    std::string_view Name;
    TCvMemberForm Form = mfText;

    /// The type that the member claims to have, through "className" or a "type" attribute of XML Schema; may be empty.
    virtual std::string_view ReadClassName() const = 0;
    virtual std::string_view GetNamespaceURI() const { return {}; }

protected:
    ~TCvMemberInfo() = default;
};

enum TCvCanDeserialize : std::uint8_t {
    /// Report the members in it, or its value when it can have none.
    cdMembers,
    /// Report its value; that of a JSON array or object is its JSON text.
    cdValue,
    /// Report nothing more of it, not even its end.
    cdSkip,
    /// As `cdValue`, but any JSON comes exactly as it was written.
    cdSource,
};

/// Receives a document, beginning with its root. In XML, child elements are reported whatever the answer but `cdSkip`.
class TCvDeserializer {
public:
    virtual ~TCvDeserializer() = default;

    virtual TCvCanDeserialize CanDeserialize(const TCvMemberInfo& member) = 0;
    virtual void DeserializeValue(std::string_view text) = 0;
    virtual void DeserializeEndType() = 0;
};

/// These raise ECvJSONParseError or ECvXMLParseError. A form is an object, whose fields may hold JSON.
void CvReadJSON(std::string_view json, TCvDeserializer& deserializer);
void CvReadForm(std::string_view form, TCvDeserializer& deserializer);
void CvReadXML(std::string_view xml, TCvDeserializer& deserializer);
void CvReadXML(const TCvStringStream& xml, TCvDeserializer& deserializer);

/// How to ask for a member that is to become a value of a simple type.
TCvCanDeserialize CvSimpleValueRequest(const TCvTypeInfo& type);
/// The simple or nullable value of a member; nothing for an empty text that stands for no value. Raises EConvertError.
std::optional<TValue> CvJSONToVal(std::string_view text, TCvMemberForm form, const TCvTypeInfo& type);

/// The type that a document may ask for by name where `declared` is expected: a descendant of a class, or any type
/// for a TValue. Null for all else, and for components, streams and classes that cannot be created.
const TCvTypeInfo* CvFindHintedType(std::string_view className, const TCvTypeInfo& declared);

/// Builds one value from a member and all that is in it.
class TCvChildDeserializer final : public TCvDeserializer {
public:
    explicit TCvChildDeserializer(TCvObjectList* createdObjects);
    ~TCvChildDeserializer() override;

    /// Begins with the member. A record or an object in `current` is filled; where there is none, a new one is.
    TCvCanDeserialize Start(const TCvMemberInfo& member, const TCvTypeInfo& type, TValue current);
    /// From a `Start` that did not answer `cdSkip` until the end of that member.
    bool IsActive() const;
    /// After that end.
    TValue TakeValue() { return std::move(FValue); }

    TCvCanDeserialize CanDeserialize(const TCvMemberInfo& member) override;
    void DeserializeValue(std::string_view text) override;
    void DeserializeEndType() override;

private:
    struct TFrame;

    TCvCanDeserialize Open(const TCvMemberInfo& member, TFrame frame);
    TCvCanDeserialize OpenObject(const TCvMemberInfo& member, TFrame& frame) const;
    TCvCanDeserialize OpenDataMember(const TCvMemberInfo& member, TFrame& owner);
    void StoreItem(TFrame& list, TValue item) const;
    void StoreDataMember(TFrame& owner, TFrame& member) const;

    TCvObjectList* FCreatedObjects;
    std::vector<TFrame> FFrames;
    TValue FValue;
};

}  // namespace corvane
