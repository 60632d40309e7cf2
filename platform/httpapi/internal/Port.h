#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/httpapi/HttpTypes.h"
#include "platform/httpapi/internal/Address.h"
#include "platform/httpapi/internal/Poller.h"
#include "platform/httpapi/internal/Url.h"
#include "platform/rtl/SystemError.h"

namespace corvane::httpapi {

struct TUrlGroup;

/// A registered prefix.
struct TRoute {
    /// Raises EOSError when the listen list cannot be read.
    TRoute(TUrlPrefix prefix, const TUrlGroup& group, THTTP_URL_CONTEXT context);

    TUrlPrefix Prefix;
    const TUrlGroup* Group;
    THTTP_URL_CONTEXT Context;
    /// Where it can be reached.
    std::vector<TSockAddr> Addresses;
    /// Whether the request has to name the prefix's host; otherwise reaching one of the addresses is enough.
    bool NeedsHostName = false;
};

struct TListener {
    TSockAddr Address;
    TFileDescriptor Socket;
    std::uint64_t Id;
};

/// A TCP port: the prefixes that share it, and the fewest sockets that serve them all.
class TPort {
public:
    TPort(const TPoller& poller, std::uint16_t number, bool secure)
        : FPoller(poller), FNumber(number), FSecure(secure) {}

    bool IsSecure() const { return FSecure; }
    bool IsEmpty() const { return FRoutes.empty(); }
    std::span<const TListener> GetListeners() const { return FListeners; }

    /// A failure leaves the port as it was.
    TErrorCode Add(TRoute route);
    /// Removes a prefix of a group, or all of them for null. False when there was none.
    bool Remove(const TUrlGroup& group, const TUrlPrefix* prefix);

    /// The route with the longest path; among those, "+" goes before a host, and a host before "*".
    const TRoute* FindRoute(const THTTP_REQUEST& request, const TSockAddr& localAddress) const;

private:
    std::vector<TSockAddr> NeededAddresses() const;
    TErrorCode UpdateListeners();
    TErrorCode Listen(const TSockAddr& address);

    const TPoller& FPoller;
    const std::uint16_t FNumber;
    const bool FSecure;
    std::vector<TRoute> FRoutes;
    std::vector<TListener> FListeners;
};

}  // namespace corvane::httpapi
