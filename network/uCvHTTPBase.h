#pragma once

// What the HTTP server and the HTTP clients share.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "network/uCvHTTPBase/Cookies.h"
#include "network/uCvHTTPBase/OAuth.h"
#include "platform/common/Exceptions.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Streams.h"

namespace corvane {

enum TCvHTTPMethod : std::uint8_t {
    httpTRACE,
    httpCONNECT,
    httpOPTIONS,
    httpHEAD,
    httpGET,
    httpDELETE,
    httpPOST,
    httpPUT,
    httpPATCH
};
using TCvHTTPMethods = TCvSet<TCvHTTPMethod>;

/// A method from httpTRACE to httpDELETE.
using TCvHTTPNoBodyMethod = TCvHTTPMethod;
/// A method from httpPOST to httpPATCH.
using TCvHTTPBodyMethod = TCvHTTPMethod;
constexpr bool IsBodyMethod(TCvHTTPMethod method) {
    return method >= httpPOST;
}

enum TCvHTTPVersion : std::uint8_t { HTTP1_0, HTTP1_1 };
enum TCvHTTPCompression : std::uint8_t { identity, deflate };
enum TCvHTTPAuthentication : std::uint8_t {
    authNone,
    authBasic,
    authDigest,
    authNTLM,
    authNEGIOTIATE,
    authPassport,
    authOAuth2,
    authOther
};
enum TCvHTTPAcceptContentType : std::uint8_t { ctANSI, ctISO_10646_UCS2, ctUTF8 };
enum TCvHTTRedirectPolicy : std::uint8_t { rdpNever, rdpDisallowHttpsToHttp, rdpAlways };

void Describe(TCvTypeBuilder<TCvHTTPVersion>& type);
void Describe(TCvTypeBuilder<TCvHTTPAuthentication>& type);
void Describe(TCvTypeBuilder<TCvHTTRedirectPolicy>& type);

inline constexpr std::array<std::string_view, httpPATCH + 1> CvHTTPMethod = {
    "TRACE", "CONNECT", "OPTIONS", "HEAD", "GET", "DELETE", "POST", "PUT", "PATCH"};
inline constexpr std::array<std::string_view, HTTP1_1 + 1> CvHTTPVersion = {"HTTP/1.0", "HTTP/1.1"};

/// The pieces of a URL; the examples are those of "ftp://user:pw@host:2121/a/b/c.html?x=1#top". Nothing is
/// percent-decoded.
struct TCvURLData {
    TCvURLData() = default;
    /// As CvDecodeURL, but an empty text gives an empty record.
    explicit TCvURLData(std::string_view url);

    /// Parses a URL that is split already, so that the path may hold a '?' or '#'. The record's memory is used again.
    /// `origin` is all that precedes the path; `query` and `fragment` come without their '?' and '#'.
    void Decode(std::string_view url, std::string_view origin, std::string_view path, std::string_view query,
                std::string_view fragment);

    std::string URL;
    /// "http" when the URL names none.
    std::string Scheme;
    std::string Username;
    std::string Password;
    /// An IPv6 address keeps its brackets.
    std::string Hostname;
    /// The scheme's default when the URL names none; 0 when it has no default.
    std::uint16_t Port = 0;
    /// "ftp://host:2121"; without the port when that is the scheme's default.
    std::string Origin;
    /// "/a/b/c.html?x=1#top"
    std::string Resource;
    /// "/a/b/c.html"
    std::string FilePath;
    /// "a/b"
    std::string SubPath;
    /// "c.html"
    std::string Document;
    /// "ftp://host:2121/a/b/c.html"
    std::string DocumentUri;
    /// "x=1"
    std::string QueryString;
    /// "top"
    std::string Fragment;
};

/// The text must not be empty. Raises EInvalidArgument when it is no URL.
TCvURLData CvDecodeURL(std::string_view url);
/// The same for bytes in a code page.
TCvURLData CvDecodeURL(std::string_view bytes, std::uint16_t codePage);

/// Percent-encodes a text for use as one piece of a URL.
std::string CvURLEncode(std::string_view text);
/// Undoes percent-encoding, and reads "+" as a space.
std::string CvURLDecode(std::string_view text);
/// Decodes all of the source.
void CvURLDecode(TStream& source, TStream& destination);

struct TCvHTTPStatus {
    std::uint16_t StatusCode = 0;
    std::string StatusMsg;
};

/// The reason phrase of a status code; empty for one that is not known.
std::string_view HttpStatusMsg(std::uint32_t statusCode);

class TCvCredentials : public TPersistent {
public:
    std::string UserName;
    /// Read from stored properties, but never written to them.
    std::string Password;

    static void Describe(TCvTypeBuilder<TCvCredentials, TPersistent>& type);

protected:
    void AssignTo(TPersistent& destination) const override;
};

/// Ends a request with the HTTP status that is its error code.
class ECvHTTPException : public ECvException {
public:
    using ECvException::ECvException;

    /// The code, or 500 when that is not positive, and the message.
    TCvHTTPStatus GetHTTPStatus() const;
};

class ECvHTTPForbidden : public ECvHTTPException {
public:
    using ECvHTTPException::ECvHTTPException;
};

class ECvHTTPNotFound : public ECvHTTPException {
public:
    using ECvHTTPException::ECvHTTPException;
};

/// Credentials are missing or wrong. The server adds a Basic challenge for authBasic, and a Digest challenge otherwise.
class ECvHTTPAuthenticationFailure : public ECvHTTPException {
public:
    ECvHTTPAuthenticationFailure(TCvHTTPAuthentication authenticationType, std::string message, int errorCode)
        : ECvHTTPException(std::move(message), errorCode), FAuthenticationType(authenticationType) {}

    TCvHTTPAuthentication GetAuthenticationType() const { return FAuthenticationType; }

private:
    TCvHTTPAuthentication FAuthenticationType;
};

/// The user has logged off: the server answers with the status and no challenge.
class ECvHTTPLogoff : public ECvHTTPAuthenticationFailure {
public:
    using ECvHTTPAuthenticationFailure::ECvHTTPAuthenticationFailure;
};

/// The client is gone. The server sends nothing or, for a negative code, status 500, and closes the connection.
class ECvHTTPConnection : public ECvException {
public:
    using ECvException::ECvException;
};

class ECvHTTPInvalidArgument : public Exception {
public:
    using Exception::Exception;
};

/// A call of one of the system's HTTP libraries failed.
class ECvHTTPApiException : public ECvException {
public:
    ECvHTTPApiException(std::string apiFuncName, std::string message, int errorCode)
        : ECvException(std::move(message), errorCode), FApiFuncName(std::move(apiFuncName)) {}

    const std::string& GetApiFuncName() const { return FApiFuncName; }

private:
    std::string FApiFuncName;
};

}  // namespace corvane
