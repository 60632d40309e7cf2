#pragma once

#include <string>
#include <string_view>

#include "network/uCvHTTPBase.h"

namespace corvane {

/// A call of a client's platform library failed.
class ECvHTTPClientApiException : public ECvHTTPApiException {
public:
    ECvHTTPClientApiException(std::string_view sender, TErrorCode errorCode, std::string_view errorMsg,
                              std::string_view serverError);

    const std::string& GetServerError() const { return FServerError; }

private:
    std::string FServerError;
};

class ECvHTTPTimeOut : public ECvHTTPClientApiException {
public:
    using ECvHTTPClientApiException::ECvHTTPClientApiException;
};

/// The server cannot be reached, or the connection to it broke.
class ECvHTTPConnect : public ECvHTTPClientApiException {
public:
    using ECvHTTPClientApiException::ECvHTTPClientApiException;
};

}  // namespace corvane
