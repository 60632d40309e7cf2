#include "platform/httpapi/internal/Network.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "platform/httpapi/internal/Configuration.h"
#include "platform/httpapi/internal/Queue.h"
#include "platform/net/Firewall.h"
#include "platform/net/internal/NativeAddress.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeGuard.h"

namespace corvane::httpapi {
namespace {

constexpr int cAcceptsPerTurn = 64;
constexpr std::uint64_t cLongestSweepInterval = 1'000;
constexpr std::uint64_t cShortestSweepInterval = 50;
/// When descriptors run out, this many connections that have been idle for this long make way for new ones.
constexpr size_t cEvictionsPerSweep = 64;
constexpr std::uint64_t cEvictionAge = 2'000;
/// One poll may bring any number of requests at once. A queue's length counts only when its receiver lags this much.
constexpr std::uint64_t cQueueLag = 1'000;

constexpr TStatus cQueueInactive{503, "Service Unavailable: the request queue is not active"};
constexpr TStatus cQueueFull{503, "Service Unavailable: the request queue is full"};

/// Why a group's queue takes no request now; null when it does.
const TStatus* Obstacle(const TUrlGroup& group, std::uint64_t now) {
    const TQueue* queue = group.Queue;
    if (!queue || queue->ShutDown || !queue->Active || !group.Active || (group.Session && !group.Session->Active))
        return &cQueueInactive;
    if (queue->Waiting.size() >= queue->MaxLength && now - queue->Waiting.front().Arrival >= cQueueLag)
        return &cQueueFull;
    return nullptr;
}

}  // namespace

TErrorCode TNetwork::AddUrl(const TUrlGroup& group, std::string_view url, THTTP_URL_CONTEXT context) {
    const auto prefix = TUrlPrefix::Parse(url);
    if (!prefix)
        return ERROR_INVALID_PARAMETER;
    if (!MayRegister(*prefix))
        return ERROR_ACCESS_DENIED;
    const TScopeGuard tidy([this] { CloseUnusedPorts(); });
    TPort& port = FPorts.try_emplace(prefix->Port, GetPoller(), prefix->Port, prefix->Secure).first->second;
    return port.Add(TRoute(*prefix, group, context));
}

bool TNetwork::RemoveUrls(const TUrlGroup& group, const TUrlPrefix* prefix) {
    bool removed = false;
    for (auto& [number, port] : FPorts)
        removed |= port.Remove(group, prefix);
    CloseUnusedPorts();
    return removed;
}

void TNetwork::CloseUnusedPorts() {
    std::erase_if(FClients, [](const auto& entry) {
        const TClient& client = entry.second;
        if (client.Port->IsEmpty())
            client.Connection->Sever();
        return client.Port->IsEmpty();
    });
    std::erase_if(FPorts, [](const auto& entry) { return entry.second.IsEmpty(); });
}

int TNetwork::GetPollTimeout() const {
    if (FClients.empty() && !FStarved)
        return -1;
    return static_cast<int>(FNextSweep - std::min(FNextSweep, FNow));
}

/// Waking a thread that sleeps in the poll takes about as long as answering a small request. While at most one request
/// is being answered, a process that may keep two processors busy has one to spare, and a client that waits for each
/// reply sends its next request soon after it; so as long as events have come that soon, the poller looks again for a
/// while before it sleeps.
std::span<const epoll_event> TNetwork::Wait(std::span<epoll_event> buffer, int timeOut) {
    const TPoller& poller = GetPoller();
    if (timeOut != 0 && FEventsComeSoon && FPolicy.SparesProcessors() &&
        FEnvironment->Lent.load(std::memory_order_relaxed) <= FPolicy.LookAgainWhileAnswering) {
        const auto until = std::chrono::steady_clock::now() + FPolicy.LookAgainFor;
        do {
            if (const auto events = poller.Wait(buffer, 0); !events.empty())
                return events;
        } while (std::chrono::steady_clock::now() < until);
    }
    const auto start = std::chrono::steady_clock::now();
    const auto events = poller.Wait(buffer, timeOut);
    FEventsComeSoon = std::chrono::steady_clock::now() - start < FPolicy.LookAgainFor;
    return events;
}

void TNetwork::Handle(std::span<const epoll_event> events) {
    FNow = GetTickCount64();
    for (const epoll_event& event : events) {
        try {
            HandleEvent(event, events.size() == 1);
        } catch (const std::exception&) {
            // Out of memory, most likely. It costs this one connection.
            FClients.erase(std::uint64_t{event.data.u64});
        }
    }
    if (FNow >= FNextSweep)
        Sweep();
}

/// Only a lone event may announce its request: with more, the receiver has others to hand on first. A client that
/// hangs up sends nothing.
void TNetwork::HandleEvent(const epoll_event& event, bool isLone) {
    const std::uint64_t id = event.data.u64;
    if (const auto client = FClients.find(id); client != FClients.end()) {
        const bool announce = isLone && (event.events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) == EPOLLIN;
        auto progress = client->second.Connection->HandleEvents(event.events, *client->second.Port, announce);
        if (progress.Closed)
            FClients.erase(client);
        else if (progress.Handshake)
            FHandshakes.Add(client->second.Connection);
        else if (progress.Request)
            Dispatch(client->second, std::move(progress.Request));
        return;
    }
    for (const auto& [number, port] : FPorts)
        for (const TListener& listener : port.GetListeners())
            if (listener.Id == id)
                Accept(port, listener);
}

void TNetwork::Accept(const TPort& port, const TListener& listener) {
    // The listener is edge-triggered: unless it is drained, it has to be brought up again.
    TScopeGuard comeBack([&] { GetPoller().Revisit(listener.Socket.Get(), listener.Id); });
    for (int count = 0; count < cAcceptsPerTurn; ++count) {
        sockaddr_storage storage{};
        socklen_t size = sizeof storage;
        auto* remote = reinterpret_cast<sockaddr*>(&storage);
        TFileDescriptor socket(accept4(listener.Socket.Get(), remote, &size, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (socket) {
            if (FirewallAdmits(*remote))
                Admit(port, std::move(socket), FromNative(*remote));
        } else if (errno != ECONNABORTED) {
            if (errno != EAGAIN) {
                FStarved = true;
                FNextSweep = std::min(FNextSweep, FNow + cShortestSweepInterval);
            }
            return comeBack.Dismiss();
        }
    }
}

void TNetwork::Admit(const TPort& port, TFileDescriptor socket, const TSockAddr& remote) {
    sockaddr_storage native{};
    socklen_t size = sizeof native;
    if (getsockname(socket.Get(), reinterpret_cast<sockaddr*>(&native), &size) != 0)
        return;
    const TSockAddr local = FromNative(reinterpret_cast<const sockaddr&>(native));
    SSL_CTX* tls = port.IsSecure() ? FTlsContexts.Find(local) : nullptr;
    if (port.IsSecure() && !tls)
        return;
    const auto connection = std::make_shared<TConnection>(FEnvironment, std::move(socket), tls, remote, local);
    FClients.emplace(connection->GetId(), TClient{connection, &port});
}

void TNetwork::Dispatch(const TClient& client, TRequestPtr request) {
    const TRoute* route = client.Port->FindRoute(*request, client.Connection->GetLocalAddress());
    if (!route)
        return request->Refuse(cNotFound);
    TQueue* queue = route->Group->Queue;
    if (const TStatus* obstacle = Obstacle(*route->Group, FNow)) {
        const auto verbosity = queue ? queue->Verbosity : Http503ResponseVerbosityLimited;
        if (verbosity != Http503ResponseVerbosityBasic)
            request->Refuse(verbosity == Http503ResponseVerbosityFull ? *obstacle : cUnavailable);
        return;
    }
    request->RequestId = NewId();
    request->UrlContext = route->Context;
    client.Connection->SetCancellation(queue->Cancellation);
    client.Connection->SetArrivalHint(queue->ArrivalHint);
    queue->Waiting.push_back({std::move(request), FNow});
}

void TNetwork::Sweep() {
    const TLimits& limits = FEnvironment->Limits;
    const std::uint64_t shortest =
        std::min({limits.HeaderTimeout, limits.IdleTimeout, limits.BodyTimeout, limits.ReplyTimeout});
    FNextSweep = FNow + std::clamp(shortest / 4, cShortestSweepInterval, cLongestSweepInterval);
    std::erase_if(FClients, [this](const auto& entry) { return !entry.second.Connection->CheckDeadline(FNow); });
    if (std::exchange(FStarved, false))
        MakeRoom();
}

void TNetwork::MakeRoom() {
    size_t evicted = 0;
    std::erase_if(FClients, [&](const auto& entry) {
        const bool evict = evicted < cEvictionsPerSweep && entry.second.Connection->IsIdleSince(FNow - cEvictionAge);
        evicted += evict;
        return evict;
    });
    for (const auto& [number, port] : FPorts)
        for (const TListener& listener : port.GetListeners())
            GetPoller().Revisit(listener.Socket.Get(), listener.Id);
}

}  // namespace corvane::httpapi
