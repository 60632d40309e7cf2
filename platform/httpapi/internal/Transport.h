#pragma once

#include <openssl/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "platform/rtl/FileDescriptor.h"

namespace corvane::httpapi {

enum class TFlow : std::uint8_t { Moving, NeedsInput, NeedsOutput, Ended, Failed };

struct TTransfer {
    TFlow Flow = TFlow::Moving;
    size_t Bytes = 0;

    bool IsBlocked() const { return Flow == TFlow::NeedsInput || Flow == TFlow::NeedsOutput; }
};

/// A connected socket, plain or under TLS. No call blocks or raises SIGPIPE.
class TTransport {
public:
    /// Without a context the bytes travel in the clear.
    TTransport(TFileDescriptor socket, SSL_CTX* tls);
    TTransport(const TTransport&) = delete;
    TTransport& operator=(const TTransport&) = delete;

    int GetSocket() const { return FSocket.Get(); }
    bool IsSecure() const { return FTls != nullptr; }

    /// Whether a TLS handshake still has to be made before any bytes travel.
    bool NeedsHandshake() const;
    /// Moves the handshake on as far as the socket allows: Moving once it is made, NeedsInput or NeedsOutput while it
    /// waits for the socket, anything else when it has failed.
    TTransfer Handshake();

    TTransfer Read(std::span<char> buffer);
    /// A write that was blocked must be repeated with the same bytes; more may follow them.
    TTransfer Write(std::span<const iovec> pieces, bool fileFollows);
    TTransfer WriteFile(int file, std::uint64_t offset, std::uint64_t length);

    struct TDelivery {
        /// Bytes that the peer has acknowledged, records and all.
        std::uint64_t Acknowledged;
        /// How many more it would take now.
        std::uint64_t Window;
    };
    /// Nothing where the system does not tell.
    std::optional<TDelivery> GetDelivery() const;

    /// Tells the peer that nothing more will be written.
    void EndOutput();
    /// Ends both directions. Any thread may call this.
    void Sever() const;
    /// Makes closing reset the connection, so that the kernel drops what it has not sent.
    void DiscardOnClose() const;

private:
    struct TFreeTls {
        void operator()(SSL* tls) const;
    };

    TTransfer WriteRecord(std::span<const char> bytes);
    TTransfer TlsOutcome(int result) const;

    TFileDescriptor FSocket;
    std::unique_ptr<SSL, TFreeTls> FTls;
};

}  // namespace corvane::httpapi
