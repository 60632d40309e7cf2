#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Strings.h"

namespace corvane {

enum TCvOAuthGrantType : std::uint8_t { oagtImplicit, oagtAuthorize, oagtPassword, oagtClientCredentials };
void Describe(TCvTypeBuilder<TCvOAuthGrantType>& type);

class TCvOAuthAccessToken {
public:
    TCvOAuthAccessToken() = default;
    /// `expiresIn` is in seconds from now.
    TCvOAuthAccessToken(std::string token, std::uint32_t expiresIn);
    /// One whose lifetime the provider did not say: it holds until a server refuses it.
    static TCvOAuthAccessToken UntilRefused(std::string token);

    const std::string& GetToken() const { return FToken; }
    /// On the clock of GetTickCount64.
    std::uint64_t GetExpiresOn() const { return FExpiresOn; }
    /// Also true for an empty token.
    bool GetExpired() const;

private:
    std::string FToken;
    std::uint64_t FExpiresOn = 0;
};

/// How a client with authOAuth2 gets its access token, and the token that it has.
class TCvOAuth : public TPersistent {
public:
    const TCvOAuthAccessToken& GetAccessToken() const { return FAccessToken; }
    void SetAccessToken(TCvOAuthAccessToken token) { FAccessToken = std::move(token); }
    void SetAccessToken(std::string token, std::uint32_t expiresIn) { FAccessToken = {std::move(token), expiresIn}; }
    /// A server has refused that token, so the next request asks for a new one. Another token stays.
    void RefuseAccessToken(std::string_view token) {
        if (FAccessToken.GetToken() == token)
            FAccessToken = {};
    }

    /// What the provider calls a parameter of the protocol, such as "client_id"; that name itself unless it was set.
    std::string GetParamAlias(std::string_view name) const;
    /// An empty alias removes it.
    void SetParamAlias(std::string_view name, std::string_view alias) { FParamNames.SetValue(name, alias); }

    /// Tries out whether this machine can serve the address as `RedirectURI`; `message` says so, or why not.
    static bool TestRedirectURL(std::string_view url, std::string& message);
    /// Puts 127.0.0.1 on the HTTP service's list of listen addresses. Raises unless the process is elevated.
    static void RegisterLocalhost();

    std::string AppID;
    /// Read from stored properties, but never written to them.
    std::string ClientSecret;
    /// Such as "http://localhost:8123/callback". It is served while an interactive grant runs.
    std::string RedirectURI;
    std::string AuthEndpoint;
    std::string TokenEndpoint;
    std::string Scope;
    TCvOAuthGrantType GrantType = oagtAuthorize;
    /// The HTML that the browser shows after the redirect.
    TStringList SuccessMessage{"Successfully authenticated.<br/>You can close this window."};

    static void Describe(TCvTypeBuilder<TCvOAuth, TPersistent>& type);

protected:
    void AssignTo(TPersistent& destination) const override;

private:
    TCvOAuthAccessToken FAccessToken;
    TStringList FParamNames;
};

}  // namespace corvane
