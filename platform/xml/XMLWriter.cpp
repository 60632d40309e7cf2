#include "platform/xml/XMLWriter.h"

#include <utility>

#include "platform/xml/internal/Escaping.h"

namespace corvane {

void TCvXMLWriter::StartElement(std::string_view name, std::span<const TCvXMLAttribute> attributes) {
    CloseStartTag();
    FXML.append(1, '<').append(name);
    for (const TCvXMLAttribute& attribute : attributes) {
        FXML.append(1, ' ').append(attribute.Name).append("=\"");
        detail::AppendXMLAttribute(FXML, attribute.Value);
        FXML += '"';
    }
    FInStartTag = true;
}

void TCvXMLWriter::Characters(std::string_view text) {
    if (text.empty())
        return;
    CloseStartTag();
    detail::AppendXMLContent(FXML, text);
}

void TCvXMLWriter::EndElement(std::string_view name) {
    if (std::exchange(FInStartTag, false))
        FXML += "/>";
    else
        FXML.append("</").append(name).append(1, '>');
}

void TCvXMLWriter::CloseStartTag() {
    if (std::exchange(FInStartTag, false))
        FXML += '>';
}

}  // namespace corvane
