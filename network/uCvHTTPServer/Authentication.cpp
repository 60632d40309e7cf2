// Basic (RFC 7617) and Digest (RFC 7616) authentication.

#include "network/uCvHTTPServer/Server.h"
#include "network/uCvHTTPServer/internal/AuthMonitor.h"
#include "network/uCvHTTPServer/internal/NonceStore.h"
#include "platform/common/Codings.h"
#include "platform/common/Crypto.h"
#include "platform/rtl/Text.h"

namespace corvane {

namespace {

struct TDigest {
    std::string UserName;
    std::string Nonce;
    std::string Uri;
    std::string ClientNonce;
    std::string NonceCount;
    std::string Response;
    std::string Qop;
};

constexpr std::pair<std::string_view, std::string TDigest::*> cDigestFields[] = {{"username", &TDigest::UserName},
                                                                                 {"nonce", &TDigest::Nonce},
                                                                                 {"uri", &TDigest::Uri},
                                                                                 {"cnonce", &TDigest::ClientNonce},
                                                                                 {"nc", &TDigest::NonceCount},
                                                                                 {"response", &TDigest::Response},
                                                                                 {"qop", &TDigest::Qop}};

/// Takes a value, quoted or not, and the comma after it off the front of the text. A backslash that escapes neither a
/// quote nor a backslash stays, since clients send "domain\user" both ways.
std::string TakeValue(std::string_view& text) {
    text = CvTrim(text);
    if (!text.starts_with('"')) {
        const TCut item = Cut(text, ",");
        text = item.After;
        return std::string(CvTrim(item.Before));
    }
    std::string value;
    size_t at = 1;
    for (; at < text.size() && text[at] != '"'; ++at) {
        if (text.substr(at, 2) == R"(\\)" || text.substr(at, 2) == R"(\")")
            ++at;
        value += text[at];
    }
    text = Cut(text.substr(at), ",").After;
    return value;
}

TDigest ParseDigest(std::string_view text) {
    TDigest digest;
    for (size_t end = 0; (end = text.find_first_of("=,")) != std::string_view::npos;) {
        const std::string_view name = CvTrim(text.substr(0, end));
        const bool hasValue = text[end] == '=';
        text.remove_prefix(end + 1);
        const std::string value = hasValue ? TakeValue(text) : "";
        for (const auto& [fieldName, field] : cDigestFields)
            if (name == fieldName)
                digest.*field = value;
    }
    return digest;
}

bool SameHash(std::string_view a, std::string_view b) {
    return !a.empty() && CvSameSecret(LowerCase(a), LowerCase(b));
}

/// The hash of what the client vouches for: the method and the target, and with "auth-int" the body too. May read the
/// body, and raises what that raises.
std::string RequestHash(const TDigest& digest, const TCvHTTPServerRequest& request) {
    std::string vouched = Concat(request.HTTP_REQUEST->Method, ":", digest.Uri);
    if (digest.Qop == "auth-int") {
        const auto body = request.GetBody();
        vouched.append(":").append(MD5Hash(body ? std::string_view(body->AsStream().Bytes()) : std::string_view()));
    }
    return MD5Hash(vouched);
}

/// Whether the digest was made for this very request, by somebody who knows the password.
bool IsRightResponse(const TDigest& digest, std::string_view passwordHash, const TCvHTTPServerRequest& request) {
    if (passwordHash.empty() || digest.Uri != request.HTTP_REQUEST->RawUrl)
        return false;
    const std::string expected =
        MD5Hash(Concat(LowerCase(passwordHash), ":", digest.Nonce, ":", digest.NonceCount, ":", digest.ClientNonce, ":",
                       digest.Qop, ":", RequestHash(digest, request)));
    return SameHash(expected, digest.Response);
}

void LogOn(TCvHTTPServerRequest& request, TCvHTTPAuthentication type, std::string_view userName,
           const TCvStoredPassword& stored) {
    request.AuthenticationType = type;
    request.LogonName = userName;
    request.RoleName = stored.RoleName;
    request.PasswordExp = stored.ExpiresOn;
}

}  // namespace

std::string TCvCustomHTTPServer::CalculatePasswordHash(std::string_view userName, std::string_view password,
                                                       std::string_view) const {
    return MD5Hash(Concat(userName, ":", FAuthenticationRealm, ":", password));
}

std::optional<TCvStoredPassword> TCvCustomHTTPServer::GetStoredPassword(TCvHTTPAuthentication authType,
                                                                        std::string_view userName) {
    if (TCvHTTPServerRequest* request = HTTPRequest())
        request->AuthAttempt = FAuthMonitor->GetLastAuthAttempt(request->RemoteIp, userName);
    return OnGetStoredPassword ? OnGetStoredPassword(*this, authType, userName) : std::nullopt;
}

void TCvCustomHTTPServer::DoOnAuthenticate(std::string_view userName, bool authenticated) {
    // A key that is locked out is refused with the right password too, so that guessing on tells nothing.
    if (const TCvHTTPServerRequest* request = HTTPRequest();
        request &&
        (authenticated ? FAuthMonitor->IsLockedOut(request->RemoteIp, userName)
                       : FAuthMonitor->ProcessAuthAttempt(request->RemoteIp, userName, false) > cMaxAuthFailures))
        throw ECvHTTPException("Too many authentication failures!", 429);
    if (OnAuthenticate)
        OnAuthenticate(*this, userName, authenticated);
}

void TCvCustomHTTPServer::DoAuthenticate(std::string_view authorization, TCvHTTPServerRequest& request) {
    const TCut scheme = Cut(authorization, " ");
    if (scheme.Before == "Basic")
        AuthenticateBasic(scheme.After, request);
    else if (scheme.Before == "Digest")
        AuthenticateDigest(scheme.After, request);
}

void TCvCustomHTTPServer::AuthenticateBasic(std::string_view credentials, TCvHTTPServerRequest& request) {
    std::string decoded;
    try {
        decoded = CvBase64Decode(credentials);
    } catch (const EConvertError&) {
        return;
    }
    const std::string_view text = CvTrim(decoded);
    if (text.empty())
        return;

    const TCut login = Cut(text, ":");
    const std::string_view userName = login.Found ? login.Before : "";
    const std::string_view password = login.Found ? login.After : text;
    const std::optional<TCvStoredPassword> stored = GetStoredPassword(authBasic, userName);
    const bool authenticated =
        stored && SameHash(CalculatePasswordHash(userName, password, stored->Salt), stored->PasswordHash);
    if (authenticated)
        LogOn(request, authBasic, userName, *stored);
    DoOnAuthenticate(userName, authenticated);
}

void TCvCustomHTTPServer::AuthenticateDigest(std::string_view parameters, TCvHTTPServerRequest& request) {
    const TDigest digest = ParseDigest(parameters);
    if (digest.UserName.empty())
        return;

    const std::optional<TCvStoredPassword> stored = GetStoredPassword(authDigest, digest.UserName);
    const std::optional<std::uint32_t> count = TryStrToInt<std::uint32_t>(digest.NonceCount, 16);
    TNonceVerdict verdict = TNonceVerdict::Refused;
    if (stored && count && IsRightResponse(digest, stored->PasswordHash, request))
        verdict = FNonces->Use(digest.Nonce, *count);

    if (verdict == TNonceVerdict::Stale) {
        request.FStaleNonce = true;
        return;
    }
    if (verdict == TNonceVerdict::Accepted)
        LogOn(request, authDigest, digest.UserName, *stored);
    DoOnAuthenticate(digest.UserName, verdict == TNonceVerdict::Accepted);
}

std::string TCvCustomHTTPServer::CreateChallenge(TCvHTTPAuthentication type, const TCvHTTPServerRequest& request) {
    if (type == authBasic)
        return Concat(R"(Basic realm=")", FAuthenticationRealm, "\"");
    return Concat(R"(Digest realm=")", FAuthenticationRealm, R"(",qop="auth,auth-int",nonce=")",
                  FNonces->Issue(FNonceLifetime), R"(",opaque=")", GenerateNonce(), "\"",
                  request.FStaleNonce ? ",stale=true" : "");
}

}  // namespace corvane
