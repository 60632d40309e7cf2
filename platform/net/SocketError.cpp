#include "platform/net/SocketError.h"

#include <cerrno>
#include <utility>

namespace corvane {
namespace {

constexpr int cSocketErrorBase = 10000;

constexpr std::pair<int, int> cSocketErrors[] = {
    {0, 0},
    {EPERM, 10013},
    {EAGAIN, 10035},
    {EINPROGRESS, 10036},
    {EALREADY, 10037},
    {ENOTSOCK, 10038},
    {EDESTADDRREQ, 10039},
    {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},
    {ENOPROTOOPT, 10042},
    {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},
    {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},
    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},
    {ENETUNREACH, 10051},
    {ENETRESET, 10052},
    {ECONNABORTED, 10053},
    {EPIPE, 10053},
    {ECONNRESET, 10054},
    {ENOBUFS, 10055},
    {ENOMEM, 10055},
    {EISCONN, 10056},
    {ENOTCONN, 10057},
    {ESHUTDOWN, 10058},
    {ETOOMANYREFS, 10059},
    {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},
    {ELOOP, 10062},
    {ENAMETOOLONG, 10063},
    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},
    {ENOTEMPTY, 10066},
};

}  // namespace

int WSAGetLastError() {
    const int error = errno;
    for (const auto& [systemError, socketError] : cSocketErrors)
        if (systemError == error)
            return socketError;
    // The classic errors up to ERANGE keep their numbers. Others would collide with the table's, so they count as a
    // failed system call.
    return error <= ERANGE ? cSocketErrorBase + error : 10107;
}

}  // namespace corvane
