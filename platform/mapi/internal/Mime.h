#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane {

struct TMailAttachment {
    /// Empty when the part names no file.
    std::string FileName;
    std::string ContentType;
    /// Decoded.
    std::string Data;
};

/// What a message holds besides its header. Texts are in UTF-8.
struct TMessageContent {
    std::string Text;
    std::optional<std::string> Html;
    std::vector<TMailAttachment> Attachments;
};

/// Reads an Internet message with its MIME parts. The first plain text and the first HTML that are not attachments
/// are the bodies; every other part is an attachment. Raises ECvMAPIException with MAPI_E_CORRUPT_DATA, saying what is
/// wrong, when the MIME structure is malformed.
TMessageContent ReadMessageContent(std::string_view message);

}  // namespace corvane
