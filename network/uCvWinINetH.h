#pragma once

// The calls of the platform's WinINet library. A call that fails raises as HttpCheckError does. All are thread-safe.

#include <cstdint>
#include <string>
#include <string_view>

#include "network/uCvHTTPClient/Exceptions.h"
#include "network/uCvHTTPClient/HeaderModifiers.h"
#include "network/uCvHTTPClient/Interfaces.h"
#include "platform/httpclient/WinINet.h"

namespace corvane {

/// The platform offers only the last.
enum TINTERNET_SERVICE_TYPE : std::uint8_t { stFTP, stGopher, stHTTP };

class ECvWinINetException : public Exception {
public:
    using Exception::Exception;
};

class ECvWinINetInvalidArgument : public ECvHTTPInvalidArgument {
public:
    using ECvHTTPInvalidArgument::ECvHTTPInvalidArgument;
};

class ECvWinINetHException : public ECvHTTPClientApiException {
public:
    ECvWinINetHException(std::string_view sender, TErrorCode errorCode, std::string_view serverError);
};

class ECvWinINetInternetTimeOut : public ECvHTTPTimeOut {
public:
    using ECvHTTPTimeOut::ECvHTTPTimeOut;
};

class ECvWinINetInternetConnect : public ECvHTTPConnect {
public:
    using ECvHTTPConnect::ECvHTTPConnect;
};

/// Falls back on WinHttpErrorMsg.
std::string WinINetErrorMsg(TErrorCode errorCode);
/// Returns for 0. Raises ECvWinINetInternetTimeOut for 12002, EAbort for 12017, ECvWinINetInternetConnect for 12029 to
/// 12031, and ECvWinINetHException for any other code.
void HttpCheckError(std::string_view sender, TErrorCode errorCode, std::string_view serverError = {});

HINTERNET InternetOpen(std::string_view userAgent, TCvHTTPAccessType accessType, bool asynchronous = false,
                       std::string_view proxy = {}, std::string_view proxyBypass = {});
HINTERNET InternetConnect(HINTERNET session, std::string_view serverName, std::uint16_t serverPort,
                          std::string_view userName, std::string_view password, TINTERNET_SERVICE_TYPE serviceType,
                          bool passive = false);
/// Without a handle these two mean the options that new sessions start with.
void InternetSetOption(HINTERNET handle, std::uint32_t option, const TInternetOptionValue& value);
TInternetOptionValue InternetQueryOption(HINTERNET handle, std::uint32_t option);
/// The accept types are separated by semicolons; without any, all are accepted.
HINTERNET HttpOpenRequest(HINTERNET connection, std::string_view verb, std::string_view objectName, std::uint32_t flags,
                          std::string_view version = {}, std::string_view referrer = {},
                          std::string_view acceptTypes = {});
/// The first value; empty when there is none. A name goes with HTTP_QUERY_CUSTOM, and only with that.
std::string HttpQueryInfo(HINTERNET request, std::uint32_t infoLevel, std::string_view name = {});
void HttpAddRequestHeaders(HINTERNET request, std::string_view headers, THTTP_ADDREQ_FLAGS modifiers);
void InternetCloseHandle(HINTERNET handle, bool raise);

}  // namespace corvane
