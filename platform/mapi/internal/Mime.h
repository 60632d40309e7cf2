#pragma once

#include <cstdint>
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

/// What a message is to have. What is absent stays as it is.
struct TMessageDraft {
    std::optional<std::string> Subject;
    std::optional<std::string> Body;
    /// Addresses as "Name <address>" or "address", separated by commas or semicolons.
    std::optional<std::string> From;
    std::optional<std::string> To;
    std::optional<std::string> Cc;
    /// Seconds since 1970, in UTC.
    std::optional<std::int64_t> Date;
};

/// The bytes in UTF-8. Bytes that are not UTF-8 are read in the charset that mail without a declared one is taken to
/// be in (ISO 8859-1), for bodies and headers alike.
std::string ToUTF8(std::string_view bytes);
/// The text of a header field, with its encoded words (RFC 2047) decoded, in UTF-8 as ToUTF8 gives it.
std::string DecodeHeaderText(std::string_view field);

/// An Internet message with a plain-text body in UTF-8, and a date and a message id when the draft has none.
std::string ComposeMessage(const TMessageDraft& draft);
/// The message with the draft's changes. Raises ECvMAPIException with MAPI_E_NO_SUPPORT for a new body of a message
/// whose body is not one plain text, and as ReadMessageContent for a malformed one.
std::string ReviseMessage(std::string_view message, const TMessageDraft& draft);

/// Reads an Internet message with its MIME parts. The first plain text and the first HTML that are not attachments
/// are the bodies, in UTF-8; every other part is an attachment. A field that a part repeats counts once, as it first
/// stands, and a line without a colon is skipped. Raises ECvMAPIException with MAPI_E_CORRUPT_DATA, saying what is
/// wrong, when the MIME structure cannot be read, such as a multipart without a boundary.
TMessageContent ReadMessageContent(std::string_view message);

}  // namespace corvane
