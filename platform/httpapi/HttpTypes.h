#pragma once

// The records and constants of the HTTP service. All text is UTF-8.

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvane {

struct THTTP_VERSION {
    std::uint16_t MajorVersion = 0;
    std::uint16_t MinorVersion = 0;

    auto operator<=>(const THTTP_VERSION&) const = default;
};
inline constexpr THTTP_VERSION HTTP_VERSION_UNKNOWN{0, 0};
inline constexpr THTTP_VERSION HTTP_VERSION_0_9{0, 9};
inline constexpr THTTP_VERSION HTTP_VERSION_1_0{1, 0};
inline constexpr THTTP_VERSION HTTP_VERSION_1_1{1, 1};

struct THTTPAPI_VERSION {
    std::uint16_t HttpApiMajorVersion = 0;
    std::uint16_t HttpApiMinorVersion = 0;

    bool operator==(const THTTPAPI_VERSION&) const = default;
};
inline constexpr THTTPAPI_VERSION HTTPAPI_VERSION_1{1, 0};
inline constexpr THTTPAPI_VERSION HTTPAPI_VERSION_2{2, 0};

/// Handles and ids are never used twice; 0 stands for none.
using THTTP_QUEUE_HANDLE = std::uint64_t;
using THTTP_SERVER_SESSION_ID = std::uint64_t;
using THTTP_URL_GROUP_ID = std::uint64_t;
using THTTP_URL_CONTEXT = std::uint64_t;
using THTTP_REQUEST_ID = std::uint64_t;
using THTTP_CONNECTION_ID = std::uint64_t;

inline constexpr std::uint32_t HTTP_INITIALIZE_SERVER = 1;
inline constexpr std::uint32_t HTTP_INITIALIZE_CONFIG = 2;

inline constexpr std::uint32_t HTTP_CREATE_REQUEST_QUEUE_FLAG_OPEN_EXISTING = 1;
inline constexpr std::uint32_t HTTP_CREATE_REQUEST_QUEUE_FLAG_CONTROLLER = 2;

inline constexpr std::uint32_t HTTP_SEND_RESPONSE_FLAG_DISCONNECT = 1;
inline constexpr std::uint32_t HTTP_SEND_RESPONSE_FLAG_MORE_DATA = 2;

// Requests

enum THTTP_VERB : std::uint8_t {
    HttpVerbUnparsed,
    HttpVerbUnknown,
    HttpVerbInvalid,
    HttpVerbOPTIONS,
    HttpVerbGET,
    HttpVerbHEAD,
    HttpVerbPOST,
    HttpVerbPUT,
    HttpVerbDELETE,
    HttpVerbTRACE,
    HttpVerbCONNECT,
    HttpVerbTRACK,
    HttpVerbMOVE,
    HttpVerbCOPY,
    HttpVerbPROPFIND,
    /// PATCH as well.
    HttpVerbPROPPATCH,
    HttpVerbMKCOL,
    HttpVerbLOCK,
    HttpVerbUNLOCK,
    HttpVerbSEARCH,
    HttpVerbMaximum
};

/// The request headers that have a place of their own.
enum THTTP_HEADER_ID : std::uint8_t {
    HttpHeaderCacheControl,
    HttpHeaderConnection,
    HttpHeaderDate,
    HttpHeaderKeepAlive,
    HttpHeaderPragma,
    HttpHeaderTrailer,
    HttpHeaderTransferEncoding,
    HttpHeaderUpgrade,
    HttpHeaderVia,
    HttpHeaderWarning,
    HttpHeaderAllow,
    HttpHeaderContentLength,
    HttpHeaderContentType,
    HttpHeaderContentEncoding,
    HttpHeaderContentLanguage,
    HttpHeaderContentLocation,
    HttpHeaderContentMd5,
    HttpHeaderContentRange,
    HttpHeaderExpires,
    HttpHeaderLastModified,
    HttpHeaderAccept,
    HttpHeaderAcceptCharset,
    HttpHeaderAcceptEncoding,
    HttpHeaderAcceptLanguage,
    HttpHeaderAuthorization,
    HttpHeaderCookie,
    HttpHeaderExpect,
    HttpHeaderFrom,
    HttpHeaderHost,
    HttpHeaderIfMatch,
    HttpHeaderIfModifiedSince,
    HttpHeaderIfNoneMatch,
    HttpHeaderIfRange,
    HttpHeaderIfUnmodifiedSince,
    HttpHeaderMaxForwards,
    HttpHeaderProxyAuthorization,
    HttpHeaderReferer,
    HttpHeaderRange,
    HttpHeaderTe,
    HttpHeaderTranslate,
    HttpHeaderUserAgent,
    HttpHeaderRequestMaximum
};

struct THTTP_HEADER {
    std::string_view Name;
    std::string_view Value;
};

struct THTTP_REQUEST_HEADERS {
    /// Empty when absent. The values of a repeated header are joined by ", ", those of Cookie by "; ".
    std::array<std::string_view, HttpHeaderRequestMaximum> KnownHeaders;
    /// In the order sent.
    std::vector<THTTP_HEADER> UnknownHeaders;
};

/// The URL of a request. Its path is percent-decoded once and has no backslash and no dot segment, so it may hold a
/// '?', '#' or '%' that means just that character: take the pieces rather than parsing `FullUrl`.
struct THTTP_COOKED_URL {
    /// "http://localhost:8080/a b?x=%20"
    std::string_view FullUrl;
    /// "localhost:8080": the host and port that the client named, with the scheme's default port when it named none;
    /// the address and port that it connected to when it named no host at all.
    std::string_view Host;
    /// "/a b"
    std::string_view AbsPath;
    /// "?x=%20", as sent; empty when there is none.
    std::string_view QueryString;
};

struct THTTP_TRANSPORT_ADDRESS {
    /// "127.0.0.1", "::1", "fe80::1%2"
    std::string_view RemoteAddress;
    std::string_view LocalAddress;
    std::uint16_t RemotePort = 0;
    std::uint16_t LocalPort = 0;
};

/// A received request. It owns the text that its members point to, and one thread at a time uses it.
///
/// Destroying it before its reply is complete closes the connection, so a request that is dropped leaks nothing.
/// It may outlive its queue.
struct THTTP_REQUEST {
    THTTP_REQUEST() = default;
    THTTP_REQUEST(const THTTP_REQUEST&) = delete;
    THTTP_REQUEST& operator=(const THTTP_REQUEST&) = delete;
    virtual ~THTTP_REQUEST() = default;

    THTTP_REQUEST_ID RequestId = 0;
    THTTP_CONNECTION_ID ConnectionId = 0;
    /// What the matching prefix was registered with.
    THTTP_URL_CONTEXT UrlContext = 0;
    THTTP_VERSION Version;
    THTTP_VERB Verb = HttpVerbUnparsed;
    /// Whether it came over TLS.
    bool Secure = false;
    /// The method and the target as sent.
    std::string_view Method;
    std::string_view RawUrl;
    THTTP_COOKED_URL CookedUrl;
    THTTP_TRANSPORT_ADDRESS Address;
    THTTP_REQUEST_HEADERS Headers;

protected:
    friend struct THttpRequestRelease;
    /// Ends the use of the record. The service keeps its own records, and their memory, for requests to come.
    virtual void Release() noexcept { delete this; }
};
using PHTTP_REQUEST = THTTP_REQUEST*;

struct THttpRequestRelease {
    void operator()(THTTP_REQUEST* request) const noexcept { request->Release(); }
};
using THttpRequestPtr = std::unique_ptr<THTTP_REQUEST, THttpRequestRelease>;

// Replies

inline constexpr std::uint64_t HTTP_BYTE_RANGE_TO_EOF = ~std::uint64_t{0};

/// A range of an open regular file. The descriptor stays the caller's, and its position is not moved.
struct THTTP_FILE_CHUNK {
    int FileHandle = -1;
    std::uint64_t StartingOffset = 0;
    std::uint64_t Length = HTTP_BYTE_RANGE_TO_EOF;
};

/// A piece of a body: bytes in memory, or a range of a file.
using THTTP_DATA_CHUNK = std::variant<std::string_view, THTTP_FILE_CHUNK>;
using PHTTP_DATA_CHUNK = THTTP_DATA_CHUNK*;

/// What it points to is needed only until the call that sends it returns.
struct THTTP_RESPONSE {
    /// Anything outside 200 to 999 is sent as 500.
    std::uint16_t StatusCode = 200;
    std::string_view Reason = "OK";
    std::span<const THTTP_HEADER> Headers;
    std::span<const THTTP_DATA_CHUNK> EntityChunks;
};
using PHTTP_RESPONSE = THTTP_RESPONSE*;

// Properties

enum THTTP_SERVER_PROPERTY : std::uint8_t {
    /// Of a session, URL group or queue: a THTTP_ENABLED_STATE. Requests for what is inactive get 503.
    HttpServerStateProperty,
    /// Of a queue: how many requests may wait for a receiver that has fallen behind; more get 503.
    HttpServerQueueLengthProperty,
    /// Of a queue: a THTTP_503_RESPONSE_VERBOSITY.
    HttpServer503VerbosityProperty,
    /// Of a URL group: the handle of the queue that gets its requests, or 0.
    HttpServerBindingProperty
};

enum THTTP_ENABLED_STATE : std::uint8_t { HttpEnabledStateActive, HttpEnabledStateInactive };

/// At the basic level the connection is closed instead of answered; at the full level the reply says why.
enum THTTP_503_RESPONSE_VERBOSITY : std::uint8_t {
    Http503ResponseVerbosityBasic,
    Http503ResponseVerbosityLimited,
    Http503ResponseVerbosityFull
};

// Machine-wide configuration

/// Keeps a URL prefix, and everything below it, for the accounts that the descriptor allows.
struct THTTP_SERVICE_CONFIG_URLACL_SET {
    std::string UrlPrefix;
    /// Such as "D:(A;;GX;;;www-data)".
    std::string SecurityDescriptor;
};

/// One of the addresses that a prefix with the host "+" or "*" listens on.
struct THTTP_SERVICE_CONFIG_IP_LISTEN_PARAM {
    /// Numeric; an IPv6 address may end in '%' and its scope id.
    std::string Address;
};

/// The certificate that serves HTTPS on a port.
struct THTTP_SERVICE_CONFIG_SSL_SET {
    /// Numeric. "0.0.0.0" serves every address that has no binding of its own.
    std::string Address = "0.0.0.0";
    std::uint16_t Port = 0;
    /// The 20 bytes of the certificate's SHA-1 thumbprint.
    std::string SslHash;
    /// A GUID, as text, that tells who made the binding.
    std::string AppId;
    /// Empty means "my".
    std::string SslCertStoreName;

    bool operator==(const THTTP_SERVICE_CONFIG_SSL_SET&) const = default;
};

enum THTTP_SERVICE_CONFIG_ID : std::uint8_t {
    HttpServiceConfigIPListenList,
    HttpServiceConfigSSLCertInfo,
    HttpServiceConfigUrlAclInfo
};

/// Its alternatives are in the order of THTTP_SERVICE_CONFIG_ID.
using THTTP_SERVICE_CONFIG_RECORD =
    std::variant<THTTP_SERVICE_CONFIG_IP_LISTEN_PARAM, THTTP_SERVICE_CONFIG_SSL_SET, THTTP_SERVICE_CONFIG_URLACL_SET>;

}  // namespace corvane
