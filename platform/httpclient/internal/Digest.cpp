#include "platform/httpclient/internal/Digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>

#include <fmt/core.h>

#include "platform/rtl/Text.h"

namespace corvane::httpclient {
namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == ',';
}

/// Reads a challenge list: schemes, each followed by its name=value parameters, all separated by commas.
class TChallengeReader {
public:
    explicit TChallengeReader(std::string_view text) : FText(text) {}

    /// The next word; empty at the end. `isParameter` tells whether a "=" follows it.
    std::string_view NextWord(bool& isParameter) {
        while (FPosition < FText.size() && IsSeparator(FText[FPosition]))
            ++FPosition;
        const size_t start = FPosition;
        while (FPosition < FText.size() && !IsSeparator(FText[FPosition]) && FText[FPosition] != '=')
            ++FPosition;
        const std::string_view word = FText.substr(start, FPosition - start);
        size_t next = FPosition;
        while (next < FText.size() && (FText[next] == ' ' || FText[next] == '\t'))
            ++next;
        isParameter = next < FText.size() && FText[next] == '=' && !IsToken68Tail(next);
        if (isParameter)
            FPosition = next + 1;
        return word;
    }

    std::string Value() {
        while (FPosition < FText.size() && (FText[FPosition] == ' ' || FText[FPosition] == '\t'))
            ++FPosition;
        std::string value;
        if (FPosition < FText.size() && FText[FPosition] == '"') {
            for (++FPosition; FPosition < FText.size() && FText[FPosition] != '"'; ++FPosition) {
                if (FText[FPosition] == '\\' && FPosition + 1 < FText.size())
                    ++FPosition;
                value += FText[FPosition];
            }
            ++FPosition;
        } else {
            while (FPosition < FText.size() && !IsSeparator(FText[FPosition]))
                value += FText[FPosition++];
        }
        return value;
    }

private:
    /// Whether the "=" at that place only pads a token68, as in "Negotiate YII=".
    bool IsToken68Tail(size_t equals) const {
        size_t after = equals;
        while (after < FText.size() && FText[after] == '=')
            ++after;
        return after > equals + 1 || after == FText.size() || IsSeparator(FText[after]);
    }

    std::string_view FText;
    size_t FPosition = 0;
};

std::string Hex(const unsigned char* bytes, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i)
        text += fmt::format("{:02x}", bytes[i]);
    return text;
}

std::string Hash(std::string_view algorithm, std::string_view text) {
    const EVP_MD* const method = StartsText(algorithm, "SHA-256") ? EVP_sha256() : EVP_md5();
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    Require(EVP_Digest(text.data(), text.size(), digest.data(), &length, method, nullptr) == 1,
            ERROR_INTERNET_INTERNAL_ERROR);
    return Hex(digest.data(), length);
}

bool IsKnownAlgorithm(std::string_view algorithm) {
    for (const std::string_view known : {"MD5", "MD5-sess", "SHA-256", "SHA-256-sess"})
        if (CvSameText(algorithm, known))
            return true;
    return false;
}

std::string DigestQuoted(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

std::optional<TDigestChallenge> FindDigestChallenge(const THead& response, std::string_view headerName) {
    for (const THeader& header : response.Headers) {
        if (!CvSameText(header.Name, headerName))
            continue;
        TChallengeReader reader(header.Value);
        std::optional<TDigestChallenge> challenge;
        bool isParameter = false;
        for (std::string_view word = reader.NextWord(isParameter); !word.empty(); word = reader.NextWord(isParameter)) {
            if (!isParameter) {
                if (challenge && !challenge->Nonce.empty() && IsKnownAlgorithm(challenge->Algorithm))
                    return challenge;
                challenge.reset();
                if (CvSameText(word, "Digest"))
                    challenge.emplace();
                continue;
            }
            const std::string value = reader.Value();
            if (!challenge)
                continue;
            if (CvSameText(word, "realm"))
                challenge->Realm = value;
            else if (CvSameText(word, "nonce"))
                challenge->Nonce = value;
            else if (CvSameText(word, "opaque"))
                challenge->Opaque = value;
            else if (CvSameText(word, "algorithm"))
                challenge->Algorithm = value;
            else if (CvSameText(word, "stale"))
                challenge->Stale = CvSameText(value, "true");
            else if (CvSameText(word, "qop"))
                for (const std::string_view option : CvTokenize(value, ','))
                    challenge->QopAuth = challenge->QopAuth || CvSameText(CvTrim(option), "auth");
        }
        if (challenge && !challenge->Nonce.empty() && IsKnownAlgorithm(challenge->Algorithm))
            return challenge;
    }
    return std::nullopt;
}

std::string AnswerDigest(TDigestChallenge& challenge, const TLogon& logon, std::string_view method,
                         std::string_view uri) {
    const std::string& algorithm = challenge.Algorithm;
    std::array<unsigned char, 16> random{};
    Require(RAND_bytes(random.data(), static_cast<int>(random.size())) == 1, ERROR_INTERNET_INTERNAL_ERROR);
    const std::string clientNonce = Hex(random.data(), random.size());
    const std::string count = fmt::format("{:08x}", ++challenge.NonceCount);

    std::string secret = Hash(algorithm, Concat(logon.UserName, ":", challenge.Realm, ":", logon.Password));
    if (EndsText(algorithm, "-sess"))
        secret = Hash(algorithm, Concat(secret, ":", challenge.Nonce, ":", clientNonce));
    const std::string request = Hash(algorithm, Concat(method, ":", uri));
    const std::string response =
        challenge.QopAuth
            ? Hash(algorithm, Concat(secret, ":", challenge.Nonce, ":", count, ":", clientNonce, ":auth:", request))
            : Hash(algorithm, Concat(secret, ":", challenge.Nonce, ":", request));

    std::string answer =
        Concat("Digest username=", DigestQuoted(logon.UserName), ", realm=", DigestQuoted(challenge.Realm),
               ", nonce=", DigestQuoted(challenge.Nonce), ", uri=", DigestQuoted(uri), ", algorithm=", algorithm,
               ", response=", DigestQuoted(response));
    if (!challenge.Opaque.empty())
        answer += Concat(", opaque=", DigestQuoted(challenge.Opaque));
    if (challenge.QopAuth)
        answer += Concat(", qop=auth, nc=", count, ", cnonce=", DigestQuoted(clientNonce));
    return answer;
}

}  // namespace corvane::httpclient
