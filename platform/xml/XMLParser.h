#pragma once

#include <span>
#include <string_view>

#include "platform/rtl/Exception.h"

namespace corvane {

class TCvStringStream;

/// The message says what is wrong, and in which line and column.
class ECvXMLParseError : public Exception {
public:
    using Exception::Exception;
};

/// A name without its prefix, and the prefix without its colon.
constexpr std::string_view CvLocalName(std::string_view qualifiedName) {
    return qualifiedName.substr(qualifiedName.find(':') + 1);
}
constexpr std::string_view CvPrefix(std::string_view qualifiedName) {
    const size_t colon = qualifiedName.find(':');
    return qualifiedName.substr(0, colon == std::string_view::npos ? 0 : colon);
}

struct TCvXMLAttribute {
    std::string_view Name;
    std::string_view Value;
};

/// Receives a document piece by piece. Names are qualified, namespace declarations come as attributes, texts are not
/// escaped, and all of them are valid only during the call.
class TCvXMLHandler {
public:
    virtual ~TCvXMLHandler() = default;

    virtual void StartElement(std::string_view name, std::span<const TCvXMLAttribute> attributes) = 0;
    /// All of the text between two tags at once. White space between elements is not reported.
    virtual void Characters(std::string_view text) = 0;
    virtual void EndElement(std::string_view name) = 0;
};

/// Raises ECvXMLParseError for malformed XML, a DOCTYPE and nesting beyond `cMaxNestingDepth`; what the handler
/// raises passes through. The document says how it is encoded.
void CvParseXML(std::string_view document, TCvXMLHandler& handler);
/// The same for a whole stream, whose code page, unless it is UTF-8, overrules the document.
void CvParseXML(const TCvStringStream& document, TCvXMLHandler& handler);
/// The same for the content of an element: any number of elements and texts, in UTF-8. An XML declaration in front
/// is ignored.
void CvParseXMLFragment(std::string_view content, TCvXMLHandler& handler);

}  // namespace corvane
