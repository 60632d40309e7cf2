#include "platform/httpapi/internal/Connection.h"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

#include "platform/httpapi/internal/Port.h"
#include "platform/httpapi/internal/ReplyHead.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Sync.h"

namespace corvane::httpapi {
namespace {

/// A body of up to this size is complete before its request is queued.
constexpr size_t cBufferedBodyBytes = 64 << 10;
constexpr size_t cReadSize = 32 << 10;
/// So that one busy client cannot keep the polling thread from the others.
constexpr int cStepsPerTurn = 8;
constexpr std::uint64_t cSendPatience = 20;
constexpr std::uint64_t cRetryInterval = 250;
constexpr std::uint64_t cLingerTimeout = 5'000;
constexpr std::uint32_t cHangUpEvents = EPOLLRDHUP | EPOLLHUP | EPOLLERR;

}  // namespace

TConnection::TConnection(std::shared_ptr<TEnvironment> environment, TFileDescriptor socket, SSL_CTX* tls,
                         const TSockAddr& remote, const TSockAddr& local)
    : FEnvironment(std::move(environment)),
      FLocalAddress(local),
      FRemoteText(AddressText(remote)),
      FLocalText(AddressText(local)),
      FRemotePort(remote.Port),
      FTransport(std::move(socket), tls),
      FOutput(FEnvironment->Backlog) {
    Enter(TPhase::Idle, Limits().HeaderTimeout);
    if (!FEnvironment->Poller.Watch(FTransport.GetSocket(), FId))
        RaiseLastOSError("Cannot watch a connection");
}

void TConnection::Enter(TPhase phase, std::uint64_t timeOut) {
    FPhase = phase;
    FPhaseStart = GetTickCount64();
    FDeadline = FPhaseStart + timeOut;
    FDelivered.reset();
}

/// Bytes that move buy time, but never more than the time-out: a trickle does not keep a connection alive.
void TConnection::Credit(std::uint64_t bytes, std::uint64_t timeOut) {
    if (bytes > 0)
        FDeadline = std::min(FDeadline + bytes * 1000 / Limits().MinBytesPerSecond, GetTickCount64() + timeOut);
}

/// Only what the client takes beyond the room that its kernel offered when the reply was first held up buys time: the
/// bytes that its kernel and ours take into their buffers are no sign that it reads.
void TConnection::CreditDelivery(const TTransfer& transfer) {
    const auto delivery = FTransport.GetDelivery();
    if (!delivery)
        return Credit(transfer.Bytes, Limits().ReplyTimeout);
    if (!FDelivered && transfer.IsBlocked())
        FDelivered = delivery->Acknowledged + delivery->Window;
    if (FDelivered && delivery->Acknowledged > *FDelivered)
        Credit(delivery->Acknowledged - std::exchange(*FDelivered, delivery->Acknowledged), Limits().ReplyTimeout);
}

void TConnection::Revisit() const {
    FEnvironment->Poller.Revisit(FTransport.GetSocket(), FId);
}

// With the service

TConnection::TProgress TConnection::HandleEvents(std::uint32_t events, const TPort& port, bool announce) {
    // TLS may have to write in order to read.
    const bool hasInput = (events & (EPOLLIN | cHangUpEvents)) != 0 || FTransport.IsSecure();
    {
        const std::scoped_lock lock(FMutex);
        FPeerGone |= (events & cHangUpEvents) != 0;
        if (FOnLoan) {
            FMissedInput |= hasInput;
            if (FPeerGone && FDisconnectEvent)
                std::exchange(FDisconnectEvent, nullptr)->SetEvent();
            return {};
        }
        if (FPhase == TPhase::Idle && FTransport.NeedsHandshake()) {
            FOnLoan = true;
            return {.Handshake = true};
        }
    }
    // Only this thread lends the connection, so it is still not on loan.
    if (announce)
        AnnounceArrival();
    FMayRead |= hasInput;
    for (int step = 0; step < cStepsPerTurn; ++step) {
        const bool moved = Step(port);
        if (FPhase == TPhase::Closed)
            return {.Closed = true};
        if (IsRequestReady()) {
            // The worker that gets the rest of a body to wait for counts among the waiting workers from the start, so
            // that no more of them are ever out at once; beyond that the service refuses the request itself.
            if (FRequest->IsComplete() || JoinWaiters())
                return {.Request = Lend()};
            Refuse(cUnavailable);
            continue;
        }
        if (!moved)
            return {};
    }
    Revisit();
    return {};
}

bool TConnection::Step(const TPort& port) {
    if (!FOutput.IsEmpty())
        return Flush();
    switch (FPhase) {
        case TPhase::Replying: EndReply(); return true;
        case TPhase::Lingering: return Discard();
        case TPhase::Closed: return false;
        default: return Read(port);
    }
}

bool TConnection::Flush() {
    const TTransfer transfer = FOutput.WriteTo(FTransport);
    if (FPhase == TPhase::Replying)
        CreditDelivery(transfer);
    if (transfer.Flow != TFlow::Moving && !transfer.IsBlocked())
        FPhase = TPhase::Closed;
    else if (transfer.Flow == TFlow::Moving && !FOutput.IsEmpty())
        Revisit();
    return FOutput.IsEmpty();
}

bool TConnection::Discard() {
    char buffer[cReadSize];
    const ssize_t count = recv(FTransport.GetSocket(), buffer, sizeof buffer, 0);
    if (count == 0 || (count < 0 && errno != EAGAIN))
        FPhase = TPhase::Closed;
    return count > 0;
}

bool TConnection::Read(const TPort& port) {
    if (!FReadAhead.empty()) {
        std::string_view input = std::string_view(FReadAhead).substr(FReadAheadUsed);
        Consume(input, port);
        FReadAheadUsed = input.empty() ? 0 : FReadAhead.size() - input.size();
        if (input.empty())
            std::string().swap(FReadAhead);
        return true;
    }
    if (!FMayRead)
        return false;

    char buffer[cReadSize];
    const TTransfer transfer = FTransport.Read(buffer);
    if (transfer.Flow == TFlow::Moving) {
        // A short read has drained a plain socket, which saves asking again, unless its end is waiting behind the data.
        FMayRead = transfer.Bytes == sizeof buffer || FTransport.IsSecure() || FPeerGone;
        std::string_view input(buffer, transfer.Bytes);
        Consume(input, port);
        if (!input.empty())
            FReadAhead = input;
    } else if (transfer.IsBlocked()) {
        FMayRead = false;
    } else if (transfer.Flow == TFlow::Ended && FRequest && FRequest->HasBegun()) {
        Refuse(cBadRequest);
    } else {
        FPhase = TPhase::Closed;
    }
    return !transfer.IsBlocked();
}

void TConnection::Consume(std::string_view& input, const TPort& port) {
    if (!FRequest)
        FRequest = FEnvironment->Requests->Take({FRemoteText, FLocalText, FRemotePort, FLocalAddress.Port},
                                                FTransport.IsSecure());
    const size_t bodyBefore = FRequest->Body.size();
    if (const TStatus* refusal = FRequest->Parse(input))
        Refuse(*refusal);
    else if (FRequest->IsComplete())
        return;
    else if (FPhase == TPhase::Body)
        Credit(FRequest->Body.size() - bodyBefore, Limits().BodyTimeout);
    else if (FRequest->HasHeaders())
        BeginBody(port);
    else if (FPhase == TPhase::Idle && FRequest->HasBegun())
        Enter(TPhase::Headers, Limits().HeaderTimeout);
}

void TConnection::BeginBody(const TPort& port) {
    if (!port.FindRoute(*FRequest, FLocalAddress))
        return Refuse(cNotFound);
    Enter(TPhase::Body, Limits().BodyTimeout);
    if (FRequest->ExpectsContinue && FRequest->Body.empty())
        FOutput.Add("HTTP/1.1 100 Continue\r\n\r\n");
}

bool TConnection::IsRequestReady() const {
    return FRequest && (FRequest->IsComplete() || FRequest->Body.size() > cBufferedBodyBytes);
}

TRequestPtr TConnection::Lend() {
    FRequest->ConnectionId = FId;
    FRequest->Borrow(shared_from_this());
    FBodyPatience = Limits().BodyTimeout;
    FEnvironment->Lent.fetch_add(1, std::memory_order_relaxed);
    const std::scoped_lock lock(FMutex);
    FOnLoan = true;
    return std::move(FRequest);
}

void TConnection::EndReply() {
    if (FKeepAlive)
        return Enter(TPhase::Idle, Limits().IdleTimeout);
    FTransport.EndOutput();
    Enter(TPhase::Lingering, cLingerTimeout);
}

bool TConnection::CheckDeadline(std::uint64_t now) {
    if (const std::scoped_lock lock(FMutex); FOnLoan || now < FDeadline)
        return true;
    if (FPhase == TPhase::Headers || FPhase == TPhase::Body) {
        Refuse(cRequestTimeout);
        Revisit();
        return true;
    }
    if (FPhase == TPhase::Replying) {
        // The kernel reports room only when there is much of it; a slow reader may have made some.
        if (Flush())
            Revisit();
        if (FPhase == TPhase::Replying && now < FDeadline)
            return true;
        FTransport.DiscardOnClose();
    } else if (FPhase == TPhase::Idle) {
        FTransport.EndOutput();
    }
    return false;
}

bool TConnection::IsIdleSince(std::uint64_t time) {
    const std::scoped_lock lock(FMutex);
    return !FOnLoan && (FPhase == TPhase::Idle || FPhase == TPhase::Headers) && FPhaseStart < time;
}

void TConnection::Sever() {
    FTransport.Sever();
    const std::scoped_lock lock(FMutex);
    FPeerGone = true;
    if (FDisconnectEvent)
        std::exchange(FDisconnectEvent, nullptr)->SetEvent();
}

void TConnection::SetCancellation(const std::shared_ptr<const TSignal>& signal) {
    if (FCancellation != signal)
        FCancellation = signal;
}

void TConnection::Refuse(const TStatus& status) {
    const std::string text = RefusalText(status);
    TScopeGuard discard([this] { FOutput.Clear(); });
    FOutput.Add(text);
    FOutput.Keep(UINT64_MAX);
    discard.Dismiss();
    FRequest.reset();
    FKeepAlive = false;
    Enter(TPhase::Replying, Limits().ReplyTimeout);
}

void TConnection::SetArrivalHint(const std::shared_ptr<std::function<void()>>& hint) {
    if (FArrivalHint != hint)
        FArrivalHint = hint;
}

void TConnection::AnnounceArrival() const {
    if (FPhase == TPhase::Idle && !FRequest && FReadAhead.empty() && FOutput.IsEmpty() && FArrivalHint && *FArrivalHint)
        (*FArrivalHint)();
}

// On loan

/// A handshake that waits for the client comes back with the next event; one that has ended is for the service to see
/// at once, since its socket may have nothing more to say.
void TConnection::Handshake() {
    const TTransfer transfer = FTransport.Handshake();
    if (transfer.Flow != TFlow::Moving && !transfer.IsBlocked())
        FPhase = TPhase::Closed;
    bool hasWork = !transfer.IsBlocked();
    {
        const std::scoped_lock lock(FMutex);
        hasWork |= std::exchange(FMissedInput, false);
        FOnLoan = false;
    }
    if (hasWork)
        Revisit();
}

bool TConnection::WaitFor(TFlow need, std::uint64_t until) const {
    const std::uint64_t now = GetTickCount64();
    pollfd watched[] = {{FTransport.GetSocket(), static_cast<short>(need == TFlow::NeedsInput ? POLLIN : POLLOUT)},
                        {FCancellation->GetDescriptor(), POLLIN}};
    poll(watched, std::size(watched), static_cast<int>(std::clamp(until, now, now + cRetryInterval) - now));
    return watched[1].revents == 0;
}

bool TConnection::JoinWaiters() {
    if (!std::exchange(FIsWaiter, true) && ++FEnvironment->WaitingWorkers > Limits().MaxWaitingWorkers)
        LeaveWaiters();
    return FIsWaiter;
}

void TConnection::LeaveWaiters() {
    if (std::exchange(FIsWaiter, false))
        --FEnvironment->WaitingWorkers;
}

TConnection::TReception TConnection::ReceiveBody(TRequest& request) {
    FDeadline = GetTickCount64() + FBodyPatience;
    FMayRead = true;
    char buffer[cReadSize];
    TTransfer transfer;
    while ((transfer = FTransport.Read(buffer)).IsBlocked()) {
        const std::uint64_t now = GetTickCount64();
        if (now >= FDeadline)
            return {TFlow::Failed, &cRequestTimeout};
        if (!WaitFor(transfer.Flow, FDeadline))
            return {TFlow::Failed};
    }
    std::string_view input(buffer, transfer.Bytes);
    const TStatus* refusal = request.Parse(input);
    FReadAhead = input;
    Credit(request.Body.size(), Limits().BodyTimeout);
    FBodyPatience = FDeadline - std::min(FDeadline, GetTickCount64());
    return {transfer.Flow, refusal};
}

bool TConnection::Send(std::string_view head, std::span<const THTTP_DATA_CHUNK> chunks, bool mayLeaveBacklog) {
    FOutput.Add(head);
    for (const THTTP_DATA_CHUNK& chunk : chunks)
        std::visit([this](const auto& piece) { FOutput.Add(piece); }, chunk);
    Enter(TPhase::Replying, Limits().ReplyTimeout);

    for (std::uint64_t patience = cSendPatience;;) {
        const TTransfer transfer = FOutput.WriteTo(FTransport);
        if (FOutput.IsEmpty())
            return true;
        CreditDelivery(transfer);
        // A client that keeps up with an endless reply must not outlast the queue.
        if (transfer.Flow == TFlow::Moving && WaitFor(TFlow::NeedsOutput, 0))
            continue;
        const bool wouldLeave = transfer.IsBlocked() && mayLeaveBacklog && patience == 0;
        if (wouldLeave && FOutput.Keep(Limits().MaxBacklogBytes))
            return true;
        const std::uint64_t now = GetTickCount64();
        if (!transfer.IsBlocked() || now >= FDeadline || (wouldLeave && !JoinWaiters()) ||
            !WaitFor(transfer.Flow, patience > 0 ? now + patience : FDeadline)) {
            FTransport.DiscardOnClose();
            return false;
        }
        patience -= std::min(patience, GetTickCount64() - now);
    }
}

bool TConnection::WatchDisconnect(TEvent* event) {
    const std::scoped_lock lock(FMutex);
    FDisconnectEvent = FPeerGone ? nullptr : event;
    return !FPeerGone;
}

void TConnection::GiveBack(bool keepAlive) {
    LeaveWaiters();
    FKeepAlive = keepAlive;
    if (FOutput.IsEmpty())
        EndReply();
    bool hasWork = FMayRead || FPhase == TPhase::Replying || !FReadAhead.empty();
    {
        const std::scoped_lock lock(FMutex);
        hasWork |= std::exchange(FMissedInput, false);
        FDisconnectEvent = nullptr;
        if (std::exchange(FOnLoan, false))
            FEnvironment->Lent.fetch_sub(1, std::memory_order_relaxed);
    }
    if (hasWork)
        Revisit();
}

void TConnection::Abandon() {
    LeaveWaiters();
    FOutput.Clear();
    Enter(TPhase::Closed, 0);
    {
        const std::scoped_lock lock(FMutex);
        FDisconnectEvent = nullptr;
        if (std::exchange(FOnLoan, false))
            FEnvironment->Lent.fetch_sub(1, std::memory_order_relaxed);
    }
    FTransport.Sever();
}

}  // namespace corvane::httpapi
