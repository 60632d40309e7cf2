#include "network/uCvHTTPServer/internal/NonceStore.h"

#include <algorithm>

#include "platform/common/Codings.h"
#include "platform/common/Crypto.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Text.h"

namespace corvane {

namespace {

constexpr std::string_view cAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234_6789+";
constexpr size_t cNonceSize = 50;
constexpr size_t cSignatureSize = 10;
constexpr size_t cMaxNonces = 10'000;
/// A nonce with more counts than this beyond a gap is retired.
constexpr size_t cMaxUsedAhead = 1024;

std::string ToAlphabet(std::string bytes) {
    for (char& c : bytes)
        c = cAlphabet[static_cast<unsigned char>(c) % cAlphabet.size()];
    return bytes;
}

}  // namespace

std::string GenerateNonce() {
    return ToAlphabet(CvRandomBytes(cNonceSize));
}

/// The nonce with the signature in place of its last characters.
std::string TNonceStore::Signed(std::string_view nonce) const {
    const std::string_view random = nonce.substr(0, cNonceSize - cSignatureSize);
    const std::string digest = CvHexDecode(CvHashString(Concat(FSecret, random, FSecret), heHex));
    return Concat(random, ToAlphabet(digest.substr(0, cSignatureSize)));
}

std::string TNonceStore::Issue(TMilliSeconds lifetime) {
    std::string nonce = Signed(GenerateNonce());
    const std::scoped_lock lock(FLock);
    if (FOldestFirst.size() == cMaxNonces) {
        FNonces.erase(FOldestFirst.front());
        FOldestFirst.pop_front();
    }
    FNonces.emplace(FOldestFirst.emplace_back(nonce), TNonce{GetTickCount64() + static_cast<std::uint64_t>(lifetime)});
    return nonce;
}

TNonceVerdict TNonceStore::Use(std::string_view nonce, std::uint32_t count) {
    const std::scoped_lock lock(FLock);
    const auto found = FNonces.find(nonce);
    if (found == FNonces.end())
        return CvSameSecret(nonce, Signed(nonce)) ? TNonceVerdict::Stale : TNonceVerdict::Refused;

    auto& [expiresAt, usedThrough, usedAhead] = found->second;
    if (GetTickCount64() >= expiresAt || usedAhead.size() == cMaxUsedAhead)
        return TNonceVerdict::Stale;
    if (count <= usedThrough || std::ranges::binary_search(usedAhead, count))
        return TNonceVerdict::Refused;

    usedAhead.insert(std::ranges::lower_bound(usedAhead, count), count);
    auto gap = usedAhead.begin();
    for (; gap != usedAhead.end() && *gap == usedThrough + 1; ++gap)
        ++usedThrough;
    usedAhead.erase(usedAhead.begin(), gap);
    return TNonceVerdict::Accepted;
}

}  // namespace corvane
