#include "platform/common/Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/common/Codings.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

std::string Digest(const char* algorithm, std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    size_t size = 0;
    if (!EVP_Q_digest(nullptr, algorithm, nullptr, bytes.data(), bytes.size(), digest, &size))
        throw ENotSupportedException(Concat("The hash algorithm \"", algorithm, "\" is not available!"));
    return {digest, digest + size};
}

}  // namespace

std::string MD5Hash(std::string_view bytes) {
    return CvHexEncode(Digest("MD5", bytes));
}

std::string CvHashString(std::string_view bytes, TCvHashEncoding encoding) {
    const std::string digest = Digest("SHA1", bytes);
    return encoding == heBase64 ? CvBase64Encode(digest) : CvHexEncode(digest);
}

std::string CvRandomBytes(size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes_ex(nullptr, reinterpret_cast<unsigned char*>(bytes.data()), count, 0) != 1)
        throw Exception("The system has no secure random numbers to give!");
    return bytes;
}

bool CvSameSecret(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace corvane
