#include "platform/xml/internal/DOMTree.h"

#include <algorithm>

#include "platform/rtl/Text.h"
#include "platform/xml/XMLWriter.h"

namespace corvane::detail {
namespace {

void CheckStored(bool stored) {
    if (!stored)
        throw std::bad_alloc();
}

template <class Place>
void Store(Place place, std::string_view text) {
    if (text.find('\0') != std::string_view::npos)  // it would end the text
        Store(place, ReplaceAll(text, std::string_view("\0", 1), "\uFFFD"));
    else
        CheckStored(place.set_value(text.empty() ? "" : text.data(), text.size()));
}

void AppendText(pugi::xml_node node, std::string& text) {
    text += node.value();
    for (const pugi::xml_node child : node)
        AppendText(child, text);
}

class TNodeWriter {
public:
    explicit TNodeWriter(std::string& xml) : FWriter(xml) {}

    void Write(pugi::xml_node node, bool indented, size_t level) {
        if (!IsElement(node))
            return FWriter.Characters(node.value());

        FAttributes.clear();
        for (const pugi::xml_attribute attribute : node.attributes())
            FAttributes.push_back({attribute.name(), attribute.value()});
        FWriter.StartElement(node.name(), FAttributes);

        // White space beside text would change the text.
        indented = indented && node.first_child() && std::all_of(node.begin(), node.end(), IsElement);
        for (const pugi::xml_node child : node) {
            if (indented)
                BreakLine(level + 1);
            Write(child, indented, level + 1);
        }
        if (indented)
            BreakLine(level);
        FWriter.EndElement(node.name());
    }

private:
    void BreakLine(size_t level) { FWriter.Characters('\n' + std::string(2 * level, ' ')); }

    TCvXMLWriter FWriter;
    std::vector<TCvXMLAttribute> FAttributes;
};

}  // namespace

void TDOMTree::Clear(pugi::xml_node node) {
    while (const pugi::xml_node child = node.first_child()) {
        if (IsElement(child))
            Removed.append_move(child);
        else
            node.remove_child(child);
    }
}

pugi::xml_node TDOMTree::ParentOf(pugi::xml_node element) const {
    const pugi::xml_node parent = element.parent();
    return parent == Content || parent == Removed ? pugi::xml_node() : parent;
}

pugi::xml_node TDOMAccess::NodeOf(const TCvDOMElement& element) {
    if (!element)
        throw ECvDomError("The XML element does not exist!");
    return pugi::xml_node(static_cast<pugi::xml_node_struct*>(element.FNode));
}

TCvDOMElement TDOMAccess::Wrap(const std::shared_ptr<TDOMTree>& tree, pugi::xml_node node) {
    TCvDOMElement element;
    if (node) {
        element.FTree = tree;
        element.FNode = node.internal_object();
    }
    return element;
}

std::string TextOf(pugi::xml_node node) {
    std::string text;
    AppendText(node, text);
    return text;
}

void TDOMBuilder::StartElement(std::string_view name, std::span<const TCvXMLAttribute> attributes) {
    FCurrent = FCurrent.append_child();
    SetName(FCurrent, name);
    for (const TCvXMLAttribute& attribute : attributes)
        SetAttribute(FCurrent.append_attribute(std::string(attribute.Name).c_str()), attribute.Value);
}

void TDOMBuilder::Characters(std::string_view text) {
    if (!text.empty())
        Store(FCurrent.append_child(pugi::node_pcdata), text);
}

void SetName(pugi::xml_node element, std::string_view name) {
    CheckStored(element.set_name(std::string(name).c_str()));
}

void SetAttribute(pugi::xml_attribute attribute, std::string_view value) {
    Store(attribute, value);
}

void WriteNode(pugi::xml_node node, std::string& xml, TCvDOMLayout layout) {
    TNodeWriter(xml).Write(node, layout == dlIndented, 0);
}

void WriteContent(pugi::xml_node node, std::string& xml) {
    for (const pugi::xml_node child : node)
        WriteNode(child, xml);
}

}  // namespace corvane::detail
