#pragma once

#include <string>

#include "platform/rtl/SystemError.h"

namespace corvane {

class ECvNamedPipe : public Exception {
public:
    ECvNamedPipe(TErrorCode errorCode, std::string message) : Exception(std::move(message)), FErrorCode(errorCode) {}
    /// With the system's text for the code.
    explicit ECvNamedPipe(TErrorCode errorCode) : ECvNamedPipe(errorCode, SysErrorMessage(errorCode)) {}

    TErrorCode GetErrorCode() const { return FErrorCode; }

private:
    TErrorCode FErrorCode;
};

class ECvNamedPipeConnectError : public ECvNamedPipe {
public:
    using ECvNamedPipe::ECvNamedPipe;
};

class ECvNamedPipeWriteError : public ECvNamedPipe {
public:
    using ECvNamedPipe::ECvNamedPipe;
};

class ECvNamedPipeReadError : public ECvNamedPipe {
public:
    using ECvNamedPipe::ECvNamedPipe;
};

class ECvNamedPipeReadTimeOut : public ECvNamedPipe {
public:
    using ECvNamedPipe::ECvNamedPipe;
};

}  // namespace corvane
