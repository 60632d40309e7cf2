/*
 * Moves a request's body in and its reply out over a connection that the request has on loan. A
 * reply starts in SendResponse and may go on in SendBody; both check their chunks with TBody
 * before Transmit sends them. The loan ends with the last piece, or early through Refuse or
 * Abandon, and from then on FConnection is null, which further sends report as
 * ERROR_CONNECTION_INVALID. The records themselves come from TRequestPool, where one thread takes
 * them and any thread puts them back on an atomic list.
 */
#include "platform/httpapi/internal/Request.h"

#include <sys/stat.h>

#include <algorithm>

#include "platform/httpapi/internal/Connection.h"
#include "platform/httpapi/internal/ReplyHead.h"
#include "platform/rtl/ScopeGuard.h"

namespace corvane::httpapi {
namespace {

/// The chunks of a body, checked, with an explicit length for every range.
class TBody {
public:
    explicit TBody(std::span<const THTTP_DATA_CHUNK> chunks) : FChunks(chunks) {
        for (size_t i = 0; i < chunks.size() && FValid; ++i) {
            if (const auto* bytes = std::get_if<std::string_view>(&chunks[i]))
                FLength += bytes->size();
            else
                Measure(i);
        }
    }

    bool IsValid() const { return FValid; }
    std::uint64_t GetLength() const { return FLength; }
    // The result points into the caller's chunks or into this object, so it must not outlive
    // either.
    std::span<const THTTP_DATA_CHUNK> GetChunks() const { return FMeasured.empty() ? FChunks : FMeasured; }

private:
    void Measure(size_t index) {
        // The first file range copies all the chunks, so that lengths can be filled in without
        // touching the caller's; indexes stay the same in both.
        if (FMeasured.empty())
            FMeasured.assign(FChunks.begin(), FChunks.end());
        auto& range = std::get<THTTP_FILE_CHUNK>(FMeasured[index]);
        struct stat status {};
        FValid = fstat(range.FileHandle, &status) == 0 && S_ISREG(status.st_mode) &&
                 range.StartingOffset <= static_cast<std::uint64_t>(status.st_size);
        const std::uint64_t rest = status.st_size - range.StartingOffset;
        if (range.Length == HTTP_BYTE_RANGE_TO_EOF)
            range.Length = rest;
        // For a file of 100 bytes and an offset of 40, `rest` is 60, and a length of 61 is
        // refused. With an offset beyond the end `rest` wraps around, but `&=` cannot make FValid
        // true again.
        FValid &= range.Length <= rest;
        FLength += range.Length;
    }

