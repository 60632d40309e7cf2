#pragma once

#include <curl/curl.h>

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/httpclient/internal/Digest.h"
#include "platform/httpclient/internal/Settings.h"
#include "platform/httpclient/internal/Tls.h"
#include "platform/httpclient/internal/Url.h"
#include "platform/rtl/Sync.h"

namespace corvane::httpclient {

/// What a handle stands for.
class TInternetObject {
public:
    explicit TInternetObject(TSettings settings) : Settings(std::move(settings)) {}
    virtual ~TInternetObject() = default;

    /// Its handle is being closed, on any thread. It lives on for as long as something uses it.
    virtual void Close() {}

    TCvThreadSafeObject<TSettings> Settings;
};

/// The way to the network, and a jar of cookies. Thread-safe.
class TSession : public TInternetObject {
public:
    /// The first session of a process sets up libcurl.
    TSession(TSettings settings, std::string_view userAgent, std::uint32_t accessType, std::string_view proxy,
             std::string_view proxyBypass);

    void Close() override { FClosed = true; }
    bool IsClosed() const { return FClosed; }

    const std::string& GetUserAgent() const { return FUserAgent; }
    CURLSH* GetCookieJar() const { return FCookieJar.get(); }
    /// Empty for a direct connection; nothing when the environment decides.
    std::optional<std::string> ProxyFor(const TUrl& url) const;

    /// Remembers the latest Digest challenge of an origin, so that later requests answer it without asking.
    /// `answered` counts an answer that libcurl is about to give. A nonce that came before goes on from the counts that
    /// were sent for it, by whichever client of the session. Thread-safe.
    void KeepDigestChallenge(const std::string& origin, TDigestChallenge challenge, bool answered);
    /// An Authorization value for `own`, or else for the origin's last challenge, with a nonce count that no other
    /// answer of the session has had; nothing without a challenge. Thread-safe.
    std::optional<std::string> AnswerDigestChallenge(const std::string& origin, const TLogon& logon,
                                                     std::string_view method, std::string_view uri,
                                                     const TDigestChallenge* own = nullptr);

private:
    const std::string FUserAgent;
    const std::uint32_t FAccessType;
    const std::string FProxy;
    const std::string FProxyBypass;
    std::atomic<bool> FClosed = false;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> FJarLocks;
    std::unique_ptr<CURLSH, decltype(&curl_share_cleanup)> FCookieJar{nullptr, curl_share_cleanup};
    struct TDigestOrigin {
        TDigestChallenge Challenge;
        /// The last count sent for each of the latest nonces, newest last.
        std::vector<std::pair<std::string, std::uint32_t>> Counts;

        /// The count of the nonce, 0 when it is new, which may push out the oldest.
        std::uint32_t& CountOf(const std::string& nonce);
    };
    TCvThreadSafeObject<std::map<std::string, TDigestOrigin>> FDigestChallenges;
};

/// Runs one transfer at a time, and keeps its sockets open for the next.
struct TChannel {
    explicit TChannel(TTlsPolicy policy);

    TTlsGuard Tls;
    std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> Multi;
};

/// A server, and the channels to it that no request is using. Thread-safe.
class TConnection : public TInternetObject {
public:
    TConnection(std::shared_ptr<TSession> session, std::string_view host, std::uint16_t port);

    std::shared_ptr<TChannel> TakeChannel(const TTlsPolicy& policy);
    void ReturnChannel(std::shared_ptr<TChannel> channel);

    const std::shared_ptr<TSession> Session;
    const std::string Host;
    const std::uint16_t Port;

private:
    TCvThreadSafeObject<std::vector<std::shared_ptr<TChannel>>> FIdleChannels;
};

}  // namespace corvane::httpclient
