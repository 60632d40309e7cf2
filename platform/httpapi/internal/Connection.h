#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "platform/httpapi/internal/Address.h"
#include "platform/httpapi/internal/Limits.h"
#include "platform/httpapi/internal/Output.h"
#include "platform/httpapi/internal/Poller.h"
#include "platform/httpapi/internal/Request.h"
#include "platform/httpapi/internal/Transport.h"
#include "platform/rtl/Thread.h"

namespace corvane::httpapi {

class TPort;

/// What all connections share. It lasts as long as the last of them, which may be longer than the service.
struct TEnvironment {
    TEnvironment() = default;
    TEnvironment(const TEnvironment&) = delete;
    TEnvironment& operator=(const TEnvironment&) = delete;
    ~TEnvironment() { Requests->Close(); }

    const TLimits Limits = TLimits::Load();
    const std::shared_ptr<TRequestPool> Requests = std::make_shared<TRequestPool>(Limits);
    const TPoller Poller;
    std::atomic<std::uint64_t> Backlog = 0;
    std::atomic<std::uint64_t> WaitingWorkers = 0;
    /// Connections on loan to a request: the requests being answered.
    std::atomic<size_t> Lent = 0;
};

/// A client's connection.
///
/// It is either with the service, whose polling thread moves it on as events come, or on loan to a request, whose
/// thread reads and writes the socket directly. Whoever has it uses it without a lock: the mutex guards only the loan
/// itself and the news that arrives meanwhile, so the polling thread never waits for a worker's system call.
class TConnection : public std::enable_shared_from_this<TConnection> {
public:
    TConnection(std::shared_ptr<TEnvironment> environment, TFileDescriptor socket, SSL_CTX* tls,
                const TSockAddr& remote, const TSockAddr& local);

    std::uint64_t GetId() const { return FId; }
    const TSockAddr& GetLocalAddress() const { return FLocalAddress; }

    // For the service.

    struct TProgress {
        /// A request that is ready for its queue. It has the loan.
        TRequestPtr Request;
        /// The service should let go of the connection.
        bool Closed = false;
        /// The connection is lent for its TLS handshake, which the service has moved on by another thread.
        bool Handshake = false;
    };
    /// With `announce` it first calls the arrival hint, if input now would begin a request.
    TProgress HandleEvents(std::uint32_t events, const TPort& port, bool announce);
    /// Acts on a deadline that has passed. False when the service should let go of the connection.
    bool CheckDeadline(std::uint64_t now);
    /// Whether it has been waiting since before `time` for a request that has not begun or lacks its headers.
    bool IsIdleSince(std::uint64_t time);
    /// Ends the connection under whoever has it.
    void Sever();
    /// Names the signal that ends the borrower's waits.
    void SetCancellation(const std::shared_ptr<const TSignal>& signal);
    /// Names the hint of the queue that the last request went to.
    void SetArrivalHint(const std::shared_ptr<std::function<void()>>& hint);

    /// For the thread that has the connection for its handshake: moves it on, and gives the connection back.
    void Handshake();

    // For the borrower.

    struct TReception {
        TFlow Flow;
        const TStatus* Refusal = nullptr;
    };
    /// Waits for more of the request and parses it.
    TReception ReceiveBody(TRequest& request);
    /// False when the client is gone or has stalled. With `mayLeaveBacklog` it waits only briefly.
    bool Send(std::string_view head, std::span<const THTTP_DATA_CHUNK> chunks, bool mayLeaveBacklog);
    /// Puts a reply of the service's own, which ends the connection, into the backlog.
    void Refuse(const TStatus& status);
    /// False when the client is gone already.
    bool WatchDisconnect(TEvent* event);
    /// These two end the loan.
    void GiveBack(bool keepAlive);
    void Abandon();

private:
    enum class TPhase : std::uint8_t {
        Idle,
        Headers,
        Body,
        Replying,
        /// All is sent; input is discarded until the client closes, lest a reset destroy the reply on its way.
        Lingering,
        Closed
    };

    const TLimits& Limits() const { return FEnvironment->Limits; }
    void Enter(TPhase phase, std::uint64_t timeOut);
    void Credit(std::uint64_t bytes, std::uint64_t timeOut);
    void CreditDelivery(const TTransfer& transfer);
    void Revisit() const;

    /// Each returns false when the connection has to wait for an event.
    bool Step(const TPort& port);
    bool Flush();
    bool Read(const TPort& port);
    bool Discard();

    void AnnounceArrival() const;
    void Consume(std::string_view& input, const TPort& port);
    void BeginBody(const TPort& port);
    bool IsRequestReady() const;
    TRequestPtr Lend();
    void EndReply();
    /// False when the wait was cancelled.
    bool WaitFor(TFlow need, std::uint64_t until) const;
    /// Counts the borrower, or the one about to have the connection, among the waiting workers for the rest of the
    /// loan. False when there are too many.
    bool JoinWaiters();
    void LeaveWaiters();

    const std::shared_ptr<TEnvironment> FEnvironment;
    const std::uint64_t FId = NewId();
    const TSockAddr FLocalAddress;
    const std::string FRemoteText;
    const std::string FLocalText;
    const std::uint16_t FRemotePort;

    TTransport FTransport;
    TOutput FOutput;
    /// What has been read beyond the current request, and how much of that has been parsed since.
    std::string FReadAhead;
    size_t FReadAheadUsed = 0;
    TRequestPtr FRequest;
    std::shared_ptr<const TSignal> FCancellation;
    std::shared_ptr<std::function<void()>> FArrivalHint;
    std::uint64_t FPhaseStart = 0;
    std::uint64_t FDeadline = 0;
    /// Up to where the client's acknowledgements are no news: none before the reply's progress is first looked at.
    std::optional<std::uint64_t> FDelivered;
    /// How much longer the borrower waits for a body that does not move.
    std::uint64_t FBodyPatience = 0;
    TPhase FPhase = TPhase::Idle;
    bool FKeepAlive = true;
    /// False once the socket is known to be drained: the next bytes will come with an event.
    bool FMayRead = false;
    bool FIsWaiter = false;

    std::mutex FMutex;
    TEvent* FDisconnectEvent = nullptr;
    bool FOnLoan = false;
    bool FMissedInput = false;
    bool FPeerGone = false;
};

}  // namespace corvane::httpapi
