#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/httpapi/HttpTypes.h"
#include "platform/httpapi/internal/Address.h"

namespace corvane::httpapi {

using TTlsContext = std::shared_ptr<SSL_CTX>;

/// Looks a binding's certificate up in its store, a folder of PEM files. The certificates that follow it in its file
/// are its chain, and its key may be in any of the files. Null when the certificate or its key is missing.
TTlsContext LoadTlsContext(const THTTP_SERVICE_CONFIG_SSL_SET& binding);

/// Follows the certificate bindings as they change, and loads each certificate once. Not thread-safe.
///
/// The bindings are read again only when their file has been replaced or changed, which costs a connection one `stat`.
class TTlsContexts {
public:
    /// The context for a connection to that endpoint, valid until the next call; null when no certificate is bound.
    SSL_CTX* Find(const TSockAddr& local);

private:
    /// What tells one version of the bindings' file from another. A replacement has another inode.
    struct TFileStamp {
        std::string Path;
        bool Exists = false;
        std::uint64_t Device = 0;
        std::uint64_t Inode = 0;
        std::int64_t Size = 0;
        std::int64_t Modified = 0;
        std::int64_t Changed = 0;

        bool operator==(const TFileStamp&) const = default;
    };

    struct TEntry {
        THTTP_SERVICE_CONFIG_SSL_SET Binding;
        TTlsContext Context;
        /// A store that lacks the certificate is not searched again for every connection.
        std::uint64_t NextAttempt = 0;
    };

    void Refresh();

    std::vector<TEntry> FEntries;
    /// Of the file that `FEntries` was read from; nothing before the first successful reading.
    std::optional<TFileStamp> FStamp;
};

}  // namespace corvane::httpapi
