#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/rtl/Sync.h"

namespace corvane {

/// 50 characters from the secure random source.
std::string GenerateNonce();

enum class TNonceVerdict : std::uint8_t { Accepted, Stale, Refused };

/// The nonces of a server's Digest challenges. Thread-safe.
///
/// It holds a bounded number. Each ends in a signature, by which one that is no longer held is still known as stale
/// rather than forged.
class TNonceStore {
public:
    std::string Issue(TMilliSeconds lifetime);
    /// Accepts each count of a nonce once, in any order.
    TNonceVerdict Use(std::string_view nonce, std::uint32_t count);

private:
    struct TNonce {
        std::uint64_t ExpiresAt;
        /// The counts that were used: all up to this one, and the sorted list of later ones.
        std::uint32_t UsedThrough = 0;
        std::vector<std::uint32_t> UsedAhead;
    };

    std::string Signed(std::string_view nonce) const;

    const std::string FSecret = GenerateNonce();
    std::mutex FLock;
    std::deque<std::string> FOldestFirst;
    /// The keys point into FOldestFirst.
    std::unordered_map<std::string_view, TNonce> FNonces;
};

}  // namespace corvane
