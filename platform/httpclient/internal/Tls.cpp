/*
 * Applies a TLS policy to libcurl's OpenSSL handshakes and turns what goes wrong into an error
 * code. Attach hooks a guard into a transfer; OnContext then prepares each new SSL_CTX and
 * registers the callbacks that judge certificates, stapled OCSP answers and requests for a client
 * certificate. These callbacks find the guard through the context's app data and leave their
 * reason in FFailure, which has to be read after the transfer, as libcurl itself reports just a
 * general TLS error. Client certificates arrive as PEM text that holds the certificate, any
 * issuers and the key.
 */
#include "platform/httpclient/internal/Tls.h"

#include <openssl/err.h>
#include <openssl/ocsp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <cstdlib>
#include <memory>
#include <span>

#include "platform/httpclient/WinHttp.h"
#include "platform/rtl/ScopeGuard.h"

namespace corvane::httpclient {
namespace {

using TBio = std::unique_ptr<BIO, decltype(&BIO_free)>;
using TCertificate = std::unique_ptr<X509, decltype(&X509_free)>;
using TKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// The BIO reads the caller's memory without copying it, so the text must outlive it.
TBio OpenText(std::string_view text) {
    return {BIO_new_mem_buf(text.data(), static_cast<int>(text.size())), BIO_free};
}

/// Without this, OpenSSL would ask for the password of an encrypted key on the terminal.
int NoPassword(char*, int, int, void*) {
    return -1;
}

TCertificate ReadCertificate(const TBio& text) {
    return {PEM_read_bio_X509(text.get(), nullptr, NoPassword, nullptr), X509_free};
}

TKey ReadKey(std::string_view pem) {
    return {PEM_read_bio_PrivateKey(OpenText(pem).get(), nullptr, NoPassword, nullptr), EVP_PKEY_free};
}

// The first certificate in the text is the client's own, and those after it are sent along as its
// chain. The loop ends when no further certificate can be read, which leaves an error in OpenSSL's
// queue; the scope guard clears it so that later calls do not mistake it for theirs. The key is
// sought from the start of the text again, so it may stand before or after the certificates. A key
// that does not fit the certificate makes the last call fail.
bool UseClientCertificate(SSL_CTX* context, std::string_view pem) {
    const TScopeGuard endOfTextIsNoError(ERR_clear_error);
    const TBio text = OpenText(pem);
    if (SSL_CTX_use_certificate(context, ReadCertificate(text).get()) != 1)
        return false;
    while (const TCertificate issuer = ReadCertificate(text))
        SSL_CTX_add1_chain_cert(context, issuer.get());
    return SSL_CTX_use_PrivateKey(context, ReadKey(pem).get()) == 1;
}

void LimitProtocols(SSL_CTX* context, std::uint32_t protocols) {
    constexpr std::pair<std::uint32_t, std::uint64_t> cSwitches[] = {
        {WINHTTP_FLAG_SECURE_PROTOCOL_TLS1, SSL_OP_NO_TLSv1},
        {WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_1, SSL_OP_NO_TLSv1_1},
        {WINHTTP_FLAG_SECURE_PROTOCOL_TLS1_2, SSL_OP_NO_TLSv1_2},
    };
    // TLS 1.3 has no switch in the table, so the upper limit keeps it out. With just the TLS 1.2
    // bit set, the loop turns off 1.0 and 1.1, and 1.2 alone remains.
    SSL_CTX_set_max_proto_version(context, TLS1_2_VERSION);
    for (const auto& [protocol, off] : cSwitches)
        if (!(protocols & protocol))
            SSL_CTX_set_options(context, off);
}

// A Waiver of 0 matches no policy bit, so such an objection cannot be waived. An Error of NO_ERROR
// is no objection at all.
struct TObjection {
    TErrorCode Error;
    std::uint32_t Waiver = 0;
};

TObjection Classify(int verifyError) {
    switch (verifyError) {
        case X509_V_ERR_CERT_NOT_YET_VALID:
        case X509_V_ERR_CERT_HAS_EXPIRED:
            return {ERROR_INTERNET_SEC_CERT_DATE_INVALID, SECURITY_FLAG_IGNORE_CERT_DATE_INVALID};
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_CERT_UNTRUSTED: return {ERROR_INTERNET_INVALID_CA, SECURITY_FLAG_IGNORE_UNKNOWN_CA};
        case X509_V_ERR_INVALID_PURPOSE: return {ERROR_INTERNET_SEC_CERT_WRONG_USAGE, SECURITY_FLAG_IGNORE_WRONG_USAGE};
        case X509_V_ERR_CERT_REVOKED: return {ERROR_INTERNET_SEC_CERT_REVOKED};
        case X509_V_ERR_CRL_NOT_YET_VALID:
        case X509_V_ERR_CRL_HAS_EXPIRED:
        case X509_V_ERR_CRL_SIGNATURE_FAILURE:
        case X509_V_ERR_UNABLE_TO_GET_CRL_ISSUER: return {ERROR_INTERNET_SEC_CERT_REV_FAILED};
        // Revocation lists are not downloaded, so most authorities have none here.
        case X509_V_ERR_UNABLE_TO_GET_CRL: return {NO_ERROR};
        default: return {ERROR_INTERNET_SEC_INVALID_CERT};
    }
}

TTlsGuard& GuardOf(SSL* ssl) {
    return *static_cast<TTlsGuard*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
}

/// The certificate that issued the server's, from what the server sent or from the authorities of this machine.
X509* FindIssuer(SSL* ssl, X509* leaf) {
    STACK_OF(X509)* const chain = SSL_get_peer_cert_chain(ssl);
    for (int i = 0; chain && i < sk_X509_num(chain); ++i)
        if (X509* const candidate = sk_X509_value(chain, i); X509_check_issued(candidate, leaf) == X509_V_OK)
            return X509_up_ref(candidate) == 1 ? candidate : nullptr;
    const std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> store(X509_STORE_CTX_new(),
                                                                                X509_STORE_CTX_free);
    X509* issuer = nullptr;
    if (store && X509_STORE_CTX_init(store.get(), SSL_CTX_get_cert_store(SSL_get_SSL_CTX(ssl)), leaf, chain) == 1 &&
        X509_STORE_CTX_get1_issuer(&issuer, store.get(), leaf) != 1)
        issuer = nullptr;
    return issuer;
}

/// How far a stapled answer's clocks may be ahead of ours.
constexpr long cStapledClockSkew = 300;
/// How old a stapled answer may be, whatever its next update says: the longest that an authority may let one live.
constexpr long cStapledMaxAge = 10 * 24 * 60 * 60;

/// What a stapled OCSP response says about the server's certificate. An answer that cannot be trusted, is too old, or
/// does not know the certificate is a check that could not be made.
TErrorCode CheckStapledStatus(SSL* ssl, std::span<const unsigned char> stapled) {
    // d2i_OCSP_RESPONSE moves the pointer that it is given, hence the copy.
    const unsigned char* bytes = stapled.data();
    const std::unique_ptr<OCSP_RESPONSE, decltype(&OCSP_RESPONSE_free)> response(
        d2i_OCSP_RESPONSE(nullptr, &bytes, static_cast<long>(stapled.size())), OCSP_RESPONSE_free);
    if (!response || OCSP_response_status(response.get()) != OCSP_RESPONSE_STATUS_SUCCESSFUL)
        return ERROR_INTERNET_SEC_CERT_REV_FAILED;
    const std::unique_ptr<OCSP_BASICRESP, decltype(&OCSP_BASICRESP_free)> basic(
        OCSP_response_get1_basic(response.get()), OCSP_BASICRESP_free);
    X509* const leaf = SSL_get0_peer_certificate(ssl);
    const TCertificate issuer(leaf ? FindIssuer(ssl, leaf) : nullptr, X509_free);
    // The signature must lead to an authority of the same store that the handshake uses, before
    // anything in the answer counts.
    if (!basic || !issuer ||
        OCSP_basic_verify(basic.get(), SSL_get_peer_cert_chain(ssl), SSL_CTX_get_cert_store(SSL_get_SSL_CTX(ssl)), 0) !=
            1)
        return ERROR_INTERNET_SEC_CERT_REV_FAILED;
    const std::unique_ptr<OCSP_CERTID, decltype(&OCSP_CERTID_free)> id(OCSP_cert_to_id(nullptr, leaf, issuer.get()),
                                                                       OCSP_CERTID_free);
    int status = V_OCSP_CERTSTATUS_UNKNOWN;
    int reason = 0;
    // These will point into `basic` and are not freed here.
    ASN1_GENERALIZEDTIME* revokedOn = nullptr;
    ASN1_GENERALIZEDTIME* thisUpdate = nullptr;
    ASN1_GENERALIZEDTIME* nextUpdate = nullptr;
    // Both limits apply at once. An answer issued 11 days ago is refused even if its next update
    // is still 3 days off, and one dated 4 minutes ahead passes, as 240 is below 300 seconds.
    // Without a next update, the age limit alone bounds it.
    if (!id ||
        OCSP_resp_find_status(basic.get(), id.get(), &status, &reason, &revokedOn, &thisUpdate, &nextUpdate) != 1 ||
        OCSP_check_validity(thisUpdate, nextUpdate, cStapledClockSkew, cStapledMaxAge) != 1)
        return ERROR_INTERNET_SEC_CERT_REV_FAILED;
    switch (status) {
        case V_OCSP_CERTSTATUS_GOOD: return NO_ERROR;
        case V_OCSP_CERTSTATUS_REVOKED: return ERROR_INTERNET_SEC_CERT_REVOKED;
        default: return ERROR_INTERNET_SEC_CERT_REV_FAILED;
    }
}

}  // namespace

void CheckClientCertificate(std::string_view pem) {
    if (pem.empty())
        return;
    // A failed PEM read leaves entries in this thread's error queue, where a later TLS call could
    // take them for its own.
    const TScopeGuard leaveNoErrors(ERR_clear_error);
    const TCertificate certificate = ReadCertificate(OpenText(pem));
    // The two codes tell the caller what is amiss: text without a readable certificate is a bad
    // parameter, while a key that is absent, encrypted or for another certificate is reported as
    // no private key.
    Require(certificate != nullptr, ERROR_INVALID_PARAMETER);
    const TKey key = ReadKey(pem);
    Require(key && X509_check_private_key(certificate.get(), key.get()) == 1,
            ERROR_INTERNET_CLIENT_CERT_NO_PRIVATE_KEY);
}

void TTlsGuard::Attach(CURL* easy) {
    // The guard stays with its channel from one transfer to the next, so an old failure must not
    // be blamed on this one.
    FFailure = NO_ERROR;
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &OnContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, this);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, FPolicy.Waivers & SECURITY_FLAG_IGNORE_CERT_CN_INVALID ? 0L : 2L);

    // A folder of authorities is read as needed; parsing the system's whole bundle takes longer than a handshake.
    if (const char* folder = std::getenv("SSL_CERT_DIR"))
        curl_easy_setopt(easy, CURLOPT_CAPATH, folder);
    const char* defaultFolder = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CAPATH, &defaultFolder);
    // Without SSL_CERT_FILE but with a folder built into libcurl, this passes null, which drops
    // the default bundle and leaves the folder. With neither, the option is not touched and
    // libcurl's default bundle remains.
    if (const char* file = std::getenv("SSL_CERT_FILE"); file || defaultFolder)
        curl_easy_setopt(easy, CURLOPT_CAINFO, file);
}

