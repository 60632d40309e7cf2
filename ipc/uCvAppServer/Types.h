#pragma once

// The application server's enumerations and exceptions.

#include <cstdint>
#include <string>
#include <string_view>

#include "network/uCvHTTPBase.h"

namespace corvane {

/// What a permission is asked for.
enum TCvAppServerRequestEntry : std::uint8_t { reqHTML, reqJSON, reqREST, reqDOC, reqSOAP, reqWSDL };

/// The refusals are answered with 401, 403 and 402.
enum TCvAppServerPermission : std::uint8_t { permOK, permUnauthorized, permForbidden, permUnlicensed };

enum TCvInvokerMainType : std::uint8_t { imtHTML, imtSOAP, imtJSON, imtJSONP, imtREST };

enum TCvInvokerSubType : std::uint8_t {
    istHTML,
    istSOAP_GET,
    istSOAP_POST,
    istJSON_GET,
    istJSON_POST,
    istJSONP,
    istREST_GET,
    istREST_POST,
    istREST_PUT,
    istREST_DELETE,
    istREST_PATCH
};

/// A module or an event was used in a way that cannot work.
class ECvAppServerException : public Exception {
public:
    using Exception::Exception;
};

/// Ends a call with an HTTP status, and with a text of the application's choice as the reply's "errorCode".
class ECvAppServerHTTPException : public ECvHTTPException {
public:
    ECvAppServerHTTPException(std::string errorCode, std::string message, int httpErrorCode)
        : ECvHTTPException(std::move(message), httpErrorCode), FErrorCodeText(std::move(errorCode)) {}

    /// The status is `GetHTTPStatus().StatusCode`.
    const std::string& GetErrorCode() const { return FErrorCodeText; }

private:
    std::string FErrorCodeText;
};

}  // namespace corvane
