#pragma once

#include <pugixml.hpp>

#include "platform/xml/DOM.h"

namespace corvane::detail {

struct TDOMTree {
    pugi::xml_document Storage;
    /// The parent of the document element.
    pugi::xml_node Content = Storage.append_child();
    /// Where removed elements go, since handles may still refer to them.
    pugi::xml_node Removed = Storage.append_child();

    /// Empties a node.
    void Clear(pugi::xml_node node);
    /// Null for an element at the top of the content, or of what was removed.
    pugi::xml_node ParentOf(pugi::xml_node element) const;
};

struct TDOMAccess {
    /// Raises ECvDomError for a null handle.
    static pugi::xml_node NodeOf(const TCvDOMElement& element);
    /// A null handle for a null node.
    static TCvDOMElement Wrap(const std::shared_ptr<TDOMTree>& tree, pugi::xml_node node);
};

inline bool IsElement(pugi::xml_node node) {
    return node.type() == pugi::node_element;
}

/// All of the text in and below a node.
std::string TextOf(pugi::xml_node node);

/// Appends what it receives to a node.
class TDOMBuilder final : public TCvXMLHandler {
public:
    explicit TDOMBuilder(pugi::xml_node parent) : FCurrent(parent) {}

    void StartElement(std::string_view name, std::span<const TCvXMLAttribute> attributes) override;
    void Characters(std::string_view text) override;
    void EndElement(std::string_view) override { FCurrent = FCurrent.parent(); }

private:
    pugi::xml_node FCurrent;
};

/// Both raise std::bad_alloc where pugixml would carry on without the data.
void SetName(pugi::xml_node element, std::string_view name);
void SetAttribute(pugi::xml_attribute attribute, std::string_view value);

/// Appends a node, or only what is in it, as XML.
void WriteNode(pugi::xml_node node, std::string& xml, TCvDOMLayout layout = dlCompact);
void WriteContent(pugi::xml_node node, std::string& xml);

}  // namespace corvane::detail
