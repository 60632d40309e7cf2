#include <algorithm>
#include <limits>
#include <optional>

#include "network/uCvHTTPClient/Client.h"
#include "network/uCvHTTPClient/internal/RedirectServer.h"
#include "network/uCvHTTPServer/Configuration.h"
#include "platform/common/System.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"
#include "platform/xml/JSON.h"

namespace corvane {
namespace {

constexpr int cRedirectBufferSize = 8192;

TCvOAuthAccessToken MakeToken(std::string_view token, std::int64_t expiresIn) {
    const std::int64_t seconds = std::clamp<std::int64_t>(expiresIn, 0, std::numeric_limits<std::uint32_t>::max());
    return {std::string(token), static_cast<std::uint32_t>(seconds)};
}

/// Nothing when the body is not JSON.
std::optional<std::string> ErrorDescriptionIn(std::string_view body) {
    try {
        return CvCreateJSONDoc(body).ValueOf("error_description");
    } catch (const ECvJSONError&) {
        return std::nullopt;
    }
}

/// One attempt of a client to get a token.
class TGrant {
public:
    explicit TGrant(ICvHTTPClient& client) : FClient(client), FOAuth(client.GetOAuth()) {}

    TCvOAuthAccessToken Run();

private:
    std::string Parameter(std::string_view name, std::string_view value) const {
        return Concat(FOAuth.GetParamAlias(name), "=", CvURLEncode(value));
    }
    std::string Parameters(bool withSecret) const;
    std::string UserParameters() const;

    /// Has the user log on, and returns the query of the redirect.
    std::string Authorize(std::string_view responseType);
    /// A value that the redirect must bring; without it, raises the provider's error.
    std::string_view Expect(std::string_view redirect, std::string_view name) const;

    TCvOAuthAccessToken RequestToken(std::string_view parameters);
    [[noreturn]] void RaiseRefusal(const TCvHTTPStatus& status, const std::string& body) const;

