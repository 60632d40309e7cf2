#pragma once

// Writes described values as JSON, XML or form fields.
//
//                JSON                                   XML
//   record, class  {"className":"TOrder","id":1}          <Id>1</Id>, in the order of GetDataMembers
//   array          [1,2]                                  <int>1</int><int>2</int>
//   enumeration    "Open"                                 Open
//   set            ["Open","Shipped"]                     <TStatus>Open</TStatus><TStatus>Shipped</TStatus>
//   stream         Base64                                 Base64
//   null           null                                   no element; xsi:nil for an item of an array
//
// Form fields are the members of a record or an object, with JSON for those that are not simple.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/rtl/Value.h"
#include "platform/xml/Formats.h"

namespace corvane {

class TCvDOMElement;
class TCvXMLHandler;

/// A value cannot be written or read: it refers to itself, nests too deeply, or is of a kind that does not travel.
class ECvSerializeError : public Exception {
public:
    using Exception::Exception;
};

/// Gives a property or a field another name in documents.
class SerializerHint : public TCustomAttribute {
public:
    explicit SerializerHint(std::string name) : FName(std::move(name)) {}

    const std::string& GetName() const { return FName; }

private:
    std::string FName;
};

/// Null when the member has none.
const SerializerHint* GetSerializerHint(const TRttiMember& member);
/// What a member is called in XML: as its hint says, or else as it is declared.
const std::string& CvXMLMemberName(const TRttiMember& member);
/// The same for JSON, where a declared name is written in camel case.
std::string CvJSONMemberName(const TRttiMember& member);

struct TCvSerializeOptions {
    /// Leaves out the root element, or the outer braces or brackets. A simple value never has a root.
    bool ExcludeRoot = false;
    /// Leaves the namespace declarations off the root element.
    bool ExcludeNamespaces = false;
    /// The default namespace of the root element.
    std::string_view TargetNamespace;
    /// In XML, writes only those members of an object that its declared class has, as a schema demands.
    bool DeclaredMembersOnly = false;
};

/// An object that writes itself.
class ICvSerializable : public virtual IInterface {
public:
    /// Well-formed text in UTF-8.
    virtual std::string Serialize(TCvSerializeFormat format, const TCvSerializeOptions& options) = 0;
};

constexpr bool CvHasSerializer(TCvSerializeFormat format) {
    return format < sfOther;
}

/// The value in UTF-8. An XML root element is named by the type's schema name. Raises ECvSerializeError.
std::string CvSerialize(TCvSerializeFormat format, const TValue& value, const TCvSerializeOptions& options = {});
/// The same, appended to a text.
void CvSerialize(TCvSerializeFormat format, const TValue& value, std::string& output,
                 const TCvSerializeOptions& options = {});
/// The same as XML, appended to the content of an element.
void CvSerialize(const TValue& value, const TCvDOMElement& parent, const TCvSerializeOptions& options = {});
/// The same as XML, handed piece by piece to a handler; what it raises passes through.
void CvSerialize(const TValue& value, TCvXMLHandler& output, const TCvSerializeOptions& options = {});

/// The arguments of an event, by the names of its type's parameters: in XML the children of an element named after
/// the event, and in every other format the members of a JSON object.
std::string CvSerializeEvent(TCvSerializeFormat format, const TCvTypeInfo& eventType, std::span<const TValue> arguments,
                             std::string_view eventName);

/// With these two the objects of a class travel as a simple value. Both are called from any thread.
class TCvSerializerHelper {
public:
    virtual ~TCvSerializerHelper() = default;
    /// The value that stands for the object, which may be null.
    virtual TValue Serialize(const TObject* object) const = 0;
};

class TCvDeserializerHelper {
public:
    virtual ~TCvDeserializerHelper() = default;
    /// Fills the object from its text. Members that the document gives it are skipped.
    virtual void DeserializeValue(TObject& object, std::string_view text) const = 0;
};

/// For the class and its descendants, for good. Thread-safe.
void CvRegisterSerializerHelper(const TCvTypeInfo& type, std::unique_ptr<TCvSerializerHelper> serializer,
                                std::unique_ptr<TCvDeserializerHelper> deserializer);

}  // namespace corvane
