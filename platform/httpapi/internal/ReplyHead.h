#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/httpapi/HttpTypes.h"
#include "platform/httpapi/internal/Syntax.h"

namespace corvane::httpapi {

/// What the head of a reply, which `Make` writes, means for its body and the connection.
struct TReplyHead {
    /// Nothing for a body that ends with the connection.
    std::optional<std::uint64_t> BodyLength;
    bool HasBody = true;
    bool KeepAlive = false;

    /// Writes the head into `text`, in place of what it held. `bodyLength` is given when all of the body is at hand.
    /// Nothing for a malformed or repeated Content-Length.
    static std::optional<TReplyHead> Make(const THTTP_REQUEST& request, const THTTP_RESPONSE& response,
                                          std::optional<std::uint64_t> bodyLength, bool keepAlive, std::string& text);
};

/// A whole reply, which has no body and ends the connection.
std::string RefusalText(const TStatus& status);

}  // namespace corvane::httpapi
