#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::httpclient {

/// Whether the text can be a method or the name of a header.
bool IsToken(std::string_view text);

struct THeader {
    std::string Name;
    std::string Value;
};

/// The first line and the headers of a request or a response.
struct THead {
    /// The value of the header of that name with that index among its namesakes; null when there is none.
    const std::string* Find(std::string_view name, size_t index = 0) const;
    void Remove(std::string_view name);
    /// Adds a request header as the HTTP_ADDREQ_FLAG_... bits say. Fails for text that could end the header.
    void Add(std::string_view name, std::string_view value, std::uint32_t modifiers);
    /// The same for "name: value" lines that are separated by CR LF.
    void AddLines(std::string_view lines, std::uint32_t modifiers);
    /// Takes a received header line.
    void Receive(std::string_view line);

    /// The code in a status line; 0 when there is none.
    int GetStatus() const;
    /// Answers an HTTP_QUERY_... level.
    std::string Query(std::uint32_t infoLevel, std::string_view name, size_t index) const;
    /// The known schemes that the challenges of this name offer, in order, as WINHTTP_AUTH_SCHEME_... bits.
    std::vector<std::uint32_t> OfferedSchemes(std::string_view name) const;

    std::string FirstLine;
    std::vector<THeader> Headers;
};

}  // namespace corvane::httpclient
