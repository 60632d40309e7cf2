/*
 * Moves bytes over a non-blocking socket, directly or through OpenSSL, and reduces each outcome to
 * a TTransfer. A blocked call says which readiness to wait for, and the caller then repeats it.
 * TLS goes through a BIO of our own that finds the socket by a pointer back to the transport. File
 * contents go out by sendfile in the clear, but under TLS they are read and encrypted one record
 * at a time.
 */
#include "platform/httpapi/internal/Transport.h"

#include <linux/tcp.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <new>

#include "platform/rtl/Thread.h"

namespace corvane::httpapi {
namespace {

// The most plaintext that one TLS record can carry.
constexpr size_t cTlsRecordSize = 16 << 10;
constexpr std::uint64_t cLargestFileWrite = 4 << 20;

// Has to follow the system call at once, while errno is still its own. EAGAIN does not tell the
// direction, so the caller names it.
TTransfer SocketOutcome(ssize_t result, TFlow whenBlocked) {
    if (result > 0)
        return {TFlow::Moving, static_cast<size_t>(result)};
    if (result == 0)
        return {TFlow::Ended};
    return {errno == EAGAIN ? whenBlocked : TFlow::Failed};
}

/// sendfile has no MSG_NOSIGNAL, and the process's signal handlers are not ours to change. A thread of our own blocks
/// SIGPIPE already; any other has it blocked around the call.
TTransfer SendFileQuietly(int socket, int file, off_t offset, size_t length) {
    sigset_t pipe;
    sigset_t before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    const bool ownMask = !ThreadBlocksSignals();
    if (ownMask)
        pthread_sigmask(SIG_BLOCK, &pipe, &before);
    // The outcome is taken before the signal calls below, which may change errno. sendfile
    // advances only the local copy of the offset.
    const TTransfer transfer = SocketOutcome(sendfile(socket, file, &offset, length), TFlow::NeedsOutput);
    // A call that fell short or failed may have left a SIGPIPE pending. It is taken while still
    // blocked, since restoring the mask first would deliver it; with none pending, the zero
    // time-out returns at once.
    if (transfer.Bytes < length && !transfer.IsBlocked()) {
        const timespec noWait{};
        sigtimedwait(&pipe, nullptr, &noWait);
    }
    if (ownMask)
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return transfer;
}

int SocketOf(BIO* bio) {
    return static_cast<const TTransport*>(BIO_get_data(bio))->GetSocket();
}

int BioOutcome(BIO* bio, ssize_t result, int direction) {
    // A flag left from an earlier call would make SSL_get_error report a real failure as one more
    // wait.
    BIO_clear_retry_flags(bio);
    if (result < 0 && errno == EAGAIN)
        BIO_set_flags(bio, direction | BIO_FLAGS_SHOULD_RETRY);
    return static_cast<int>(result);
}

/// Like OpenSSL's own socket BIO, but without SIGPIPE.
const BIO_METHOD* QuietSocketMethod() {
    // Made once for the process, as each call of BIO_get_new_index uses up a type number. If it
    // throws, the next call tries again.
    static const BIO_METHOD* const method = [] {
        BIO_METHOD* made = BIO_meth_new(BIO_get_new_index() | BIO_TYPE_SOURCE_SINK, "quiet socket");
        if (!made)
            throw std::bad_alloc();
        BIO_meth_set_read(made, [](BIO* bio, char* buffer, int size) {
            return BioOutcome(bio, recv(SocketOf(bio), buffer, size, 0), BIO_FLAGS_READ);
        });
        BIO_meth_set_write(made, [](BIO* bio, const char* bytes, int size) {
            return BioOutcome(bio, send(SocketOf(bio), bytes, size, MSG_NOSIGNAL), BIO_FLAGS_WRITE);
        });
        // OpenSSL flushes the BIO during the handshake and takes 0 for a failure. There is no
        // buffer here, so a flush succeeds at once.
        BIO_meth_set_ctrl(made, [](BIO*, int command, long, void*) -> long { return command == BIO_CTRL_FLUSH; });
        return made;
    }();
    return method;
}

}  // namespace

void TTransport::TFreeTls::operator()(SSL* tls) const {
    SSL_free(tls);
}

TTransport::TTransport(TFileDescriptor socket, SSL_CTX* tls) : FSocket(std::move(socket)) {
    if (!tls)
        return;
    FTls.reset(SSL_new(tls));
    BIO* bio = FTls ? BIO_new(QuietSocketMethod()) : nullptr;
    if (!bio)
        throw std::bad_alloc();
    // The BIO keeps this address, which is one reason why a transport cannot be copied.
    BIO_set_data(bio, this);
    // OpenSSL refuses to read or write through a BIO that is not marked as initialised.
    BIO_set_init(bio, 1);
    // FTls now owns the BIO, and SSL_free releases both.
    SSL_set_bio(FTls.get(), bio, bio);
    SSL_set_accept_state(FTls.get());
}

bool TTransport::NeedsHandshake() const {
    return FTls && !SSL_is_init_finished(FTls.get());
}

TTransfer TTransport::Handshake() {
    // SSL_get_error also looks at the thread's error queue, where an error left by another
    // connection would pass for one of this call. The same holds before each read and write.
    ERR_clear_error();
    const int result = SSL_do_handshake(FTls.get());
    return result == 1 ? TTransfer{} : TlsOutcome(result);
}

TTransfer TTransport::Read(std::span<char> buffer) {
    if (!FTls)
        return SocketOutcome(recv(GetSocket(), buffer.data(), buffer.size(), 0), TFlow::NeedsInput);
    ERR_clear_error();
    return TlsOutcome(SSL_read(FTls.get(), buffer.data(), static_cast<int>(buffer.size())));
}

TTransfer TTransport::Write(std::span<const iovec> pieces, bool fileFollows) {
    if (!FTls) {
        const msghdr message{.msg_iov = const_cast<iovec*>(pieces.data()), .msg_iovlen = pieces.size()};
        return SocketOutcome(sendmsg(GetSocket(), &message, MSG_NOSIGNAL | (fileFollows ? MSG_MORE : 0)),
                             TFlow::NeedsOutput);
    }
    // Gathers the pieces into one record instead of encrypting each apart, and leaves the rest to
    // the next call: of 200 and 20000 bytes, it takes 200 and 16184. The buffer's address may
    // differ when a blocked write is repeated, which OpenSSL accepts only with
    // SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER.
    char record[cTlsRecordSize];
    size_t size = 0;
    for (const iovec& piece : pieces) {
        const size_t count = std::min(piece.iov_len, sizeof record - size);
        std::memcpy(record + size, piece.iov_base, count);
        size += count;
    }
    return WriteRecord({record, size});
}

TTransfer TTransport::WriteFile(int file, std::uint64_t offset, std::uint64_t length) {
    if (!FTls)
        return SendFileQuietly(GetSocket(), file, static_cast<off_t>(offset), std::min(length, cLargestFileWrite));
    char record[cTlsRecordSize];
    // pread leaves the file position alone, so a repeated call reads the same bytes again. An
    // early end of the file counts as failure, and so would a length of 0.
    const ssize_t size =
        pread(file, record, std::min<std::uint64_t>(length, sizeof record), static_cast<off_t>(offset));
    return size > 0 ? WriteRecord({record, static_cast<size_t>(size)}) : TTransfer{TFlow::Failed};
}

TTransfer TTransport::WriteRecord(std::span<const char> bytes) {
    ERR_clear_error();
    return TlsOutcome(SSL_write(FTls.get(), bytes.data(), static_cast<int>(bytes.size())));
}

TTransfer TTransport::TlsOutcome(int result) const {
    // The direction can be the opposite of the call's: a read may need output and a write may need
    // input. Callers have to wait for what Flow says.
    switch (SSL_get_error(FTls.get(), result)) {
        case SSL_ERROR_NONE: return {TFlow::Moving, static_cast<size_t>(result)};
        case SSL_ERROR_WANT_READ: return {TFlow::NeedsInput};
        case SSL_ERROR_WANT_WRITE: return {TFlow::NeedsOutput};
        case SSL_ERROR_ZERO_RETURN: return {TFlow::Ended};
        default: ERR_clear_error(); return {TFlow::Failed};
    }
}

std::optional<TTransport::TDelivery> TTransport::GetDelivery() const {
    tcp_info info{};
    socklen_t size = sizeof info;
    // An older kernel fills in less of the structure and says so in size. The window lies behind
    // the acknowledged bytes, so this one test covers both fields.
    if (getsockopt(GetSocket(), IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
        size < offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd)
        return std::nullopt;
    return TDelivery{info.tcpi_bytes_acked, info.tcpi_snd_wnd};
}

void TTransport::EndOutput() {
    if (FTls) {
        // The closing alert has to go out before the socket's sending side is shut. The peer's own
        // alert is not awaited, and a failure is ignored.
        SSL_shutdown(FTls.get());
        ERR_clear_error();
    }
    shutdown(GetSocket(), SHUT_WR);
}

void TTransport::Sever() const {
    // Leaves the TLS state alone and the descriptor open, so its number cannot be reused while
    // another thread still works with it.
    shutdown(GetSocket(), SHUT_RDWR);
}

void TTransport::DiscardOnClose() const {
    const linger reset{.l_onoff = 1, .l_linger = 0};
    setsockopt(GetSocket(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

}  // namespace corvane::httpapi
