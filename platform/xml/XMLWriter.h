#pragma once

#include <string>

#include "platform/xml/XMLParser.h"

namespace corvane {

/// Appends what it receives to a text as XML, escaping texts and values and closing an empty element in its start tag.
/// Names are written as they come. A text that is not valid UTF-8 or holds characters that XML forbids still gives
/// well-formed XML, with U+FFFD in their place.
class TCvXMLWriter final : public TCvXMLHandler {
public:
    explicit TCvXMLWriter(std::string& xml) : FXML(xml) {}

    void StartElement(std::string_view name, std::span<const TCvXMLAttribute> attributes) override;
    void Characters(std::string_view text) override;
    void EndElement(std::string_view name) override;

private:
    void CloseStartTag();

    std::string& FXML;
    bool FInStartTag = false;
};

}  // namespace corvane
