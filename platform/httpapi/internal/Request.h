#pragma once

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

/// What every THTTP_REQUEST really is. From its arrival to the end of its reply it has the loan of its connection.
class TRequest final : public TParsedRequest {
public:
    TRequest(const TLimits& limits, const THTTP_TRANSPORT_ADDRESS& address, bool secure);
    ~TRequest() override;

    void Borrow(std::shared_ptr<TConnection> connection) { FConnection = std::move(connection); }

    TErrorCode ReadBody(std::span<char> buffer, size_t& received);
    TErrorCode SendResponse(std::uint32_t flags, const THTTP_RESPONSE& response, std::uint64_t& bytesSent);
    TErrorCode SendBody(std::uint32_t flags, std::span<const THTTP_DATA_CHUNK> chunks, std::uint64_t& bytesSent);
    TErrorCode WatchDisconnect(TEvent* event);
    /// Answers with a status of the service's own, without waiting.
    void Refuse(const TStatus& status);

private:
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
};

}  // namespace corvane::httpapi
