/*
 * Translates platform result codes into sentences, and errno values into those codes. A failed
 * system call goes through RaiseLastOSError, which maps errno with ErrorCodeOfErrno and throws an
 * EOSError carrying both the code and the system's own wording. SysErrorMessage serves a bare code
 * from the constant table, which RaiseLastOSError does not consult, so the two can word the same
 * failure differently.
 */
#include "platform/rtl/SystemError.h"

#include <cerrno>
#include <system_error>

namespace corvane {
namespace {

struct TErrorText {
    TErrorCode Code;
    std::string_view Text;
};

// Each code has one row, as the search stops at the first match. A code without a row is still
// reported, but only by its number.
constexpr TErrorText cErrorTexts[] = {
    {NO_ERROR, "No error."},
    {ERROR_FILE_NOT_FOUND, "There is no such file or object."},
    {ERROR_PATH_NOT_FOUND, "There is no such path."},
    {ERROR_TOO_MANY_OPEN_FILES, "Too many files are open."},
    {ERROR_ACCESS_DENIED, "Permission denied."},
    {ERROR_INVALID_HANDLE, "The handle is not open."},
    {ERROR_NOT_ENOUGH_MEMORY, "Out of memory."},
    {ERROR_INVALID_DATA, "The data is malformed."},
    {ERROR_NOT_READY, "It is not ready."},
    {ERROR_GEN_FAILURE, "The operating system reported a failure."},
    {ERROR_SHARING_VIOLATION, "The address or file is in use by another program."},
    {ERROR_HANDLE_EOF, "There is no more data to read."},
    {ERROR_NOT_SUPPORTED, "The operation is not supported."},
    {ERROR_BAD_NETPATH, "The other machine cannot be reached."},
    {ERROR_INVALID_PASSWORD, "The password is wrong."},
    {ERROR_INVALID_PARAMETER, "An argument is not valid."},
    {ERROR_BROKEN_PIPE, "The other end has closed the pipe."},
    {ERROR_DISK_FULL, "The disk is full."},
    {ERROR_SEM_TIMEOUT, "The wait timed out."},
    {ERROR_INSUFFICIENT_BUFFER, "The buffer is too small."},
    {ERROR_INVALID_NAME, "The name is not valid."},
    {ERROR_ALREADY_EXISTS, "It exists already."},
    {ERROR_PIPE_BUSY, "The pipe has no free instance."},
    {ERROR_NO_DATA, "The pipe is closing."},
    {ERROR_PIPE_NOT_CONNECTED, "The pipe is not connected."},
    {ERROR_MORE_DATA, "There is more data than the buffer holds."},
    {ERROR_NO_MORE_ITEMS, "There are no more items."},
    {ERROR_OPERATION_ABORTED, "The operation was cancelled."},
    {ERROR_IO_PENDING, "The operation is still in progress."},
    {ERROR_NOT_FOUND, "There is no such item."},
    {ERROR_INVALID_NETNAME, "The address does not belong to this machine."},
    {ERROR_CONNECTION_INVALID, "The connection no longer exists."},
    {ERROR_NO_SUCH_LOGON_SESSION, "The certificate is missing or has no private key."},
    {ERROR_LOGON_FAILURE, "The user name or the password is wrong."},
    {ERROR_TIMEOUT, "The operation timed out."},
};

}  // namespace

std::string SysErrorMessage(TErrorCode code) {
    for (const auto& entry : cErrorTexts)
        if (entry.Code == code)
            return std::string(entry.Text);
    // Keeps the form of a sentence for codes outside the table: 1234 gives "Error 1234."
    return "Error " + std::to_string(code) + ".";
}

// Several errno values share one code, so the mapping cannot be reversed.
TErrorCode ErrorCodeOfErrno(int error) {
    switch (error) {
        case 0: return NO_ERROR;
        case ENOENT: return ERROR_FILE_NOT_FOUND;
        case ENOTDIR: return ERROR_PATH_NOT_FOUND;
        case EMFILE:
        case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return ERROR_ACCESS_DENIED;
        case EBADF: return ERROR_INVALID_HANDLE;
        case ENOMEM:
        case ENOBUFS: return ERROR_NOT_ENOUGH_MEMORY;
        case EADDRINUSE: return ERROR_SHARING_VIOLATION;
        case EADDRNOTAVAIL: return ERROR_INVALID_NETNAME;
        // On Linux ENOTSUP has the same value as EOPNOTSUPP, so a case of its own would not
        // compile.
        case EOPNOTSUPP:
        case EAFNOSUPPORT: return ERROR_NOT_SUPPORTED;
        case EINVAL: return ERROR_INVALID_PARAMETER;
        case EPIPE: return ERROR_BROKEN_PIPE;
        case ENOSPC: return ERROR_DISK_FULL;
        case ENAMETOOLONG: return ERROR_INVALID_NAME;
        case EEXIST: return ERROR_ALREADY_EXISTS;
        case ECANCELED: return ERROR_OPERATION_ABORTED;
        case ECONNRESET:
        case ENOTCONN: return ERROR_CONNECTION_INVALID;
        case ETIMEDOUT: return ERROR_TIMEOUT;
        // EIO, for example, ends here. The fallback is not 0, so an unlisted error cannot pass for
        // success.
        default: return ERROR_GEN_FAILURE;
    }
}

void RaiseLastOSError(std::string_view action) {
    // Copied first, because building the message allocates memory and may change errno.
    const int error = errno;
    // With ENOENT and the action "Cannot open a.txt", the message is "Cannot open a.txt: No such
    // file or directory." and the code is ERROR_FILE_NOT_FOUND.
    throw EOSError(std::string(action) + ": " + std::generic_category().message(error) + ".", ErrorCodeOfErrno(error));
}

}  // namespace corvane
