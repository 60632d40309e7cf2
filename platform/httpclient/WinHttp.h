#pragma once

// The entry points of "Winhttp.dll": HTTP requests for programs that have no user to ask.

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/httpclient/Internet.h"

namespace corvane {

inline constexpr std::uint32_t WINHTTP_FLAG_ESCAPE_PERCENT = 0x4;
inline constexpr std::uint32_t WINHTTP_FLAG_NULL_CODEPAGE = 0x8;
inline constexpr std::uint32_t WINHTTP_FLAG_ESCAPE_DISABLE = 0x40;
inline constexpr std::uint32_t WINHTTP_FLAG_ESCAPE_DISABLE_QUERY = 0x80;

inline constexpr std::uint32_t WINHTTP_AUTH_SCHEME_BASIC = 0x1;
inline constexpr std::uint32_t WINHTTP_AUTH_SCHEME_NTLM = 0x2;
inline constexpr std::uint32_t WINHTTP_AUTH_SCHEME_PASSPORT = 0x4;
inline constexpr std::uint32_t WINHTTP_AUTH_SCHEME_DIGEST = 0x8;
inline constexpr std::uint32_t WINHTTP_AUTH_SCHEME_NEGOTIATE = 0x10;

inline constexpr std::uint32_t WINHTTP_AUTH_TARGET_SERVER = 0;
inline constexpr std::uint32_t WINHTTP_AUTH_TARGET_PROXY = 1;

inline constexpr std::uint32_t WINHTTP_OPTION_CONNECT_TIMEOUT = 3;
/// A certificate, its chain and its key as PEM text. Empty lets a server that asks for one go without.
inline constexpr std::uint32_t WINHTTP_OPTION_CLIENT_CERT_CONTEXT = 47;
inline constexpr std::uint32_t WINHTTP_OPTION_DISABLE_FEATURE = 63;
inline constexpr std::uint32_t WINHTTP_OPTION_AUTOLOGON_POLICY = 77;
inline constexpr std::uint32_t WINHTTP_OPTION_ENABLE_FEATURE = 79;
inline constexpr std::uint32_t WINHTTP_OPTION_SECURE_PROTOCOLS = 84;
inline constexpr std::uint32_t WINHTTP_OPTION_REDIRECT_POLICY = 88;

inline constexpr std::uint32_t WINHTTP_DISABLE_COOKIES = 1;
inline constexpr std::uint32_t WINHTTP_ENABLE_SSL_REVOCATION = 1;
/// Never log on with the process's own Kerberos ticket: Negotiate then means NTLM with the given password.
inline constexpr std::uint32_t WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH = 2;

inline constexpr std::uint32_t WINHTTP_OPTION_REDIRECT_POLICY_NEVER = 0;
inline constexpr std::uint32_t WINHTTP_OPTION_REDIRECT_POLICY_DISALLOW_HTTPS_TO_HTTP = 1;
inline constexpr std::uint32_t WINHTTP_OPTION_REDIRECT_POLICY_ALWAYS = 2;

inline constexpr std::uint32_t WINHTTP_FLAG_SECURE_PROTOCOL_SSL2 = 0x8;
inline constexpr std::uint32_t WINHTTP_FLAG_SECURE_PROTOCOL_SSL3 = 0x20;
inline constexpr std::uint32_t WINHTTP_FLAG_SECURE_PROTOCOL_TLS1 = 0x80;
inline constexpr std::uint32_t WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_1 = 0x200;
inline constexpr std::uint32_t WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2 = 0x800;

/// The type of each entry point, under its name, for TLibrary::GetProcAddress.
namespace winhttp {

inline constexpr std::string_view cLibraryName = "Winhttp.dll";

/// `proxy` is "host:port", or a list such as "http=a:80;https=b:80". `proxyBypass` lists host names, which may hold
/// wildcards, and "<local>" for the names without a dot.
using WinHttpOpen = TErrorCode(std::string_view userAgent, std::uint32_t accessType, std::string_view proxy,
                               std::string_view proxyBypass, std::uint32_t flags, HINTERNET& session);
using WinHttpCloseHandle = TErrorCode(HINTERNET handle);
/// Does not touch the network. Port 0 is the default of the request's scheme.
using WinHttpConnect = TErrorCode(HINTERNET session, std::string_view serverName, std::uint16_t port,
                                  HINTERNET& connection);
using WinHttpOpenRequest = TErrorCode(HINTERNET connection, std::string_view verb, std::string_view objectName,
                                      std::string_view version, std::string_view referrer,
                                      std::span<const std::string> acceptTypes, std::uint32_t flags,
                                      HINTERNET& request);
using WinHttpAddRequestHeaders = TErrorCode(HINTERNET request, std::string_view headers, std::uint32_t modifiers);
/// Basic credentials go out unasked, the others in answer to a challenge; a server's never go to another origin.
using WinHttpSetCredentials = TErrorCode(HINTERNET request, std::uint32_t target, std::uint32_t scheme,
                                         std::string_view userName, std::string_view password);
using WinHttpQueryAuthSchemes = TErrorCode(HINTERNET request, std::uint32_t& supportedSchemes,
                                           std::uint32_t& firstScheme, std::uint32_t& target);
/// Returns when the request is on its way. Sending it again goes on from where redirects have taken it.
using WinHttpSendRequest = TErrorCode(HINTERNET request, std::string_view headers, std::string_view body);
/// Follows redirects, and returns when the headers of the last response are in.
using WinHttpReceiveResponse = TErrorCode(HINTERNET request);
/// `index` counts the headers of one name.
using WinHttpQueryHeaders = TErrorCode(HINTERNET request, std::uint32_t infoLevel, std::string_view name, size_t index,
                                       std::string& value);
/// Waits for some of the body; 0 at its end.
using WinHttpQueryDataAvailable = TErrorCode(HINTERNET request, size_t& available);
using WinHttpReadData = TErrorCode(HINTERNET request, std::span<std::byte> buffer, size_t& read);
using WinHttpQueryOption = TErrorCode(HINTERNET handle, std::uint32_t option, TInternetOptionValue& value);
using WinHttpSetOption = TErrorCode(HINTERNET handle, std::uint32_t option, const TInternetOptionValue& value);

}  // namespace winhttp
}  // namespace corvane
