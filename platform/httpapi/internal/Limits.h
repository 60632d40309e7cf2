#pragma once

#include <cstdint>

namespace corvane::httpapi {

/// What a client may cost. Times are in milliseconds.
struct TLimits {
    std::uint64_t MaxHeaderBytes = 64 << 10;
    std::uint64_t MaxBodyBytes = 256 << 20;
    /// For the copies of all replies that wait for slow readers.
    std::uint64_t MaxBacklogBytes = 256 << 20;
    /// How many workers may be held up by slow clients: by long bodies, and by replies beyond the backlog.
    std::uint64_t MaxWaitingWorkers = 96;
    /// For all of a request's headers, the TLS handshake included.
    std::uint64_t HeaderTimeout = 30'000;
    std::uint64_t IdleTimeout = 120'000;
    /// How far a body or a reply may fall behind MinBytesPerSecond.
    std::uint64_t BodyTimeout = 30'000;
    std::uint64_t ReplyTimeout = 60'000;
    std::uint64_t MinBytesPerSecond = 500;

    /// The defaults, changed by the machine-wide settings. Raises EOSError when those are unreadable or malformed.
    static TLimits Load();
};

}  // namespace corvane::httpapi
