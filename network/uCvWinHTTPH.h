#pragma once

// The calls of the platform's WinHTTP library, which is loaded on first use. Unless something else is said, a call that
// fails raises as WinHttpCheckError does. All are thread-safe.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "network/uCvHTTPClient/Exceptions.h"
#include "network/uCvHTTPClient/HeaderModifiers.h"
#include "network/uCvHTTPClient/Interfaces.h"
#include "platform/httpclient/WinHttp.h"

namespace corvane {

enum TWINHTTP_OPENREQUEST_FLAG : std::uint8_t {
    orSecure,
    orEscapePercentage,
    orEscapeNullCodePage,
    orBypassProxyCache,
    orRefresh,
    orDisableEscaping,
    orDisableQueryEscaping
};
using TWINHTTP_OPENREQUEST_FLAGS = TCvSet<TWINHTTP_OPENREQUEST_FLAG>;

using TWINHTTP_ADDREQ_FLAG = THTTP_ADDREQ_FLAG;
using TWINHTTP_ADDREQ_FLAGS = THTTP_ADDREQ_FLAGS;

enum TWINHTTP_AUTH_SCHEME : std::uint8_t { asBASIC, asNTLM, asPASSPORT, asDIGEST, asNEGOTIATE };
using TWINHTTP_AUTH_SCHEMES = TCvSet<TWINHTTP_AUTH_SCHEME>;
enum TWINHTTP_AUTH_TARGET : std::uint8_t { authTargetServer, authTargetProxy };

/// What a 401 or 407 response asks for.
struct TWinHttpChallenge {
    TWINHTTP_AUTH_SCHEMES SupportedSchemes;
    TWINHTTP_AUTH_SCHEME FirstScheme = asBASIC;
    TWINHTTP_AUTH_TARGET Target = authTargetServer;
};

class ECvWinHTTPException : public Exception {
public:
    using Exception::Exception;
};

class ECvWinHTTPInvalidArgument : public ECvHTTPInvalidArgument {
public:
    using ECvHTTPInvalidArgument::ECvHTTPInvalidArgument;
};

class ECvWinHTTPHException : public ECvHTTPClientApiException {
public:
    ECvWinHTTPHException(std::string_view sender, TErrorCode errorCode, std::string_view serverError);
};

class ECvWinHTTPTimeOut : public ECvHTTPTimeOut {
public:
    using ECvHTTPTimeOut::ECvHTTPTimeOut;
};

class ECvWinHTTPConnect : public ECvHTTPConnect {
public:
    using ECvHTTPConnect::ECvHTTPConnect;
};

/// "Error 42" for a code that it does not know.
std::string WinHttpErrorMsg(TErrorCode errorCode);
/// Returns for 0. Raises ECvWinHTTPTimeOut for 12002, EAbort for 12017, ECvWinHTTPConnect for 12029 to 12031, and
/// ECvWinHTTPHException for any other code.
void WinHttpCheckError(std::string_view sender, TErrorCode errorCode, std::string_view serverError = {});

/// Does not raise when the library is missing; the first call that needs it does.
void CvLoadWinHTTP();
void CvUnloadWinHTTP();

/// Raises ECvWinHTTPInvalidArgument unless a proxy server and atProxy go together.
HINTERNET WinHttpOpen(std::string_view userAgent, TCvHTTPAccessType accessType, std::string_view proxyServer = {},
                      std::string_view proxyBypass = {}, bool asynchronous = false);
void WinHttpCloseHandle(HINTERNET handle, bool raise);
HINTERNET WinHttpConnect(HINTERNET session, std::string_view serverName, std::uint16_t port);
/// The accept types are separated by semicolons; without any, all are accepted.
HINTERNET WinHttpOpenRequest(HINTERNET connection, std::string_view verb, std::string_view objectName,
                             TWINHTTP_OPENREQUEST_FLAGS flags, std::string_view version = {},
                             std::string_view referrer = {}, std::string_view acceptTypes = {});
void WinHttpAddRequestHeaders(HINTERNET request, std::string_view headers, TWINHTTP_ADDREQ_FLAGS modifiers, bool raise);
void WinHttpSetCredentials(HINTERNET request, TWINHTTP_AUTH_TARGET target, TWINHTTP_AUTH_SCHEME scheme,
                           std::string_view userName, std::string_view password);
TWinHttpChallenge WinHttpQueryAuthSchemes(HINTERNET request);
/// Sends again, a few times, while the library asks for that. Returns the result code.
TErrorCode WinHttpSendRequest(HINTERNET request, std::string_view body, std::string_view headers, bool raise);
/// Returns the result code.
TErrorCode WinHttpReceiveResponse(HINTERNET request, bool raise);
/// The first value at any level but HTTP_QUERY_CUSTOM; nothing when the query fails.
std::optional<std::string> WinHttpQueryHeaders(HINTERNET request, std::uint32_t infoLevel);
/// All the values, joined by CR LF. A name goes with HTTP_QUERY_CUSTOM, and only with that.
std::string WinHttpQueryHeaders(HINTERNET request, std::uint32_t infoLevel, std::string_view name);
size_t WinHttpQueryDataAvailable(HINTERNET request);
size_t WinHttpReadData(HINTERNET request, std::span<std::byte> buffer);
TInternetOptionValue WinHttpQueryOption(HINTERNET handle, std::uint32_t option);
void WinHttpSetOption(HINTERNET handle, std::uint32_t option, const TInternetOptionValue& value);

}  // namespace corvane