    ICvHTTPClient& FClient;
    const TCvOAuth& FOAuth;
};

TCvOAuthAccessToken TGrant::Run() {
    if (FOAuth.AppID.empty())
        throw ECvHTTPInvalidArgument("OAuth/OpenId Requires an AppID!");
    if (FOAuth.GrantType == oagtImplicit) {
        const std::string redirect = Authorize("token");
        const std::string_view token = Expect(redirect, "access_token");
        const std::string_view expiresIn = QueryValue(redirect, FOAuth.GetParamAlias("expires_in"));
        return MakeToken(token, expiresIn.empty() ? 3600 : StrToInt(expiresIn));
    }
    if (FOAuth.GrantType == oagtAuthorize) {
        const std::string redirect = Authorize("code");
        return RequestToken(Concat(Parameters(true), "&", FOAuth.GetParamAlias("code"), "=", Expect(redirect, "code")));
    }
    return RequestToken(Parameters(true));
}

std::string TGrant::Parameters(bool withSecret) const {
    std::string text = Parameter("client_id", FOAuth.AppID);
    if (withSecret && !FOAuth.ClientSecret.empty())
        text += "&" + Parameter("client_secret", FOAuth.ClientSecret);
    if (!FOAuth.Scope.empty())
        text += "&" + Parameter("scope", FOAuth.Scope);
    if (FOAuth.GrantType == oagtImplicit)
        return text + "&" + Parameter("redirect_uri", FOAuth.RedirectURI);
    if (FOAuth.GrantType == oagtAuthorize)
        return text + "&grant_type=authorization_code&redirect_uri=" + CvURLEncode(FOAuth.RedirectURI);
    return text + UserParameters() + "&" +
           Parameter("grant_type", FOAuth.GrantType == oagtPassword ? "password" : "client_credentials");
}

std::string TGrant::UserParameters() const {
    const TCvCredentials& user = FClient.GetCredentials();
    if (user.UserName.empty())
        throw ECvHTTPInvalidArgument(
            R"(A username is required for the "Password" and "ClientCredentials" granttypes!)");
    return Concat("&username=", CvURLEncode(user.UserName),
                  user.Password.empty() ? "" : "&password=", CvURLEncode(user.Password));
}

std::string TGrant::Authorize(std::string_view responseType) {
    CheckRedirectURL(FOAuth.RedirectURI, "The OAuth redirect is mandatory!",
                     R"(The OAuth redirect URI must start with "http://localhost:"!)");
    RequestBufferSize = cRedirectBufferSize;
    TCvRedirectServer server(FOAuth.RedirectURI, FOAuth.SuccessMessage.GetText());
    server.SelfTest();
    return server.Authorize(Concat(FOAuth.AuthEndpoint, Contains(FOAuth.AuthEndpoint, "?") ? "&" : "?",
                                   Parameters(false), "&", Parameter("response_type", responseType)),
                            CvOnGetOAuthAuthorizeForm ? CvOnGetOAuthAuthorizeForm() : nullptr);
}

std::string_view TGrant::Expect(std::string_view redirect, std::string_view name) const {
    if (const std::string_view value = QueryValue(redirect, FOAuth.GetParamAlias(name)); !value.empty())
        return value;
    const std::string description = CvURLDecode(QueryValue(redirect, "error_description"));
    throw ECvHTTPAuthenticationFailure(authOAuth2, description.empty() ? "Failed to get an access token!" : description,
                                       401);
}

TCvOAuthAccessToken TGrant::RequestToken(std::string_view parameters) {
    const auto response =
        FClient.Request(httpPOST, FOAuth.TokenEndpoint, parameters, "application/x-www-form-urlencoded", false);
    const std::string body = response->GetResponse();
    if (const TCvHTTPStatus& status = response->GetStatus(); status.StatusCode != 200 && !body.empty())
        RaiseRefusal(status, body);
    response->CheckError();
    const TCvJSONDocument answer = CvCreateJSONDoc(body);
    const TCvJSONValue* expiresIn = answer.FindMember("expires_in");
    // The lifetime is optional; without it the token serves until a server refuses it.
    if (!expiresIn)
        return TCvOAuthAccessToken::UntilRefused(answer.ValueOf("access_token"));
    return MakeToken(answer.ValueOf("access_token"), expiresIn->AsInt64());
}

void TGrant::RaiseRefusal(const TCvHTTPStatus& status, const std::string& body) const {
    if (FOAuth.GrantType != oagtAuthorize)
        throw ECvHTTPInvalidArgument(ErrorDescriptionIn(body).value_or(body));
    throw ECvHTTPException(body.starts_with('{') ? ErrorDescriptionIn(body).value_or(status.StatusMsg) : body,
                           status.StatusCode);
}

}  // namespace

void TCvHTTPClientBase::GetOAuthAccessToken() {
    // The grant's own requests go through this client, and so come back here.
    if (FRequestingOAuthToken || !FOAuth.GetAccessToken().GetExpired())
        return;
    FRequestingOAuthToken = true;
    const TScopeGuard done([this] { FRequestingOAuthToken = false; });
    FOAuth.SetAccessToken(TGrant(*this).Run());
}

bool TCvOAuth::TestRedirectURL(std::string_view url, std::string& message) {
    try {
        CheckRedirectURL(url, "No URL Specified!",
                         R"(The OAuth redirect URI must start with "http://localhost:"! or "http://127.0.0.1:"!)");
        RequestBufferSize = std::max<int>(RequestBufferSize, cRedirectBufferSize);
        TCvRedirectServer(url, "OK").SelfTest();
        message = Concat("\"", url, "\" can be used as an OAuth Redirect URI.");
        return true;
    } catch (const ECvHTTPException& error) {
        const auto code = static_cast<TErrorCode>(error.GetErrorCode());
        const bool refused = code == ERROR_ACCESS_DENIED || code == ERROR_SHARING_VIOLATION;
        message = error.GetMessage() + (refused ? "\r\nTry a different port!" : "");
    } catch (const std::exception& error) {
        message = error.what();
    }
    return false;
}

void TCvOAuth::RegisterLocalhost() {
    if (CvGetElevationLevel() != 1)
        throw Exception(
            R"(127.0.0.1 can only be added to the "IP Listen List" from a process which has elevated access!)");
    TCvHTTPServerConfiguration configuration;
    if (TCvHTTPServerIPListenList& addresses = configuration.GetIPListenList(); addresses.IndexOf("127.0.0.1") < 0)
        addresses.Add("127.0.0.1");
}

}  // namespace corvane
