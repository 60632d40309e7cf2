// The stored properties of the HTTP clients, in one file because the type builder is slow to compile.

#include "network/uCvWinHTTP.h"
#include "network/uCvWinINet.h"
#include "platform/rtl/Reflection.h"

namespace corvane {

void Describe(TCvTypeBuilder<TCvHTTPVersion>& type) {
    type.Value("HTTP1_0", HTTP1_0).Value("HTTP1_1", HTTP1_1);
}

void Describe(TCvTypeBuilder<TCvHTTPAuthentication>& type) {
    type.Value("authNone", authNone)
        .Value("authBasic", authBasic)
        .Value("authDigest", authDigest)
        .Value("authNTLM", authNTLM)
        .Value("authNEGIOTIATE", authNEGIOTIATE)
        .Value("authPassport", authPassport)
        .Value("authOAuth2", authOAuth2)
        .Value("authOther", authOther);
}

void Describe(TCvTypeBuilder<TCvHTTRedirectPolicy>& type) {
    type.Value("rdpNever", rdpNever)
        .Value("rdpDisallowHttpsToHttp", rdpDisallowHttpsToHttp)
        .Value("rdpAlways", rdpAlways);
}

void Describe(TCvTypeBuilder<TCvOAuthGrantType>& type) {
    type.Value("oagtImplicit", oagtImplicit)
        .Value("oagtAuthorize", oagtAuthorize)
        .Value("oagtPassword", oagtPassword)
        .Value("oagtClientCredentials", oagtClientCredentials);
}

void Describe(TCvTypeBuilder<TCvHTTPSecurityFlag>& type) {
    type.Value("sfIgnoreInvalidCertDate", sfIgnoreInvalidCertDate)
        .Value("sfIgnoreUnknownCA", sfIgnoreUnknownCA)
        .Value("sfIgnoreInvalidCommonName", sfIgnoreInvalidCommonName)
        .Value("sfIgnoreRevocation", sfIgnoreRevocation)
        .Value("sfIgnoreWrongUsage", sfIgnoreWrongUsage);
}

void Describe(TCvTypeBuilder<TCvHTTPAccessType>& type) {
    type.Value("atDefault", atDefault)
        .Value("atDirect", atDirect)
        .Value("atProxy", atProxy)
        .Value("atDefaultNoAutoProxy", atDefaultNoAutoProxy);
}

void Describe(TCvTypeBuilder<TCvHTTPCookieHandling>& type) {
    type.Value("chAutomatic", chAutomatic).Value("chManual", chManual);
}

void Describe(TCvTypeBuilder<TCvHTTPConnectionHeader>& type) {
    type.Value("ctKeepAlive", ctKeepAlive).Value("ctClose", ctClose);
}

void Describe(TCvTypeBuilder<TCvHTTPCacheControlField>& type) {
    type.Value("ccfType", ccfType)
        .Value("ccfNoCache", ccfNoCache)
        .Value("ccfNoStore", ccfNoStore)
        .Value("ccfMaxAge", ccfMaxAge)
        .Value("ccfMaxStale", ccfMaxStale)
        .Value("ccfMinFresh", ccfMinFresh)
        .Value("ccfNoTransform", ccfNoTransform)
        .Value("ccfOnlyIfCached", ccfOnlyIfCached)
        .Value("ccfExtensions", ccfExtensions);
}

void Describe(TCvTypeBuilder<TCvHTTPCacheControlType>& type) {
    type.Value("ccPrivate", ccPrivate).Value("ccPublic", ccPublic);
}

void Describe(TCvTypeBuilder<TWinHTTPSecureProtocol>& type) {
    type.Value("sprotSSL2", sprotSSL2)
        .Value("sprotSSL3", sprotSSL3)
        .Value("sprotTLS1", sprotTLS1)
        .Value("sprotTLS1_1", sprotTLS1_1)
        .Value("sprotTLS1_2", sprotTLS1_2);
}

void TCvOAuth::Describe(TCvTypeBuilder<TCvOAuth, TPersistent>& type) {
    using Self = TCvOAuth;
    type.Property("AppID", &Self::AppID);
    type.Property("ClientSecret", &Self::ClientSecret).NotStored();
    type.Property("RedirectURI", &Self::RedirectURI);
    type.Property("AuthEndpoint", &Self::AuthEndpoint);
    type.Property("TokenEndpoint", &Self::TokenEndpoint);
    type.Property("Scope", &Self::Scope);
    type.Property("GrantType", &Self::GrantType);
    type.Property("SuccessMessage", &Self::SuccessMessage);
}

void TCvHTTPTimeOuts::Describe(TCvTypeBuilder<TCvHTTPTimeOuts, TPersistent>& type) {
    type.Property("ConnectTimeOut", &TCvHTTPTimeOuts::ConnectTimeOut);
    type.Property("SendTimeOut", &TCvHTTPTimeOuts::SendTimeOut);
    type.Property("ReceiveTimeOut", &TCvHTTPTimeOuts::ReceiveTimeOut);
}

void TCvHTTPByteRange::Describe(TCvTypeBuilder<TCvHTTPByteRange, TPersistent>& type) {
    type.Property("FirstBytePos", &TCvHTTPByteRange::GetFirstBytePos, &TCvHTTPByteRange::SetFirstBytePos);
    type.Property("LastBytePos", &TCvHTTPByteRange::GetLastBytePos, &TCvHTTPByteRange::SetLastBytePos);
    type.Property("FirstByteSet", &TCvHTTPByteRange::FirstByteSet);
    type.Property("LastByteSet", &TCvHTTPByteRange::LastByteSet);
}

void TCvHTTPCacheControl::Describe(TCvTypeBuilder<TCvHTTPCacheControl, TPersistent>& type) {
    using Self = TCvHTTPCacheControl;
    type.Property("CacheControlType", &Self::GetCacheControlType, &Self::SetCacheControlType).Default(ccPublic);
    type.Property("NoCache", &Self::GetNoCache, &Self::SetNoCache).Default(false);
    type.Property("NoStore", &Self::GetNoStore, &Self::SetNoStore).Default(false);
    type.Property("MaxAge", &Self::GetMaxAge, &Self::SetMaxAge).Default(0);
    type.Property("MaxStale", &Self::GetMaxStale, &Self::SetMaxStale).Default(0);
    type.Property("MinFresh", &Self::GetMinFresh, &Self::SetMinFresh).Default(0);
    type.Property("NoTransform", &Self::GetNoTransform, &Self::SetNoTransform).Default(false);
    type.Property("OnlyIfCached", &Self::GetOnlyIfCached, &Self::SetOnlyIfCached).Default(false);
    type.Property("Extensions", &Self::GetExtensions, &Self::SetExtensions).Default("");
    // Without this, a stored "max-age=0" could not be told from no such directive.
    type.Property("AssignedValues", &Self::GetAssignedValues, &Self::SetAssignedValues).Default({});
}

void TCvHTTPRequestHeaders::Describe(TCvTypeBuilder<TCvHTTPRequestHeaders, TPersistent>& type) {
    using Self = TCvHTTPRequestHeaders;
    type.Property("MaxForwards", &Self::GetMaxForwards, &Self::SetMaxForwards).Default(-1);
    type.Property("AcceptEncoding", &Self::GetAcceptEncoding, &Self::SetAcceptEncoding).Default("");
    type.Property("Pragma", &Self::GetPragma, &Self::SetPragma).Default("");
    type.Property("Referer", &Self::GetReferer, &Self::SetReferer).Default("");
    type.Property("UserAgent", &Self::GetUserAgent, &Self::SetUserAgent).Default("");
    type.Property("Accept", &Self::GetAccept, &Self::SetAccept).Default("");
    type.Property("AcceptLanguage", &Self::GetAcceptLanguage, &Self::SetAcceptLanguage).Default("");
    type.Property("AcceptCharset", &Self::GetAcceptCharset, &Self::SetAcceptCharset).Default("");
    type.Property("Expect", &Self::GetExpect, &Self::SetExpect).Default("");
    type.Property("Cookie", &Self::GetCookie, &Self::SetCookie).Default("");
    type.Property("From", &Self::GetFrom, &Self::SetFrom).Default("");
    type.Property("AcceptDatetime", &Self::GetAcceptDatetime, &Self::SetAcceptDatetime).Default("");
    type.Property("Origin", &Self::GetOrigin, &Self::SetOrigin).Default("");
    type.Property("Connection", &Self::GetConnection, &Self::SetConnection).Default(ctKeepAlive);
    type.Property("CacheControl", &Self::CacheControl);
    type.Property("CustomHeaders", &Self::CustomHeaders);
}

void TCvHTTPSessionBase::Describe(TCvTypeBuilder<TCvHTTPSessionBase, TCvComponent>& type) {
    type.Property("UserAgent", &TCvHTTPSessionBase::GetUserAgent, &TCvHTTPSessionBase::SetUserAgent);
    type.Property("ProxyServer", &TCvHTTPSessionBase::GetProxyServer, &TCvHTTPSessionBase::SetProxyServer);
    type.Property("ProxyServerBypass", &TCvHTTPSessionBase::GetProxyServerBypass,
                  &TCvHTTPSessionBase::SetProxyServerBypass);
    type.Property("AccessType", &TCvHTTPSessionBase::GetAccessType, &TCvHTTPSessionBase::SetAccessType);
}

void TCvWinHTTPSession::Describe(TCvTypeBuilder<TCvWinHTTPSession, TCvHTTPSessionBase>& type) {
    type.Property("SecureProtocols", &TCvWinHTTPSession::SecureProtocols);
}

void TCvWinINetSession::Describe(TCvTypeBuilder<TCvWinINetSession, TCvHTTPSessionBase>&) {}

void TCvHTTPClientBase::Describe(TCvTypeBuilder<TCvHTTPClientBase, TComponent>& type) {
    using Self = TCvHTTPClientBase;
    type.Property("HTTPVersion", &Self::GetHTTPVersion, &Self::SetHTTPVersion);
    type.Property("CookieHandling", &Self::GetCookieHandling, &Self::SetCookieHandling);
    type.Property("RedirectPolicy", &Self::GetRedirectPolicy, &Self::SetRedirectPolicy);
    type.Property("SecurityFlags", &Self::GetSecurityFlags, &Self::SetSecurityFlags);
    type.Property("RequestHeaders", &Self::GetRequestHeaders);
    type.Property("Authentication", &Self::GetAuthentication, &Self::SetAuthentication);
    type.Property("Credentials", &Self::GetCredentials);
    type.Property("ProxyCredentials", &Self::GetProxyCredentials);
    type.Property("TimeOuts", &Self::GetTimeOuts);
    type.Property("OAuth", &Self::GetOAuth);
    type.Property(
        "Session", [](Self& client) { return client.FSession.Lock()->Lease().get(); }, &Self::SetSession);
}

void TCvWinHTTPClient::Describe(TCvTypeBuilder<TCvWinHTTPClient, TCvHTTPClientBase>&) {}

void TCvWinINetClient::Describe(TCvTypeBuilder<TCvWinINetClient, TCvHTTPClientBase>& type) {
    type.Property("DisableCache", &TCvWinINetClient::DisableCache);
}

[[maybe_unused]] static const TCvTypeInfo* const cRegistered[] = {
    &RegisterClass<TCvWinHTTPClient>(), &RegisterClass<TCvWinHTTPSession>(), &RegisterClass<TCvWinINetClient>(),
    &RegisterClass<TCvWinINetSession>()};

}  // namespace corvane
