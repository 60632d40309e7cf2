#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/DateTime.h"

namespace corvane {

struct TMailAddress {
    /// The address again, when it has no name.
    std::string Name;
    std::string Address;
};

/// The header of an Internet message (RFC 5322 and RFC 2047). Whatever is malformed reads as it stands or as absent,
/// and every text that comes out is valid UTF-8.
class TMessageHeader {
public:
    /// Takes the message, or as much of its beginning as is at hand.
    explicit TMessageHeader(std::string_view message);

    const std::string& GetSource() const { return FSource; }

    /// Each reads the first field of that name.
    std::string Text(std::string_view name) const;
    std::vector<TMailAddress> Addresses(std::string_view name) const;
    /// In local time.
    std::optional<TDateTime> Date(std::string_view name) const;

private:
    std::string_view Field(std::string_view name) const;

    std::string FSource;
    std::vector<std::pair<std::string, std::string>> FFields;
};

}  // namespace corvane