    std::span<const THTTP_DATA_CHUNK> FChunks;
    std::vector<THTTP_DATA_CHUNK> FMeasured;
    std::uint64_t FLength = 0;
    bool FValid = true;
};

bool IsLast(std::uint32_t flags) {
    return (flags & HTTP_SEND_RESPONSE_FLAG_MORE_DATA) == 0;
}

bool Disconnects(std::uint32_t flags) {
    return (flags & HTTP_SEND_RESPONSE_FLAG_DISCONNECT) != 0;
}

/// Beyond this many the pool frees the records that are given back.
constexpr size_t cMaxPooledRequests = 512;

}  // namespace

TRequestPtr TRequestPool::Take(const THTTP_TRANSPORT_ADDRESS& address, bool secure) {
    if (!FFree) {
        // Takes the whole returned list in one step, so the taker touches the shared atomics only
        // when its own list has run out.
        FFree = FReturned.exchange(nullptr, std::memory_order_acquire);
        // Until this runs, FCount still includes the records taken meanwhile, so Put may free a
        // record although the pool has room.
        FCount.fetch_sub(std::exchange(FTaken, 0), std::memory_order_relaxed);
    }
    TRequestPtr request;
    if (FFree) {
        request.reset(std::exchange(FFree, FFree->FNextFree));
        request->FNextFree = nullptr;
        ++FTaken;
        // What this thread wrote before is likely still in its cache, which the worker has only read.
        request->Restart();
    } else {
        request.reset(new TRequest(FLimits));
        request->FPool = shared_from_this();
    }
    request->FRemoteAddress = address.RemoteAddress;
    request->FLocalAddress = address.LocalAddress;
    // Made from the record's own copies, which therefore have to be filled first.
    request->Address = {request->FRemoteAddress, request->FLocalAddress, address.RemotePort, address.LocalPort};
    request->Secure = secure;
    return request;
}

void TRequestPool::Close() {
    // Set before the lists are emptied; in the other order, a record put back in between could
    // stay on the list.
    FClosed.store(true);
    while (FFree)
        delete std::exchange(FFree, FFree->FNextFree);
    FreeReturned();
}

/// The caller holds the pool, which the records that it frees may let go of.
void TRequestPool::Put(TRequest& request) noexcept {
    if (FClosed.load()) {
        delete &request;
        return;
    }
    // The place is claimed before the push: a previous count of 511 keeps the record, 512 frees it
    // and takes the claim back.
    if (FCount.fetch_add(1, std::memory_order_relaxed) >= cMaxPooledRequests) {
        FCount.fetch_sub(1, std::memory_order_relaxed);
        delete &request;
        return;
    }
    request.FNextFree = FReturned.load(std::memory_order_relaxed);
    // A failed exchange loads the current head into FNextFree, so the loop needs no body. Release
    // order lets the taker's acquire see the link.
    while (!FReturned.compare_exchange_weak(request.FNextFree, &request, std::memory_order_release,
                                            std::memory_order_relaxed)) {
    }
    // Closing may have begun after the first look.
    if (FClosed.load())
        FreeReturned();
}

void TRequestPool::FreeReturned() noexcept {
    // Detaching the list first gives Close and a late Put separate records to free, never the same
    // one.
    for (TRequest* list = FReturned.exchange(nullptr, std::memory_order_acquire); list;)
        delete std::exchange(list, list->FNextFree);
}

TRequest::~TRequest() {
    Abandon();
}

// Leaves FConnection alone, since Release has already given up the loan.
void TRequest::Restart() {
    TParsedRequest::Restart();
    EmptyBuffer(FReplyHead);
    FBodyRead = 0;
    FOwed.reset();
    FReplying = false;
    FReplyHasBody = false;
}

void TRequest::Release() noexcept {
    Abandon();
    // The record may be freed at once, and the pool with it.
    const std::shared_ptr<TRequestPool> pool = FPool;
    pool->Put(*this);
}

void TRequest::Abandon() {
    // The member is cleared before the call, so a second Abandon finds nothing to do.
    if (FConnection)
        std::exchange(FConnection, nullptr)->Abandon();
}

// Once a reply has begun, no other status can take its place, so the connection is given up.
// Otherwise the loan must still be held.
void TRequest::Refuse(const TStatus& status) {
    if (FReplying)
        return Abandon();
    FConnection->Refuse(status);
    std::exchange(FConnection, nullptr)->GiveBack(false);
}

TErrorCode TRequest::ReadBody(std::span<char> buffer, size_t& received) {
    if (buffer.empty())
        return ERROR_INVALID_PARAMETER;
    // A loop, because a successful receive may bring framing but no body bytes.
    while (FBodyRead == Body.size()) {
        if (IsComplete())
            return ERROR_HANDLE_EOF;
        if (const TErrorCode error = ReceiveMoreBody())
            return error;
    }
    received = Body.copy(buffer.data(), buffer.size(), FBodyRead);
    FBodyRead += received;
    return NO_ERROR;
}

TErrorCode TRequest::ReceiveMoreBody() {
    if (!FConnection)
        return ERROR_CONNECTION_INVALID;
    // Nothing unread is lost: ReadBody comes here only when it has handed out all of Body.
    Body.clear();
    FBodyRead = 0;
    const auto [flow, refusal] = FConnection->ReceiveBody(*this);
    if (flow == TFlow::Moving && !refusal)
        return NO_ERROR;
    // For a chunked body the end of data would pass for success.
    if (flow == TFlow::Ended && !IsChunked())
        return ERROR_HANDLE_EOF;
    Body.clear();
    if (refusal)
        Refuse(*refusal);
    else
        Abandon();
    return ERROR_CONNECTION_INVALID;
}

TErrorCode TRequest::SendResponse(std::uint32_t flags, const THTTP_RESPONSE& response, std::uint64_t& bytesSent) {
    if (!FConnection)
        return ERROR_CONNECTION_INVALID;
    const TBody body(response.EntityChunks);
    // What follows a body that was left unread is not known to be a request.
    const bool keepAlive = KeepAlive && IsComplete() && !Disconnects(flags);
    const auto head = TReplyHead::Make(*this, response, IsLast(flags) ? std::optional(body.GetLength()) : std::nullopt,
                                       keepAlive, FReplyHead);
    // A refusal here sends nothing and keeps the loan. A Content-Length of 10 refuses 12 bytes at
    // hand.
    if (FReplying || !head || !body.IsValid() ||
        (head->HasBody && head->BodyLength && body.GetLength() > *head->BodyLength))
        return ERROR_INVALID_PARAMETER;
    FReplying = true;
    FReplyHasBody = head->HasBody;
    FOwed = head->HasBody ? head->BodyLength : std::nullopt;
    KeepAlive = head->KeepAlive;
    return Transmit(flags, FReplyHead, body.GetChunks(), body.GetLength(), bytesSent);
}

TErrorCode TRequest::SendBody(std::uint32_t flags, std::span<const THTTP_DATA_CHUNK> chunks, std::uint64_t& bytesSent) {
    if (!FConnection)
        return ERROR_CONNECTION_INVALID;
    const TBody body(chunks);
    // If 10 bytes were promised and 6 sent, FOwed is 4 and a further 5 are refused before any is
    // sent.
    if (!FReplying || !body.IsValid() || (FOwed && body.GetLength() > *FOwed))
        return ERROR_INVALID_PARAMETER;
    return Transmit(flags, {}, body.GetChunks(), body.GetLength(), bytesSent);
}

TErrorCode TRequest::Transmit(std::uint32_t flags, std::string_view head, std::span<const THTTP_DATA_CHUNK> chunks,
                              std::uint64_t bodyLength, std::uint64_t& bytesSent) {
    // The body of a reply that may have none is dropped without an error, and `bytesSent` leaves
    // it out.
    if (!FReplyHasBody) {
        chunks = {};
        bodyLength = 0;
    }
    // Cannot wrap around, because both callers have compared the length with what is owed.
    if (FOwed)
        *FOwed -= bodyLength;
    KeepAlive &= !Disconnects(flags);

    // Ends the loan if Send fails or throws, since part of the reply may already be out.
    TScopeGuard giveUp([this] { Abandon(); });
    // Nobody sends a backlog while the connection is on loan, so only the end of a reply, or a head that waits for its
    // body anyway, may be left behind.
    if (!FConnection->Send(head, chunks, IsLast(flags) || chunks.empty()))
        return ERROR_CONNECTION_INVALID;
    giveUp.Dismiss();
    bytesSent = head.size() + bodyLength;
    // If 100 bytes were promised and 60 sent, the client would take the next reply for the missing
    // 40, so the connection is not kept. Without a promised length, KeepAlive alone decides.
    if (IsLast(flags))
        std::exchange(FConnection, nullptr)->GiveBack(KeepAlive && FOwed.value_or(0) == 0);
    return NO_ERROR;
}

TErrorCode TRequest::WatchDisconnect(TEvent* event) {
    const bool connected = FConnection && FConnection->WatchDisconnect(event);
    if (!event)
        return NO_ERROR;
    // ERROR_IO_PENDING is the good outcome here: the watch is set and the event is still to come.
    return connected ? ERROR_IO_PENDING : ERROR_CONNECTION_INVALID;
}

}  // namespace corvane::httpapi
