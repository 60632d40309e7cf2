#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/httpclient/internal/Headers.h"
#include "platform/httpclient/internal/Settings.h"

namespace corvane::httpclient {

/// A server's Digest challenge, and how often its nonce has been answered.
struct TDigestChallenge {
    std::string Realm;
    std::string Nonce;
    std::string Opaque;
    /// "MD5", "SHA-256", or one of those with "-sess".
    std::string Algorithm = "MD5";
    /// Whether the server asks for qop=auth; without it the response is that of RFC 2069.
    bool QopAuth = false;
    bool Stale = false;
    std::uint32_t NonceCount = 0;
};

/// The first Digest challenge of the response that can be answered; nothing when there is none.
std::optional<TDigestChallenge> FindDigestChallenge(const THead& response, std::string_view headerName);

/// The value of an Authorization header that answers the challenge for the request, with the next nonce count.
std::string AnswerDigest(TDigestChallenge& challenge, const TLogon& logon, std::string_view method,
                         std::string_view uri);

}  // namespace corvane::httpclient
