#pragma once

#include <memory>
#include <string_view>

namespace corvane {

class TCvAppServerSession;

/// Of the request header and of the cookie.
inline constexpr std::string_view cSessionIdName = "X-Session-Id";

/// False for the empty text and for the id of a temporary session.
constexpr bool CanNameSession(std::string_view sessionId) {
    return !sessionId.empty() && sessionId.front() != '!';
}

/// Replaces the calling thread's session without any of the effects of `SetSession`, and returns the former.
std::shared_ptr<TCvAppServerSession> ExchangeSession(std::shared_ptr<TCvAppServerSession> session);

/// `SetSession(nullptr)` if the thread has a session.
void ClearSession() noexcept;

}  // namespace corvane
