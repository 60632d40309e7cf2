#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>

#include "platform/httpapi/Scheduling.h"
#include "platform/httpapi/internal/Certificates.h"
#include "platform/httpapi/internal/Connection.h"
#include "platform/httpapi/internal/Handshakes.h"
#include "platform/httpapi/internal/Port.h"

namespace corvane::httpapi {

/// The ports and connections of the process: turns socket events into requests in queues. Not thread-safe.
class TNetwork {
public:
    TErrorCode AddUrl(const TUrlGroup& group, std::string_view url, THTTP_URL_CONTEXT context);
    /// Removes a prefix of a group, or all of them for null. False when there was none.
    bool RemoveUrls(const TUrlGroup& group, const TUrlPrefix* prefix = nullptr);

    const TPoller& GetPoller() const { return FEnvironment->Poller; }
    /// How many milliseconds may pass before `Handle` is due without events; -1 for no limit.
    int GetPollTimeout() const;
    /// Waits for events as long as `timeOut` says, and may look for them again and again for a moment before it
    /// sleeps. Apart from the network's poller it touches only what no other thread does, so it needs no lock.
    std::span<const epoll_event> Wait(std::span<epoll_event> buffer, int timeOut);
    void Handle(std::span<const epoll_event> events);

private:
    struct TClient {
        std::shared_ptr<TConnection> Connection;
        const TPort* Port;
    };

    void HandleEvent(const epoll_event& event, bool isLone);
    void Accept(const TPort& port, const TListener& listener);
    void Admit(const TPort& port, TFileDescriptor socket, const TSockAddr& remote);
    void Dispatch(const TClient& client, TRequestPtr request);
    void Sweep();
    void MakeRoom();
    void CloseUnusedPorts();

    /// Read when the service starts, so that reading it opens no file later, while the service runs.
    const TSchedulingPolicy& FPolicy = SchedulingPolicy();
    const std::shared_ptr<TEnvironment> FEnvironment = std::make_shared<TEnvironment>();
    TTlsContexts FTlsContexts;
    std::map<std::uint16_t, TPort> FPorts;
    std::unordered_map<std::uint64_t, TClient> FClients;
    /// When the current events were picked up.
    std::uint64_t FNow = 0;
    std::uint64_t FNextSweep = 0;
    /// Accepting has failed for want of descriptors or memory, and waits for the next sweep.
    bool FStarved = false;
    /// Whether the last wait for events was short, which makes looking again before sleeping worth it.
    bool FEventsComeSoon = false;
    /// Last, so that its threads have ended before anything else goes.
    THandshakes FHandshakes;
};

}  // namespace corvane::httpapi
