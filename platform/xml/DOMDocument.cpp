#include <algorithm>

#include "platform/rtl/Files.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Text.h"
#include "platform/xml/DOM.h"
#include "platform/xml/internal/DOMTree.h"

namespace corvane {

using detail::TDOMAccess;

TCvDOMDocument::TCvDOMDocument() : FTree(std::make_shared<detail::TDOMTree>()) {}

TCvDOMDocument::TCvDOMDocument(std::string_view xml) {
    Load(xml);
}

void TCvDOMDocument::Load(std::string_view xml) {
    auto tree = std::make_shared<detail::TDOMTree>();
    detail::TDOMBuilder builder(tree->Content);
    CvParseXML(xml, builder);
    FTree = std::move(tree);
    FInstructions.clear();
    if (xml.starts_with("<?xml ") || xml.starts_with("\uFEFF<?xml "))
        AddDeclaration();
}

void TCvDOMDocument::LoadFromText(std::string_view xml) {
    Load(xml);
    DocumentLoaded();
}

void TCvDOMDocument::LoadFromStream(TStream& stream) {
    LoadFromText(stream.ReadAll());
}

TCvDOMElement TCvDOMDocument::GetDocumentElement() const {
    return TDOMAccess::Wrap(FTree, FTree->Content.first_child());
}

TCvDOMElement TCvDOMDocument::CreateRoot(std::string_view name, std::string_view namespaceURI) {
    const pugi::xml_node old = FTree->Content.first_child();
    TCvDOMElement root = TDOMAccess::Wrap(FTree, FTree->Content).AddElement(name, namespaceURI);
    if (old)
        FTree->Removed.append_move(old);
    return root;
}

void TCvDOMDocument::SetProcessingInstruction(std::string_view target, std::string_view data) {
    if (target.empty() || Contains(target, "?>") || Contains(data, "?>"))
        throw ECvDomError(Concat("The processing instruction ", Quoted(target), " is not valid!"));
    RemoveProcessingInstruction(target);
    FInstructions.insert(target == "xml" ? FInstructions.begin() : FInstructions.end(),
                         {std::string(target), std::string(data)});
}

void TCvDOMDocument::RemoveProcessingInstruction(std::string_view target) {
    std::erase_if(FInstructions, [&](const TInstruction& instruction) { return instruction.Target == target; });
}

std::string TCvDOMDocument::GetXML(TCvDOMLayout layout) const {
    const std::string_view lineBreak = layout == dlIndented ? "\n" : "";
    std::string xml;
    xml.reserve(512);
    for (const auto& [target, data] : FInstructions)
        xml.append("<?").append(target).append(" ").append(data).append("?>").append(lineBreak);
    detail::WriteNode(FTree->Content.first_child(), xml, layout);
    xml += lineBreak;
    return xml;
}

void TCvDOMDocument::SaveToStream(TStream& stream, TCvDOMLayout layout) const {
    stream.WriteString(GetXML(layout));
}

void TCvDOMDocument::SaveToFile(const std::string& fileName, TCvDOMLayout layout) const {
    WriteFileAtomically(fileName, GetXML(layout));
}

}  // namespace corvane
