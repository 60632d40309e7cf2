#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/httpclient/Internet.h"

namespace corvane::httpclient {

/// Unwinds a call to its entry point, which returns the code.
struct TFailure {
    TErrorCode Code;
};

inline void Require(bool condition, TErrorCode otherwise) {
    if (!condition)
        throw TFailure{otherwise};
}

/// What decides whether a TLS peer is acceptable. A kept socket serves only requests with an equal policy.
struct TTlsPolicy {
    /// SECURITY_FLAG_... bits.
    std::uint32_t Waivers = 0;
    bool CheckRevocation = false;
    /// WINHTTP_FLAG_SECURE_PROTOCOL_... bits; 0 leaves the choice to the system.
    std::uint32_t Protocols = 0;
    std::optional<std::string> ClientCertificate;

    friend bool operator==(const TTlsPolicy&, const TTlsPolicy&) = default;
};

struct TLogon {
    bool IsEmpty() const { return UserName.empty() && Password.empty(); }

    std::string UserName;
    std::string Password;
    /// One WINHTTP_AUTH_SCHEME_... bit, or 0 for the best that a challenge offers.
    std::uint32_t Scheme = 0;
};

/// The options that pass from a session to its connections, and on to their requests.
struct TSettings {
    std::uint32_t ConnectTimeOut = 60000;
    std::uint32_t SendTimeOut = 30000;
    std::uint32_t ReceiveTimeOut = 30000;
    TTlsPolicy Tls;
    TLogon Server;
    TLogon Proxy;
    bool AutoLogon = true;
    bool Cookies = true;
    bool Redirect = true;
    /// What a redirect that changes the scheme fails with; 0 follows it.
    TErrorCode UpgradeError = NO_ERROR;
    TErrorCode DowngradeError = ERROR_HTTP_REDIRECT_FAILED;
};

}  // namespace corvane::httpclient
