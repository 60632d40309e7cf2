#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/rtl/Exception.h"

namespace corvane {

/// The result code of a platform call; 0 is success.
using TErrorCode = std::uint32_t;

inline constexpr TErrorCode NO_ERROR = 0;
inline constexpr TErrorCode ERROR_FILE_NOT_FOUND = 2;
inline constexpr TErrorCode ERROR_PATH_NOT_FOUND = 3;
inline constexpr TErrorCode ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr TErrorCode ERROR_ACCESS_DENIED = 5;
inline constexpr TErrorCode ERROR_INVALID_HANDLE = 6;
inline constexpr TErrorCode ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr TErrorCode ERROR_INVALID_DATA = 13;
inline constexpr TErrorCode ERROR_NOT_READY = 21;
inline constexpr TErrorCode ERROR_GEN_FAILURE = 31;
inline constexpr TErrorCode ERROR_SHARING_VIOLATION = 32;
inline constexpr TErrorCode ERROR_HANDLE_EOF = 38;
inline constexpr TErrorCode ERROR_NOT_SUPPORTED = 50;
inline constexpr TErrorCode ERROR_BAD_NETPATH = 53;
inline constexpr TErrorCode ERROR_INVALID_PASSWORD = 86;
inline constexpr TErrorCode ERROR_INVALID_PARAMETER = 87;
inline constexpr TErrorCode ERROR_BROKEN_PIPE = 109;
inline constexpr TErrorCode ERROR_DISK_FULL = 112;
inline constexpr TErrorCode ERROR_SEM_TIMEOUT = 121;
inline constexpr TErrorCode ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr TErrorCode ERROR_INVALID_NAME = 123;
inline constexpr TErrorCode ERROR_ALREADY_EXISTS = 183;
inline constexpr TErrorCode ERROR_PIPE_BUSY = 231;
inline constexpr TErrorCode ERROR_NO_DATA = 232;
inline constexpr TErrorCode ERROR_PIPE_NOT_CONNECTED = 233;
inline constexpr TErrorCode ERROR_MORE_DATA = 234;
inline constexpr TErrorCode ERROR_NO_MORE_ITEMS = 259;
inline constexpr TErrorCode ERROR_OPERATION_ABORTED = 995;
inline constexpr TErrorCode ERROR_IO_PENDING = 997;
inline constexpr TErrorCode ERROR_NOT_FOUND = 1168;
inline constexpr TErrorCode ERROR_INVALID_NETNAME = 1214;
inline constexpr TErrorCode ERROR_CONNECTION_INVALID = 1229;
inline constexpr TErrorCode ERROR_NO_SUCH_LOGON_SESSION = 1312;
inline constexpr TErrorCode ERROR_LOGON_FAILURE = 1326;
inline constexpr TErrorCode ERROR_TIMEOUT = 1460;

/// The text of a result code, as a sentence that ends in a full stop.
std::string SysErrorMessage(TErrorCode code);

/// The result code that comes closest to an `errno` value.
TErrorCode ErrorCodeOfErrno(int error);

/// A call of the operating system failed.
class EOSError : public Exception {
public:
    EOSError(std::string message, TErrorCode errorCode) : Exception(std::move(message)), ErrorCode(errorCode) {}

    TErrorCode ErrorCode;
};

/// Raises EOSError for the current `errno`; its message is `action`, a colon and the system's reason.
[[noreturn]] void RaiseLastOSError(std::string_view action);

}  // namespace corvane
