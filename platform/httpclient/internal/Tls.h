#pragma once

#include <curl/curl.h>

#include <string_view>
#include <utility>

#include "platform/httpclient/internal/Settings.h"

struct ssl_ctx_st;
struct ssl_st;
struct x509_st;
struct x509_store_ctx_st;
struct evp_pkey_st;

namespace corvane::httpclient {

/// Fails unless the text is empty, or holds a certificate and its key.
void CheckClientCertificate(std::string_view pem);

/// Holds handshakes to a policy, and remembers why one failed. It must outlive the sockets that it has checked.
class TTlsGuard {
public:
    explicit TTlsGuard(TTlsPolicy policy) : FPolicy(std::move(policy)) {}
    TTlsGuard(const TTlsGuard&) = delete;
    TTlsGuard& operator=(const TTlsGuard&) = delete;

    const TTlsPolicy& GetPolicy() const { return FPolicy; }
    /// Takes charge of the handshakes of a transfer.
    void Attach(CURL* easy);
    /// Why this guard broke off a handshake of that transfer; 0 when it did not.
    TErrorCode GetFailure() const { return FFailure; }

private:
    static CURLcode OnContext(CURL* easy, void* context, void* guard) noexcept;
    static int OnVerify(int verified, x509_store_ctx_st* store) noexcept;
    /// Fails the handshake when the server staples an OCSP response that revokes its certificate, or that cannot be
    /// trusted. Without a stapled response it leaves the decision to the revocation lists.
    static int OnStapledStatus(ssl_st* ssl, void* unused) noexcept;
    static int OnCertificateWanted(ssl_st* ssl, x509_st** certificate, evp_pkey_st** key) noexcept;

    const TTlsPolicy FPolicy;
    TErrorCode FFailure = NO_ERROR;
};

}  // namespace corvane::httpclient