CURLcode TTlsGuard::OnContext(CURL*, void* context, void* guard) noexcept {
    auto* const ssl = static_cast<SSL_CTX*>(context);
    const TTlsPolicy& policy = static_cast<TTlsGuard*>(guard)->FPolicy;
    // GuardOf depends on this, so it comes before any callback can run.
    SSL_CTX_set_app_data(ssl, guard);
    SSL_CTX_set_verify(ssl, SSL_VERIFY_PEER, &OnVerify);
    if (policy.CheckRevocation && !(policy.Waivers & SECURITY_FLAG_IGNORE_REVOCATION)) {
        X509_VERIFY_PARAM_set_flags(SSL_CTX_get0_param(ssl), X509_V_FLAG_CRL_CHECK | X509_V_FLAG_CRL_CHECK_ALL);
        SSL_CTX_set_tlsext_status_type(ssl, TLSEXT_STATUSTYPE_ocsp);
        SSL_CTX_set_tlsext_status_cb(ssl, &OnStapledStatus);
    }
    if (policy.Protocols)
        LimitProtocols(ssl, policy.Protocols);
    // There are three cases. No value means that nobody has chosen, so a server's request for a
    // certificate breaks off the handshake and is reported. An empty text goes on without a
    // certificate. Any other text is loaded here, and if that fails the transfer ends before the
    // handshake starts.
    if (!policy.ClientCertificate)
        SSL_CTX_set_client_cert_cb(ssl, &OnCertificateWanted);
    else if (!policy.ClientCertificate->empty() && !UseClientCertificate(ssl, *policy.ClientCertificate))
        return CURLE_SSL_CERTPROBLEM;
    return CURLE_OK;
}

