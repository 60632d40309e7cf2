#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Streams.h"

namespace corvane {

using TCodePage = std::uint16_t;

/// The system code page, which is UTF-8.
inline constexpr TCodePage CP_ACP = 0;
inline constexpr TCodePage CP_UTF16 = 1200;
inline constexpr TCodePage CP_ISO_8859_1 = 28591;
inline constexpr TCodePage CP_UTF8 = 65001;

/// The code page of a charset name such as "utf-8" or "windows-1252", in any case and with or without quotes.
/// Raises EConvertError for one that it does not know.
TCodePage CvCodePage(std::string_view charset);

/// Converts between text and the bytes of a code page. UTF-8 passes unchanged; otherwise what cannot be converted
/// becomes U+FFFD in text and "?" in bytes. An unknown code page raises EConvertError.
struct TCvEncoding {
    /// From bytes to text.
    static std::string ConvertW(std::string_view bytes, TCodePage codePage);
    /// From text to bytes.
    static std::string ConvertA(std::string_view text, TCodePage codePage);
};

/// Bytes that are text in a code page.
class TCvStringStream : public TMemoryStream {
public:
    TCvStringStream() = default;
    /// Takes bytes that are in that code page already.
    explicit TCvStringStream(std::string bytes, TCodePage codePage = CP_UTF8)
        : TMemoryStream(std::move(bytes)), CodePage(codePage) {}

    /// The whole content as text, without a byte order mark.
    std::string GetDataString() const;
    /// The same without a copy where the bytes are UTF-8; otherwise the text is put into `buffer`.
    std::string_view GetDataString(std::string& buffer) const;

    TCodePage CodePage = CP_UTF8;

    static void Describe(TCvTypeBuilder<TCvStringStream, TMemoryStream>& type);
};

using TCvMemoryStream = TMemoryStream;

}  // namespace corvane
