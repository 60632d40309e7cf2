#include "platform/httpapi/internal/Certificates.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "platform/httpapi/internal/Configuration.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/ScopeGuard.h"
#include "platform/rtl/Text.h"

namespace corvane::httpapi {
namespace {

using TBioPtr = std::unique_ptr<BIO, decltype(&BIO_free)>;
using TCertificatePtr = std::unique_ptr<X509, decltype(&X509_free)>;
using TKeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

constexpr std::uint64_t cRetryInterval = 1'000;

/// Keeps OpenSSL from asking at the terminal for the password of an encrypted key.
int NoPassword(char*, int, int, void*) {
    return -1;
}

std::vector<std::string> StoreFiles(std::string_view store) {
    std::vector<std::string> files;
    if (Contains(store, "/") || store.starts_with('.'))
        return files;
    std::error_code error;
    const std::string folder = SettingsPath("certificates/" + (store.empty() ? "my" : LowerCase(store)));
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error))
            files.push_back(entry.path().string());
    std::ranges::sort(files);
    return files;
}

TCertificatePtr NextCertificate(const TBioPtr& file) {
    return {file ? PEM_read_bio_X509(file.get(), nullptr, NoPassword, nullptr) : nullptr, X509_free};
}

bool HasThumbprint(const X509& certificate, std::string_view thumbprint) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    return X509_digest(&certificate, EVP_sha1(), digest, &size) == 1 &&
           std::string_view(reinterpret_cast<const char*>(digest), size) == thumbprint;
}

bool UseCertificate(SSL_CTX* context, const std::string& path, std::string_view thumbprint) {
    const TBioPtr file(BIO_new_file(path.c_str(), "re"), BIO_free);
    while (const TCertificatePtr certificate = NextCertificate(file)) {
        if (!HasThumbprint(*certificate, thumbprint))
            continue;
        bool usable = SSL_CTX_use_certificate(context, certificate.get()) == 1;
        while (const TCertificatePtr issuer = NextCertificate(file))
            usable = usable && SSL_CTX_add1_chain_cert(context, issuer.get()) == 1;
        return usable;
    }
    return false;
}

bool UseKey(SSL_CTX* context, const std::string& path) {
    const TBioPtr file(BIO_new_file(path.c_str(), "re"), BIO_free);
    while (const TKeyPtr key{file ? PEM_read_bio_PrivateKey(file.get(), nullptr, NoPassword, nullptr) : nullptr,
                             EVP_PKEY_free})
        if (X509_check_private_key(SSL_CTX_get0_certificate(context), key.get()) == 1)
            return SSL_CTX_use_PrivateKey(context, key.get()) == 1;
    return false;
}

struct TGroup {
    std::uint16_t Id;
    const char* Name;
};

/// Key exchanges by their cost, which is most of a handshake's: X25519 takes a fifth of the time of P-384. X448 and the
/// smallest finite-field group come last, for the few clients that offer nothing else; the larger finite-field groups
/// cost many times more and are not offered.
constexpr TGroup cGroups[] = {{0x001d, "X25519"}, {0x0017, "P-256"}, {0x0018, "P-384"},
                              {0x0019, "P-521"},  {0x001e, "X448"},  {0x0100, "ffdhe2048"}};

/// OpenSSL takes the key exchange that a client makes first whenever it allows that group, and a client that follows
/// the system's settings may start with P-384. So each connection allows only the cheapest group that its client
/// supports; a client that started with another is asked again.
int AllowCheapestGroup(SSL* tls, int*, void*) {
    const unsigned char* list = nullptr;
    size_t size = 0;
    if (SSL_client_hello_get0_ext(tls, TLSEXT_TYPE_supported_groups, &list, &size) != 1 || size < 2)
        return SSL_CLIENT_HELLO_SUCCESS;
    const size_t end = std::min(size, 2 + (size_t{list[0]} << 8 | list[1]));
    for (const TGroup& group : cGroups) {
        for (size_t i = 2; i + 1 < end; i += 2) {
            if ((std::uint16_t{list[i]} << 8 | list[i + 1]) == group.Id) {
                SSL_set1_groups_list(tls, group.Name);
                return SSL_CLIENT_HELLO_SUCCESS;
            }
        }
    }
    return SSL_CLIENT_HELLO_SUCCESS;
}

