#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/httpapi/internal/RequestParser.h"
#include "platform/rtl/SystemError.h"

namespace corvane {
class TEvent;
}

namespace corvane::httpapi {

class TConnection;
class TRequestPool;

/// What every THTTP_REQUEST really is. From its arrival to the end of its reply it has the loan of its connection.
/// Released, it goes back to its pool.
class TRequest final : public TParsedRequest {
public:
    ~TRequest() override;

    void Borrow(std::shared_ptr<TConnection> connection) { FConnection = std::move(connection); }

    TErrorCode ReadBody(std::span<char> buffer, size_t& received);
    TErrorCode SendResponse(std::uint32_t flags, const THTTP_RESPONSE& response, std::uint64_t& bytesSent);
    TErrorCode SendBody(std::uint32_t flags, std::span<const THTTP_DATA_CHUNK> chunks, std::uint64_t& bytesSent);
    TErrorCode WatchDisconnect(TEvent* event);
    /// Answers with a status of the service's own, without waiting.
    void Refuse(const TStatus& status);

private:
    friend class TRequestPool;

    explicit TRequest(const TLimits& limits) : TParsedRequest(limits) {}
    void Release() noexcept override;
    void Restart();

    TErrorCode ReceiveMoreBody();
    TErrorCode Transmit(std::uint32_t flags, std::string_view head, std::span<const THTTP_DATA_CHUNK> chunks,
                        std::uint64_t bodyLength, std::uint64_t& bytesSent);
    void Abandon();

    std::shared_ptr<TConnection> FConnection;
    std::string FRemoteAddress;
    std::string FLocalAddress;
    /// Kept from one request to the next, with its memory.
    std::string FReplyHead;
    size_t FBodyRead = 0;
    /// What the reply's Content-Length still promises.
    std::optional<std::uint64_t> FOwed;
    bool FReplying = false;
    bool FReplyHasBody = false;
    std::shared_ptr<TRequestPool> FPool;
    /// Set while it is in the pool.
    TRequest* FNextFree = nullptr;
};

using TRequestPtr = std::unique_ptr<TRequest, THttpRequestRelease>;

/// Request records to be used again, so that the memory that parsing takes stays with the thread that parses, instead
/// of travelling to the workers with every request. Each record keeps the pool alive, so that the taker never touches
/// a count that the workers share; its owner closes it at its end.
class TRequestPool : public std::enable_shared_from_this<TRequestPool> {
public:
    explicit TRequestPool(const TLimits& limits) : FLimits(limits) {}
    TRequestPool(const TRequestPool&) = delete;
    TRequestPool& operator=(const TRequestPool&) = delete;

    /// A record for a request that arrives by that address. For one thread at a time.
    TRequestPtr Take(const THTTP_TRANSPORT_ADDRESS& address, bool secure);
    /// Frees the records in the pool, and from now on each that is given back. No Take may run meanwhile or after.
    void Close();

private:
    friend class TRequest;

    /// Any thread may give a record back.
    void Put(TRequest& request) noexcept;
    void FreeReturned() noexcept;

    const TLimits FLimits;
    /// Records given back since the taker last looked.
    alignas(64) std::atomic<TRequest*> FReturned = nullptr;
    /// Of the records in the pool, and some that the taker has had since it last told.
    std::atomic<size_t> FCount = 0;
    std::atomic<bool> FClosed = false;
    /// The taker's own.
    alignas(64) TRequest* FFree = nullptr;
    size_t FTaken = 0;
};

}  // namespace corvane::httpapi
