#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/rtl/Exception.h"

namespace corvane {

std::string SocketErrorText(int socketErrorCode);

class ECvSocketError : public Exception {
public:
    /// The message is the text of the code, below `message` if there is one.
    static ECvSocketError CreateError(int socketErrorCode, std::string_view message = {}) {
        return ECvSocketError(socketErrorCode, message);
    }

    int GetSocketErrorCode() const { return FSocketErrorCode; }

protected:
    ECvSocketError(int socketErrorCode, std::string_view message);

private:
    int FSocketErrorCode;
};

/// The peer did not answer in time.
class ECvSocketWaitForData : public Exception {
public:
    using Exception::Exception;
};

class ECvSocketNoConnection : public Exception {
public:
    using Exception::Exception;
};

/// The connection ended in the middle of a reply.
class ECvSocketNotAllDataRetrieved : public Exception {
public:
    using Exception::Exception;
};

/// Takes the result of a socket call. When that failed, raises ECvSocketError unless its error is one to ignore.
void CvCheckSocketResult(int result, std::initializer_list<int> ignore = {});

}  // namespace corvane
