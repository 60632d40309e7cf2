#pragma once

namespace corvane {

/// What a socket call returns when it fails.
inline constexpr int SOCKET_ERROR = -1;

/// Why the calling thread's last socket call failed, as a socket error code: 10061 for a refused connection.
int WSAGetLastError();

}  // namespace corvane
