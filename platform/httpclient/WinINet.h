#pragma once

// The WinINet entry points: HTTP requests for programs that can ask their user. Where nothing is said, a call behaves
// as its counterpart in WinHttp.h.

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/httpclient/Internet.h"
#include "platform/rtl/Messages.h"

namespace corvane {

inline constexpr std::uint32_t INTERNET_SERVICE_FTP = 1;
inline constexpr std::uint32_t INTERNET_SERVICE_GOPHER = 2;
inline constexpr std::uint32_t INTERNET_SERVICE_HTTP = 3;

inline constexpr std::uint32_t INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTPS = 0x4000;
inline constexpr std::uint32_t INTERNET_FLAG_IGNORE_REDIRECT_TO_HTTP = 0x8000;
inline constexpr std::uint32_t INTERNET_FLAG_NO_COOKIES = 0x80000;
inline constexpr std::uint32_t INTERNET_FLAG_NO_AUTO_REDIRECT = 0x200000;
/// These two ask for what happens anyway: connections are kept, and responses are not.
inline constexpr std::uint32_t INTERNET_FLAG_KEEP_CONNECTION = 0x400000;
inline constexpr std::uint32_t INTERNET_FLAG_NO_CACHE_WRITE = 0x4000000;
inline constexpr std::uint32_t INTERNET_FLAG_PASSIVE = 0x8000000;

inline constexpr std::uint32_t INTERNET_OPTION_CONNECT_TIMEOUT = 2;
inline constexpr std::uint32_t INTERNET_OPTION_USERNAME = 28;
inline constexpr std::uint32_t INTERNET_OPTION_PASSWORD = 29;
inline constexpr std::uint32_t INTERNET_OPTION_PROXY_USERNAME = 43;
inline constexpr std::uint32_t INTERNET_OPTION_PROXY_PASSWORD = 44;
/// A certificate, its chain and its key as PEM text. Empty lets a server that asks for one go without.
inline constexpr std::uint32_t INTERNET_OPTION_CLIENT_CERT_CONTEXT = 84;

inline constexpr std::uint32_t FLAGS_ERROR_UI_FILTER_FOR_ERRORS = 1;
inline constexpr std::uint32_t FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS = 2;

/// What InternetErrorDlg returns when the user declines.
inline constexpr TErrorCode ERROR_INTERNET_DIALOG_CANCELLED = 1223;

/// A question for the user. The parent window of InternetErrorDlg is sent the message InternetErrorDlgMessage() with
/// this as its payload, shows it in whatever way it likes, and sets the message's result to a TInternetErrorAnswer.
struct TInternetErrorPrompt {
    /// ERROR_INTERNET_LOGIN_FAILURE asks for credentials.
    TErrorCode Error;
    std::string URL;
    /// Whether the user may choose to go on in spite of the error.
    bool AllowContinue;
    /// Whether it is the proxy that wants credentials.
    bool IsProxy;
    /// For the window to fill in.
    std::string UserName;
    std::string Password;
};

enum TInternetErrorAnswer : std::uint8_t { ieaUnanswered, ieaAccept, ieaCancel };

std::uint32_t InternetErrorDlgMessage();

namespace wininet {

TErrorCode InternetOpenW(std::string_view userAgent, std::uint32_t accessType, std::string_view proxy,
                         std::string_view proxyBypass, std::uint32_t flags, HINTERNET& session);
/// The credentials answer Basic, Digest and NTLM challenges. Any service but HTTP gives ERROR_NOT_SUPPORTED.
TErrorCode InternetConnectW(HINTERNET session, std::string_view serverName, std::uint16_t port,
                            std::string_view userName, std::string_view password, std::uint32_t service,
                            std::uint32_t flags, HINTERNET& connection);
/// Without a handle these two mean the options that new sessions start with.
TErrorCode InternetSetOptionW(HINTERNET handle, std::uint32_t option, const TInternetOptionValue& value);
TErrorCode InternetQueryOptionW(HINTERNET handle, std::uint32_t option, TInternetOptionValue& value);
TErrorCode InternetCloseHandle(HINTERNET handle);
TErrorCode InternetQueryDataAvailable(HINTERNET request, size_t& available);
TErrorCode InternetReadFile(HINTERNET request, std::span<std::byte> buffer, size_t& read);

/// Asks `parent` about the error or, when that is 0, about the challenge in the response. Returns 0 when the user
/// accepts, ERROR_INTERNET_FORCE_RETRY when the answer has changed the request so that it should be sent again,
/// ERROR_INTERNET_DIALOG_CANCELLED, or ERROR_INVALID_HANDLE when no window answers.
TErrorCode InternetErrorDlg(HWND parent, HINTERNET request, TErrorCode error, std::uint32_t flags);

TErrorCode HttpOpenRequestW(HINTERNET connection, std::string_view verb, std::string_view objectName,
                            std::string_view version, std::string_view referrer,
                            std::span<const std::string> acceptTypes, std::uint32_t flags, HINTERNET& request);
TErrorCode HttpAddRequestHeadersW(HINTERNET request, std::string_view headers, std::uint32_t modifiers);
/// Sends, follows redirects, and returns when the headers of the last response are in.
TErrorCode HttpSendRequestW(HINTERNET request, std::string_view body);
TErrorCode HttpQueryInfoW(HINTERNET request, std::uint32_t infoLevel, std::string_view name, size_t index,
                          std::string& value);

}  // namespace wininet
}  // namespace corvane