int TTlsGuard::OnVerify(int verified, X509_STORE_CTX* store) noexcept {
    if (verified)
        return 1;
    TTlsGuard& guard =
        GuardOf(static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx())));
    const TObjection objection = Classify(X509_STORE_CTX_get_error(store));
    // OpenSSL calls once for each problem it finds, so each needs its own waiver. For an expired
    // certificate from an unknown authority, waiving the authority alone still ends in the date
    // error.
    if (objection.Error && !(guard.FPolicy.Waivers & objection.Waiver)) {
        guard.FFailure = objection.Error;
        return 0;
    }
    // libcurl looks at the final verify result after the handshake, and a waived error left there
    // would still fail the transfer.
    X509_STORE_CTX_set_error(store, X509_V_OK);
    return 1;
}

int TTlsGuard::OnStapledStatus(SSL* ssl, void*) noexcept {
    const unsigned char* stapled = nullptr;
    const long length = SSL_get_tlsext_status_ocsp_resp(ssl, &stapled);
    if (length <= 0 || !stapled)
        return 1;  // a server need not staple
    TTlsGuard& guard = GuardOf(ssl);
    guard.FFailure = CheckStapledStatus(ssl, {stapled, static_cast<size_t>(length)});
    return guard.FFailure == NO_ERROR ? 1 : 0;
}

int TTlsGuard::OnCertificateWanted(SSL* ssl, X509**, EVP_PKEY**) noexcept {
    GuardOf(ssl).FFailure = ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED;
    // A negative result halts the handshake, whereas 0 would carry on without a certificate.
    return -1;
}

}  // namespace corvane::httpclient
