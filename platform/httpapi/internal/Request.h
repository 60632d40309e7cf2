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

    TErrorCode ReceiveMoreBody();
    TErrorCode Transmit(std::uint32_t flags, std::string_view head, std::span<const THTTP_DATA_CHUNK> chunks,
                        std::uint64_t bodyLength, std::uint64_t& bytesSent);
    void Abandon();

    std::shared_ptr<TConnection> FConnection;
    std::string FRemoteAddress;
    std::string FLocalAddress;
    size_t FBodyRead = 0;
    /// What the reply's Content-Length still promises.
    std::optional<std::uint64_t> FOwed;
    bool FReplying = false;
    bool FReplyHasBody = false;
    /// Set while the record is in use.
    std::shared_ptr<TRequestPool> FPool;
    /// Set while it is in the pool.
    TRequest* FNextFree = nullptr;
};

using TRequestPtr = std::unique_ptr<TRequest, THttpRequestRelease>;

/// Request records to be used again, so that the memory that parsing takes stays with the thread that parses, instead
/// of travelling to the workers with every request. The pool lasts as long as the last record that is in use.
class TRequestPool : public std::enable_shared_from_this<TRequestPool> {
public:
    explicit TRequestPool(const TLimits& limits) : FLimits(limits) {}
    ~TRequestPool();
    TRequestPool(const TRequestPool&) = delete;
    TRequestPool& operator=(const TRequestPool&) = delete;

    /// A record for a request that arrives by that address. For one thread at a time.
    TRequestPtr Take(const THTTP_TRANSPORT_ADDRESS& address, bool secure);

private:
    friend class TRequest;

    /// Any thread may give a record back.
    void Put(TRequest& request) noexcept;

    const TLimits FLimits;
    /// Records given back since the taker last looked.
    std::atomic<TRequest*> FReturned = nullptr;
    std::atomic<size_t> FCount = 0;
    /// The taker's own.
    TRequest* FFree = nullptr;
};

}  // namespace corvane::httpapi
