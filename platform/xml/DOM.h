#pragma once

// XML documents in memory. A document and its elements are used by one thread at a time, or only read.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Set.h"
#include "platform/xml/XMLParser.h"

namespace corvane {

class TCvTypeInfo;
class TStream;
class TValue;

namespace detail {
struct TDOMTree;
struct TDOMAccess;
}  // namespace detail

class ECvDomError : public Exception {
public:
    using Exception::Exception;
};

class ECvDomNotFound : public ECvDomError {
public:
    using ECvDomError::ECvDomError;
};

/// Raises ECvDomError unless the text is an XML name, as an element or an attribute must have.
void CvCheckXMLName(std::string_view name);

/// `dsoRequired` raises ECvDomNotFound when nothing matches. The other two apply to names, never to values.
enum TCvDOMSelectOption : std::uint8_t { dsoRequired = 0, dsoIgnoreCase = 3, dsoIgnorePrefix = 4 };
using TCvDOMSelectOptions = TCvSet<TCvDOMSelectOption>;
inline constexpr TCvDOMSelectOptions cLooseNames{dsoIgnoreCase, dsoIgnorePrefix};

/// Refers to an element, or to none, as a shared pointer does: copies mean the same element, and keep it alive even
/// when it has been removed or its document has gone. Using a null one raises ECvDomError, as does an invalid name.
/// Texts go in and come out unescaped.
class TCvDOMElement {
public:
    TCvDOMElement() = default;

    explicit operator bool() const { return FNode != nullptr; }
    friend bool operator==(const TCvDOMElement&, const TCvDOMElement&) = default;

    /// With its prefix.
    std::string_view GetName() const;
    std::string_view GetLocalName() const { return CvLocalName(GetName()); }
    /// Empty when it has none.
    std::string GetNamespaceURI() const;
    /// Null for the document element.
    TCvDOMElement GetParent() const;

    bool HasAttribute(std::string_view name) const;
    /// Empty when there is none.
    std::string GetAttribute(std::string_view name) const;
    /// Returns this element, so that calls can be chained.
    TCvDOMElement SetAttribute(std::string_view name, std::string_view value) const;
    void RemoveAttribute(std::string_view name) const;

    /// All of the text in and below the element, CDATA sections included.
    std::string GetText() const;
    /// Replaces the content. Returns this element.
    TCvDOMElement SetText(std::string_view text) const;
    /// The content as a value of that type. Raises EInvalidCast when it is none.
    TValue GetValue(const TCvTypeInfo& type) const;
    /// Replaces the content by the value, as the XML serializer writes it.
    void SetValue(const TValue& value) const;

    std::string GetInnerXML() const;
    /// The element itself with its content.
    std::string GetXML() const;
    /// These raise ECvXMLParseError, and then leave the element as it was.
    void SetInnerXML(std::string_view xml) const;
    void AppendXML(std::string_view xml) const;

    /// Appends a child and returns it. A namespace is declared on it unless its prefix means that one already.
    TCvDOMElement AddElement(std::string_view name, std::string_view namespaceURI = {}) const;
    /// Inserts a child before the child element at that position, or else appends it.
    TCvDOMElement InsertElement(size_t index, std::string_view name) const;
    /// Removes the content; the attributes stay.
    void Clear() const;

    /// The child elements.
    std::vector<TCvDOMElement> GetChildren() const;
    size_t GetChildCount() const;
    /// Raises ECvDomNotFound.
    TCvDOMElement GetChild(size_t index) const;
    /// The first child of that name, which is appended when there is none.
    TCvDOMElement Child(std::string_view name) const;
    /// The first child of that name; null when there is none.
    TCvDOMElement FindChild(std::string_view name) const;
    /// The same among those whose attribute has that value.
    TCvDOMElement FindChild(std::string_view name, std::string_view attribute, std::string_view value) const;
    /// The same by namespace, whatever the prefix.
    TCvDOMElement FindChildNS(std::string_view namespaceURI, std::string_view localName) const;

    /// The first element on a path; null when there is none. Raises ECvDomError for a malformed path.
    ///
    /// A path is a small part of XPath: steps `name`, `*`, `.` and `..`, joined by `/`, or by `//` for any depth. One
    /// that begins with a slash starts at the document. A step may have predicates: `[@name='x']`, `[@code=404]`,
    /// `[@name]`, `[.='text']`, `[flags/pfOut='true']`, `[child]`.
    TCvDOMElement SelectSingleElement(std::string_view path, TCvDOMSelectOptions options = {}) const;
    std::vector<TCvDOMElement> SelectElements(std::string_view path, TCvDOMSelectOptions options = {}) const;

private:
    friend detail::TDOMAccess;

    std::shared_ptr<detail::TDOMTree> FTree;
    void* FNode = nullptr;
};

enum TCvDOMLayout : std::uint8_t { dlCompact, dlIndented };

/// Of what is loaded it keeps the elements, attributes and texts. It is always saved in UTF-8.
class TCvDOMDocument : public TObject {
public:
    TCvDOMDocument();
    /// Raises ECvXMLParseError.
    explicit TCvDOMDocument(std::string_view xml);
    TCvDOMDocument(const TCvDOMDocument&) = delete;
    TCvDOMDocument& operator=(const TCvDOMDocument&) = delete;

    /// These replace the content, or raise ECvXMLParseError and leave it as it was. A stream is read from its start.
    void LoadFromText(std::string_view xml);
    void LoadFromStream(TStream& stream);

    /// Null while there is none.
    TCvDOMElement GetDocumentElement() const;
    /// Replaces the document element by an empty one.
    TCvDOMElement CreateRoot(std::string_view name, std::string_view namespaceURI = {});

    /// Adds or replaces one in front of the document element. The target "xml" is the declaration, which loading
    /// keeps, too.
    void SetProcessingInstruction(std::string_view target, std::string_view data);
    void RemoveProcessingInstruction(std::string_view target);
    /// Declares version 1.0 and UTF-8.
    void AddDeclaration() { SetProcessingInstruction("xml", R"(version="1.0" encoding="utf-8")"); }

    std::string GetXML(TCvDOMLayout layout = dlCompact) const;
    void SaveToStream(TStream& stream, TCvDOMLayout layout = dlCompact) const;
    void SaveToFile(const std::string& fileName, TCvDOMLayout layout = dlIndented) const;

protected:
    /// Called after each load but the constructor's.
    virtual void DocumentLoaded() {}

private:
    struct TInstruction {
        std::string Target;
        std::string Data;
    };

    void Load(std::string_view xml);

    std::shared_ptr<detail::TDOMTree> FTree;
    std::vector<TInstruction> FInstructions;
};

}  // namespace corvane
