#include "network/uCvIPHelper/SocketErrors.h"

#include <algorithm>
#include <utility>

#include "platform/net/SocketError.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr std::pair<int, std::string_view> cSocketErrorTexts[] = {
    {10004, "Interrupted system call (%d)."},
    {10009, "Bad file number (%d)."},
    {10013, "Access denied (%d)."},
    {10014, "Bad address (%d)."},
    {10022, "Invalid argument (%d)."},
    {10024, "Too many open files (%d)."},
    {10035, "Operation would block. (%d) "},
    {10036, "Operation now in progress (%d)."},
    {10037, "Operation already in progress (%d)."},
    {10038, "Socket operation on non-socket (%d)."},
    {10039, "Destination address required (%d)."},
    {10040, "Message too long (%d)."},
    {10041, "Protocol wrong type for socket (%d)."},
    {10042, "Bad protocol option (%d)."},
    {10043, "Protocol not supported (%d)."},
    {10044, "Socket type not supported (%d)."},
    {10045, "Operation not supported on socket (%d)."},
    {10046, "Protocol family not supported (%d)."},
    {10047, "Address family not supported by protocol family (%d)."},
    {10048, "Address already in use (%d)."},
    {10049, "Cannot assign requested address (%d)."},
    {10050, "Network is down (%d)."},
    {10051, "Network is unreachable (%d)."},
    {10052, "Net dropped connection or reset (%d)."},
    {10053, "Software caused connection abort (%d)."},
    {10054, "Connection reset by peer (%d)."},
    {10055, "No buffer space available (%d)."},
    {10056, "Socket is already connected (%d)."},
    {10057, "Socket is not connected (%d)."},
    {10058, "Cannot send or receive after socket is closed (%d)."},
    {10059, "Too many references, cannot splice (%d)."},
    {10060, "Connection timed out (%d)."},
    {10061, "Connection refused (%d)."},
    {10062, "Too many levels of symbolic links (%d)."},
    {10063, "File name too long (%d)."},
    {10064, "Host is down (%d)."},
    {10065, "No route to host (%d)."},
    {10066, "Directory not empt (%d)y"},
};

}  // namespace

std::string SocketErrorText(int socketErrorCode) {
    for (const auto& [code, text] : cSocketErrorTexts)
        if (code == socketErrorCode)
            return Format(text, code);
    return Format("Socket Error # %d", socketErrorCode);
}

ECvSocketError::ECvSocketError(int socketErrorCode, std::string_view message)
    : Exception(Concat(message, message.empty() ? "" : "\r\n", SocketErrorText(socketErrorCode))),
      FSocketErrorCode(socketErrorCode) {}

void CvCheckSocketResult(int result, std::initializer_list<int> ignore) {
    if (result != SOCKET_ERROR)
        return;
    if (const int code = WSAGetLastError(); std::ranges::find(ignore, code) == ignore.end())
        throw ECvSocketError::CreateError(code);
}

}  // namespace corvane
