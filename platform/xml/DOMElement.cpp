#include <algorithm>

#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"
#include "platform/xml/DOM.h"
#include "platform/xml/Deserializer.h"
#include "platform/xml/internal/DOMTree.h"

namespace corvane {
namespace {

using detail::IsElement;
using detail::TDOMAccess;

pugi::xml_node NodeOf(const TCvDOMElement& element) {
    return TDOMAccess::NodeOf(element);
}

bool IsASCIIName(std::string_view name) {
    const auto canFollow = [](char c) {
        return IsLetter(c) || c == '_' || (c >= '0' && c <= ':') || c == '-' || c == '.';
    };
    return !name.empty() && (IsLetter(name.front()) || name.front() == '_') && std::ranges::all_of(name, canFollow);
}

bool IsName(std::string_view name) {
    if (IsASCIIName(name))
        return true;
    const auto canStart = [](char32_t c) {
        return c < 0x80 ? IsLetter(static_cast<char>(c)) || c == '_'
                        : c >= 0xC0 && c != 0xD7 && c != 0xF7 && c < 0xFFFE;
    };
    for (bool first = true; first || !name.empty(); first = false) {
        const char32_t c = name.empty() ? 0 : TakeUTF8(name).value_or(0);
        if (!canStart(c) && (first || !((c >= '0' && c <= ':') || c == '-' || c == '.')))
            return false;
    }
    return true;
}

pugi::xml_attribute FindAttribute(pugi::xml_node node, std::string_view name) {
    return node.find_attribute([&](pugi::xml_attribute attribute) { return attribute.name() == name; });
}

std::string DeclarationFor(std::string_view elementName) {
    const std::string_view prefix = CvPrefix(elementName);
    return prefix.empty() ? "xmlns" : Concat("xmlns:", prefix);
}

std::string_view NamespaceOf(pugi::xml_node node) {
    const std::string name = DeclarationFor(node.name());
    for (; node; node = node.parent())
        if (const pugi::xml_attribute declaration = node.attribute(name.c_str()))
            return declaration.value();
    return {};
}

pugi::xml_node ChildAt(pugi::xml_node node, size_t index) {
    return node.find_child([&](pugi::xml_node child) { return IsElement(child) && index-- == 0; });
}

/// Adds to a node what `write` puts into a draft, in place of the content or after it, unless `write` raises.
template <class Write>
void AddContent(detail::TDOMTree& tree, pugi::xml_node node, bool replace, Write write) {
    const pugi::xml_node draft = tree.Removed.append_child();
    const TScopeGuard discard([&] { tree.Removed.remove_child(draft); });
    write(draft);
    if (replace)
        tree.Clear(node);
    while (const pugi::xml_node child = draft.first_child())
        node.append_move(child);
}

auto Fragment(std::string_view xml) {
    return [xml](pugi::xml_node draft) {
        detail::TDOMBuilder builder(draft);
        CvParseXMLFragment(xml, builder);
    };
}

}  // namespace

void CvCheckXMLName(std::string_view name) {
    if (!IsName(name))
        throw ECvDomError(Quoted(name) + " is not a valid XML name!");
}

std::string_view TCvDOMElement::GetName() const {
    return NodeOf(*this).name();
}

std::string TCvDOMElement::GetNamespaceURI() const {
    return std::string(NamespaceOf(NodeOf(*this)));
}

TCvDOMElement TCvDOMElement::GetParent() const {
    const pugi::xml_node node = NodeOf(*this);
    return TDOMAccess::Wrap(FTree, FTree->ParentOf(node));
}

bool TCvDOMElement::HasAttribute(std::string_view name) const {
    return !FindAttribute(NodeOf(*this), name).empty();
}

std::string TCvDOMElement::GetAttribute(std::string_view name) const {
    return FindAttribute(NodeOf(*this), name).value();
}

TCvDOMElement TCvDOMElement::SetAttribute(std::string_view name, std::string_view value) const {
    CvCheckXMLName(name);
    pugi::xml_node node = NodeOf(*this);
    const pugi::xml_attribute existing = FindAttribute(node, name);
    detail::SetAttribute(existing ? existing : node.append_attribute(std::string(name).c_str()), value);
    return *this;
}

void TCvDOMElement::RemoveAttribute(std::string_view name) const {
    pugi::xml_node node = NodeOf(*this);
    node.remove_attribute(FindAttribute(node, name));
}

std::string TCvDOMElement::GetText() const {
    return detail::TextOf(NodeOf(*this));
}

TCvDOMElement TCvDOMElement::SetText(std::string_view text) const {
    Clear();
    detail::TDOMBuilder(NodeOf(*this)).Characters(text);
    return *this;
}

TValue TCvDOMElement::GetValue(const TCvTypeInfo& type) const {
    try {
        if (type.GetIsSimpleType() && type.GetDataKind() != dkSet)
            return TValue::FromString(type, GetText());
        return CvDeserialize(sfXML, GetXML(), type);
    } catch (const EConvertError& error) {
        throw EInvalidCast(error.GetMessage());
    }
}

void TCvDOMElement::SetValue(const TValue& value) const {
    const pugi::xml_node node = NodeOf(*this);
    AddContent(*FTree, node, true, [&](pugi::xml_node draft) {
        CvSerialize(value, TDOMAccess::Wrap(FTree, draft), {.ExcludeRoot = true});
    });
}

std::string TCvDOMElement::GetInnerXML() const {
    std::string xml;
    detail::WriteContent(NodeOf(*this), xml);
    return xml;
}

std::string TCvDOMElement::GetXML() const {
    std::string xml;
    detail::WriteNode(NodeOf(*this), xml);
    return xml;
}

void TCvDOMElement::SetInnerXML(std::string_view xml) const {
    const pugi::xml_node node = NodeOf(*this);
    AddContent(*FTree, node, true, Fragment(xml));
}

void TCvDOMElement::AppendXML(std::string_view xml) const {
    const pugi::xml_node node = NodeOf(*this);
    AddContent(*FTree, node, false, Fragment(xml));
}

TCvDOMElement TCvDOMElement::AddElement(std::string_view name, std::string_view namespaceURI) const {
    CvCheckXMLName(name);
    const pugi::xml_node node = NodeOf(*this).append_child();
    detail::SetName(node, name);
    TCvDOMElement element = TDOMAccess::Wrap(FTree, node);
    if (!namespaceURI.empty() && NamespaceOf(node) != namespaceURI)
        element.SetAttribute(DeclarationFor(name), namespaceURI);
    return element;
}

TCvDOMElement TCvDOMElement::InsertElement(size_t index, std::string_view name) const {
    pugi::xml_node node = NodeOf(*this);
    const pugi::xml_node next = ChildAt(node, index);
    TCvDOMElement element = AddElement(name);
    if (next)
        node.insert_move_before(NodeOf(element), next);
    return element;
}

void TCvDOMElement::Clear() const {
    const pugi::xml_node node = NodeOf(*this);
    FTree->Clear(node);
}

std::vector<TCvDOMElement> TCvDOMElement::GetChildren() const {
    std::vector<TCvDOMElement> children;
    for (const pugi::xml_node child : NodeOf(*this))
        if (IsElement(child))
            children.push_back(TDOMAccess::Wrap(FTree, child));
    return children;
}

size_t TCvDOMElement::GetChildCount() const {
    const pugi::xml_node node = NodeOf(*this);
    return static_cast<size_t>(std::count_if(node.begin(), node.end(), IsElement));
}

TCvDOMElement TCvDOMElement::GetChild(size_t index) const {
    if (const pugi::xml_node child = ChildAt(NodeOf(*this), index))
        return TDOMAccess::Wrap(FTree, child);
    throw ECvDomNotFound(Concat("The element ", Quoted(GetName()), " has no child at ", std::to_string(index), "!"));
}

TCvDOMElement TCvDOMElement::Child(std::string_view name) const {
    const TCvDOMElement child = FindChild(name);
    return child ? child : AddElement(name);
}

TCvDOMElement TCvDOMElement::FindChild(std::string_view name) const {
    return TDOMAccess::Wrap(FTree, NodeOf(*this).find_child(
                                       [&](pugi::xml_node child) { return IsElement(child) && child.name() == name; }));
}

TCvDOMElement TCvDOMElement::FindChild(std::string_view name, std::string_view attribute,
                                       std::string_view value) const {
    return TDOMAccess::Wrap(FTree, NodeOf(*this).find_child([&](pugi::xml_node child) {
        const pugi::xml_attribute found =
            child.name() == name ? FindAttribute(child, attribute) : pugi::xml_attribute();
        return found && found.value() == value;
    }));
}

TCvDOMElement TCvDOMElement::FindChildNS(std::string_view namespaceURI, std::string_view localName) const {
    return TDOMAccess::Wrap(FTree, NodeOf(*this).find_child([&](pugi::xml_node child) {
        return IsElement(child) && CvLocalName(child.name()) == localName && NamespaceOf(child) == namespaceURI;
    }));
}

}  // namespace corvane
