#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane::httpclient {

/// An http or https URL without user information, as libcurl reads it.
struct TUrl {
    /// `flags` holds INTERNET_FLAG_SECURE and the WINHTTP_FLAG_ESCAPE_... bits.
    static TUrl Make(const std::string& host, std::uint16_t port, std::string_view objectName, std::uint32_t flags);
    /// Where a "Location" header leads from here. Fails for any other scheme.
    TUrl Follow(std::string_view location) const;

    std::string GetText() const { return Origin + Resource; }

    bool Secure = false;
    std::string Host;
    /// In lower case, and without the scheme's default port, so that equal origins have equal texts.
    std::string Origin;
    std::string Resource;
};

}  // namespace corvane::httpclient
