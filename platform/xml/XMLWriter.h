#pragma once

#include <string>

#include "platform/xml/XMLParser.h"

namespace corvane::detail {

/// Appends what it receives to a text.
class TXMLWriter final : public TCvXMLHandler {
public:
    explicit TXMLWriter(std::string& xml) : FXML(xml) {}

    void StartElement(std::string_view name, std::span<const TCvXMLAttribute> attributes) override;
    void Characters(std::string_view text) override;
    void EndElement(std::string_view name) override;

private:
    void CloseStartTag();

    std::string& FXML;
    bool FInStartTag = false;
};

}  // namespace corvane::detail
