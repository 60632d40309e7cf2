#include "platform/xml/internal/XMLWriter.h"

#include <utility>

#include "platform/xml/internal/Escaping.h"

namespace corvane::detail {

void TXMLWriter::StartElement(std::string_view name, std::span<const TCvXMLAttribute> attributes) {
    CloseStartTag();
    FXML.append(1, '<').append(name);
    for (const TCvXMLAttribute& attribute : attributes) {
        FXML.append(1, ' ').append(attribute.Name).append("=\"");
        AppendXMLAttribute(FXML, attribute.Value);
        FXML += '"';
    }
    FInStartTag = true;
}

void TXMLWriter::Characters(std::string_view text) {
    if (text.empty())
        return;
    CloseStartTag();
    AppendXMLContent(FXML, text);
}

void TXMLWriter::EndElement(std::string_view name) {
    if (std::exchange(FInStartTag, false))
        FXML += "/>";
    else
        FXML.append("</").append(name).append(1, '>');
}

void TXMLWriter::CloseStartTag() {
    if (std::exchange(FInStartTag, false))
        FXML += '>';
}

}  // namespace corvane::detail
