#pragma once

#include <string>

#include "platform/rtl/Exception.h"

namespace corvane {

/// An exception with a number beside its message.
class ECvException : public Exception {
public:
    explicit ECvException(std::string message, int errorCode = 0)
        : Exception(std::move(message)), FErrorCode(errorCode) {}

    int GetErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

}  // namespace corvane