const std::string& GroupList() {
    static const std::string list = [] {
        std::string names;
        for (const TGroup& group : cGroups)
            names.append(names.empty() ? "" : ":").append(group.Name);
        return names;
    }();
    return list;
}

bool Configure(SSL_CTX* context) {
    SSL_CTX_set_options(context, SSL_OP_NO_RENEGOTIATION | SSL_OP_NO_COMPRESSION | SSL_OP_CIPHER_SERVER_PREFERENCE);
    SSL_CTX_set_mode(context,
                     SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER | SSL_MODE_RELEASE_BUFFERS);
    // Sessions resume by ticket, which costs the server no memory.
    SSL_CTX_set_session_cache_mode(context, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_client_hello_cb(context, AllowCheapestGroup, nullptr);
    return SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION) == 1 &&
           SSL_CTX_set_cipher_list(context, "ECDHE+AESGCM:ECDHE+CHACHA20") == 1 &&
           SSL_CTX_set1_groups_list(context, GroupList().c_str()) == 1;
}

}  // namespace

TTlsContext LoadTlsContext(const THTTP_SERVICE_CONFIG_SSL_SET& binding) {
    const TScopeGuard tidy([] { ERR_clear_error(); });
    const std::vector<std::string> files = StoreFiles(binding.SslCertStoreName);
    const TTlsContext context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    const bool loaded =
        context && Configure(context.get()) &&
        std::ranges::any_of(files, [&](auto& path) { return UseCertificate(context.get(), path, binding.SslHash); }) &&
        std::ranges::any_of(files, [&](auto& path) { return UseKey(context.get(), path); });
    return loaded ? context : nullptr;
}

SSL_CTX* TTlsContexts::Find(const TSockAddr& local) {
    Refresh();
    for (const TSockAddr& address : {WithPort(local, 0), TSockAddr{.Family = local.Family}, cAnyV4}) {
        const auto entry = std::ranges::find_if(FEntries, [&](const TEntry& candidate) {
            return candidate.Binding.Port == local.Port && ParseAddress(candidate.Binding.Address) == address;
        });
        if (entry == FEntries.end())
            continue;
        if (!entry->Context && GetTickCount64() >= entry->NextAttempt) {
            entry->Context = LoadTlsContext(entry->Binding);
            entry->NextAttempt = GetTickCount64() + cRetryInterval;
        }
        return entry->Context.get();
    }
    return nullptr;
}

void TTlsContexts::Refresh() try {
    TFileStamp stamp{.Path = RecordsPath(HttpServiceConfigSSLCertInfo)};
    // Taken before reading, so that a file replaced meanwhile is read again next time.
    if (struct stat info{}; stat(stamp.Path.c_str(), &info) == 0) {
        stamp.Exists = true;
        stamp.Device = info.st_dev;
        stamp.Inode = info.st_ino;
        stamp.Size = info.st_size;
        stamp.Modified = std::int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec;
        stamp.Changed = std::int64_t{info.st_ctim.tv_sec} * 1'000'000'000 + info.st_ctim.tv_nsec;
    } else if (errno != ENOENT && errno != ENOTDIR) {
        return;
    }
    if (stamp == FStamp)
        return;
    std::vector<TEntry> entries;
    for (const auto& record : ReadRecords(HttpServiceConfigSSLCertInfo)) {
        const auto& binding = std::get<THTTP_SERVICE_CONFIG_SSL_SET>(record);
        const auto known = std::ranges::find(FEntries, binding, &TEntry::Binding);
        entries.push_back(known == FEntries.end() ? TEntry{binding} : *known);
    }
    FEntries = std::move(entries);
    FStamp = std::move(stamp);
} catch (const Exception&) {
    // While the file cannot be read, as when descriptors have run out, the bindings last seen stay in force.
}

}  // namespace corvane::httpapi
