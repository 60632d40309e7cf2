#pragma once

// What the two sets of HTTP client entry points, WinHttp.h and WinINet.h, have in common.
//
// A session makes connections and a connection makes requests; each starts with the options of its maker. A request is
// used by one thread at a time, but any thread may close it, which ends a blocked call with
// ERROR_INTERNET_OPERATION_CANCELLED. Every later call on a closed handle, or below a closed session, ends likewise.

#include <cstdint>
#include <string>
#include <variant>

#include "platform/rtl/SystemError.h"

namespace corvane {

/// Names a session, a connection or a request. It is never reused.
enum class HINTERNET : std::uint64_t { None };

/// The value of an option. Time-outs are milliseconds without progress, and 0 waits without limit.
using TInternetOptionValue = std::variant<std::uint32_t, std::string>;

inline constexpr TErrorCode ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr TErrorCode ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr TErrorCode ERROR_INTERNET_INVALID_URL = 12005;
inline constexpr TErrorCode ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
inline constexpr TErrorCode ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr TErrorCode ERROR_INTERNET_INVALID_OPTION = 12009;
inline constexpr TErrorCode ERROR_INTERNET_LOGIN_FAILURE = 12015;
inline constexpr TErrorCode ERROR_INTERNET_OPERATION_CANCELLED = 12017;
inline constexpr TErrorCode ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
inline constexpr TErrorCode ERROR_INTERNET_INCORRECT_HANDLE_STATE = 12019;
inline constexpr TErrorCode ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr TErrorCode ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr TErrorCode ERROR_INTERNET_CONNECTION_RESET = 12031;
inline constexpr TErrorCode ERROR_INTERNET_FORCE_RETRY = 12032;
inline constexpr TErrorCode ERROR_INTERNET_SEC_CERT_DATE_INVALID = 12037;
inline constexpr TErrorCode ERROR_INTERNET_SEC_CERT_CN_INVALID = 12038;
inline constexpr TErrorCode ERROR_INTERNET_HTTP_TO_HTTPS_ON_REDIR = 12039;
inline constexpr TErrorCode ERROR_INTERNET_HTTPS_TO_HTTP_ON_REDIR = 12040;
inline constexpr TErrorCode ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED = 12044;
inline constexpr TErrorCode ERROR_INTERNET_INVALID_CA = 12045;
inline constexpr TErrorCode ERROR_INTERNET_SEC_CERT_ERRORS = 12055;
inline constexpr TErrorCode ERROR_INTERNET_SEC_CERT_REV_FAILED = 12057;
inline constexpr TErrorCode ERROR_HTTP_HEADER_NOT_FOUND = 12150;
inline constexpr TErrorCode ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
inline constexpr TErrorCode ERROR_HTTP_HEADER_ALREADY_EXISTS = 12155;
inline constexpr TErrorCode ERROR_HTTP_REDIRECT_FAILED = 12156;
inline constexpr TErrorCode ERROR_INTERNET_SECURITY_CHANNEL_ERROR = 12157;
inline constexpr TErrorCode ERROR_INTERNET_SEC_INVALID_CERT = 12169;
inline constexpr TErrorCode ERROR_INTERNET_SEC_CERT_REVOKED = 12170;
inline constexpr TErrorCode ERROR_INTERNET_SEC_CERT_WRONG_USAGE = 12179;
inline constexpr TErrorCode ERROR_HTTP_HEADER_SIZE_OVERFLOW = 12182;
inline constexpr TErrorCode ERROR_INTERNET_CLIENT_CERT_NO_PRIVATE_KEY = 12185;

/// How a session reaches the network. Both preconfigured kinds follow http_proxy, https_proxy, all_proxy and no_proxy.
inline constexpr std::uint32_t INTERNET_OPEN_TYPE_PRECONFIG = 0;
inline constexpr std::uint32_t INTERNET_OPEN_TYPE_DIRECT = 1;
inline constexpr std::uint32_t INTERNET_OPEN_TYPE_PROXY = 3;
inline constexpr std::uint32_t INTERNET_OPEN_TYPE_PRECONFIG_WITH_NO_AUTOPROXY = 4;

/// Refused with ERROR_NOT_SUPPORTED: every call blocks.
inline constexpr std::uint32_t INTERNET_FLAG_ASYNC = 0x10000000;
inline constexpr std::uint32_t INTERNET_FLAG_SECURE = 0x800000;
inline constexpr std::uint32_t INTERNET_FLAG_PRAGMA_NOCACHE = 0x100;

inline constexpr std::uint32_t HTTP_ADDREQ_FLAG_ADD = 0x20000000;
inline constexpr std::uint32_t HTTP_ADDREQ_FLAG_ADD_IF_NEW = 0x10000000;
inline constexpr std::uint32_t HTTP_ADDREQ_FLAG_COALESCE_WITH_COMMA = 0x40000000;
inline constexpr std::uint32_t HTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON = 0x01000000;
/// With an empty value this removes the header.
inline constexpr std::uint32_t HTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

inline constexpr std::uint32_t HTTP_QUERY_CONTENT_LENGTH = 5;
inline constexpr std::uint32_t HTTP_QUERY_VERSION = 18;
inline constexpr std::uint32_t HTTP_QUERY_STATUS_CODE = 19;
inline constexpr std::uint32_t HTTP_QUERY_STATUS_TEXT = 20;
inline constexpr std::uint32_t HTTP_QUERY_RAW_HEADERS_CRLF = 22;
inline constexpr std::uint32_t HTTP_QUERY_CUSTOM = 0xFFFF;
/// Asks about the request in place of the response.
inline constexpr std::uint32_t HTTP_QUERY_FLAG_REQUEST_HEADERS = 0x80000000;

inline constexpr std::uint32_t INTERNET_OPTION_SEND_TIMEOUT = 5;
inline constexpr std::uint32_t INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
inline constexpr std::uint32_t INTERNET_OPTION_SECURITY_FLAGS = 31;
/// Read-only: where redirects have taken a request so far.
inline constexpr std::uint32_t INTERNET_OPTION_URL = 34;

inline constexpr std::uint32_t SECURITY_FLAG_IGNORE_REVOCATION = 0x80;
inline constexpr std::uint32_t SECURITY_FLAG_IGNORE_UNKNOWN_CA = 0x100;
inline constexpr std::uint32_t SECURITY_FLAG_IGNORE_WRONG_USAGE = 0x200;
inline constexpr std::uint32_t SECURITY_FLAG_IGNORE_CERT_CN_INVALID = 0x1000;
inline constexpr std::uint32_t SECURITY_FLAG_IGNORE_CERT_DATE_INVALID = 0x2000;

}  // namespace corvane
