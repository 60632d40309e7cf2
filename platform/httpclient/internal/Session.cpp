/*
 * Holds the state that requests share: a session keeps proxy rules, a cookie jar and Digest nonce
 * counts, and a connection keeps idle channels whose sockets can serve again. A request asks the
 * session for its proxy, takes a channel whose TLS policy equals its own, and hands the channel
 * back afterwards. libcurl guards the jar through mutexes that the session lends it, while the
 * Digest counts and the idle channels sit behind locks of their own, so that several threads can
 * use them.
 */
#include "platform/httpclient/internal/Session.h"

#include <fnmatch.h>
#include <openssl/ssl.h>

#include <algorithm>

#include "platform/rtl/Text.h"

namespace corvane::httpclient {
namespace {

constexpr size_t cMaxIdleChannels = 4;

// The static is set on the first call and keeps its outcome, so once it has failed, later sessions
// fail too. OpenSSL goes first, because its first initialisation settles whether it registers an
// exit handler.
void SetUpLibraries() {
    // Neither is ever torn down, since a client that is a global variable closes its sockets after main has returned.
    static const bool ready =
        OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1 && curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    Require(ready, ERROR_INTERNET_INTERNAL_ERROR);
}

std::vector<std::string> SplitList(std::string list) {
    std::ranges::replace_if(
        list, [](char c) { return c == ',' || c == ' ' || c == '\t'; }, ';');
    std::vector<std::string> items;
    for (const std::string_view item : CvTokenize(list, ';'))
        if (!item.empty())
            items.emplace_back(item);
    return items;
}

bool IsBypassed(const std::string& host, const std::string& bypassList) {
    return std::ranges::any_of(SplitList(LowerCase(bypassList)), [&](const std::string& pattern) {
        if (pattern == "<local>")
            return host.find_first_of(".:") == std::string::npos || host == "127.0.0.1" || host == "[::1]";
        // fnmatch reads brackets as a set of characters, so "[::1]" matches itself only through
        // the plain comparison. Without flags "*" also spans dots: "*.example.com" covers
        // "a.b.example.com".
        return pattern == host || fnmatch(pattern.c_str(), host.c_str(), 0) == 0;
    });
}

}  // namespace

TSession::TSession(TSettings settings, std::string_view userAgent, std::uint32_t accessType, std::string_view proxy,
                   std::string_view proxyBypass)
    : TInternetObject(std::move(settings)),
      FUserAgent(userAgent),
      FAccessType(accessType),
      FProxy(proxy),
      FProxyBypass(proxyBypass) {
    SetUpLibraries();
    FCookieJar.reset(curl_share_init());
    Require(FCookieJar != nullptr, ERROR_NOT_ENOUGH_MEMORY);
    // curl_share_setopt is variadic, so the lambda must become a function pointer before it is
    // passed. The mutexes are declared ahead of the jar and so outlive it, which matters because
    // freeing the jar still locks.
    const curl_lock_function lock = [](CURL*, curl_lock_data data, curl_lock_access, void* session) {
        static_cast<TSession*>(session)->FJarLocks[data].lock();
    };
    const curl_unlock_function unlock = [](CURL*, curl_lock_data data, void* session) {
        static_cast<TSession*>(session)->FJarLocks[data].unlock();
    };
    curl_share_setopt(FCookieJar.get(), CURLSHOPT_USERDATA, this);
    curl_share_setopt(FCookieJar.get(), CURLSHOPT_LOCKFUNC, lock);
    curl_share_setopt(FCookieJar.get(), CURLSHOPT_UNLOCKFUNC, unlock);
    curl_share_setopt(FCookieJar.get(), CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
}

std::optional<std::string> TSession::ProxyFor(const TUrl& url) const {
    if (FAccessType == INTERNET_OPEN_TYPE_DIRECT)
        return "";
    if (FAccessType != INTERNET_OPEN_TYPE_PROXY)
        return std::nullopt;
    if (IsBypassed(url.Host, FProxyBypass))
        return "";
    // With "http=a:80;https=b:443;c:90", an https URL gets b:443. With "http=a:80;c:90" it gets
    // c:90, the first entry without a scheme.
    std::string forAnyScheme;
    for (const std::string& entry : SplitList(FProxy)) {
        const auto [scheme, proxy, hasScheme] = Cut(entry, "=");
        if (hasScheme && CvSameText(scheme, url.Secure ? "https" : "http"))
            return std::string(proxy);
        if (!hasScheme && forAnyScheme.empty())
            forAnyScheme = entry;
    }
    return forAnyScheme;
}

namespace {

/// How many of an origin's latest nonces keep their counts: a server that gives one nonce to all for a while may still
/// send an earlier one in a reply that was on its way.
constexpr size_t cKeptNonceCounts = 8;

}  // namespace

std::uint32_t& TSession::TDigestOrigin::CountOf(const std::string& nonce) {
    auto entry = std::ranges::find(Counts, nonce, &std::pair<std::string, std::uint32_t>::first);
    if (entry == Counts.end()) {
        // The ninth nonce pushes out the first. Both changes can move the entries, so a reference
        // from an earlier call must not be used after this one.
        if (Counts.size() == cKeptNonceCounts)
            Counts.erase(Counts.begin());
        entry = Counts.emplace(Counts.end(), nonce, 0);
    }
    return entry->second;
}

void TSession::KeepDigestChallenge(const std::string& origin, TDigestChallenge challenge, bool answered) {
    const auto challenges = FDigestChallenges.Lock();
    TDigestOrigin& kept = (*challenges)[origin];
    std::uint32_t& count = kept.CountOf(challenge.Nonce);
    // An answer by libcurl carries count 1. A nonce that already stands at 5 stays there, since
    // going back would repeat counts.
    if (answered)
        count = std::max<std::uint32_t>(count, 1);
    kept.Challenge = std::move(challenge);
}

std::optional<std::string> TSession::AnswerDigestChallenge(const std::string& origin, const TLogon& logon,
                                                           std::string_view method, std::string_view uri,
                                                           const TDigestChallenge* own) {
    // Held until the new count is stored. Otherwise two requests could read the same count and
    // both send it.
    const auto challenges = FDigestChallenges.Lock();
    const auto found = challenges->find(origin);
    if (found == challenges->end() && !own)
        return std::nullopt;
    TDigestOrigin& kept = found != challenges->end() ? found->second : (*challenges)[origin];
    TDigestChallenge challenge = own ? *own : kept.Challenge;
    std::uint32_t& count = kept.CountOf(challenge.Nonce);
    challenge.NonceCount = count;
    std::string answer = AnswerDigest(challenge, logon, method, uri);
    count = challenge.NonceCount;
    return answer;
}

// Multi is declared after Tls and so is destroyed first, which closes the sockets while their
// guard still exists.
TChannel::TChannel(TTlsPolicy policy) : Tls(std::move(policy)), Multi(curl_multi_init(), curl_multi_cleanup) {
    Require(Multi != nullptr, ERROR_NOT_ENOUGH_MEMORY);
}

// The base copies the session's settings before the pointer is moved into its member. Later
// changes to the session do not reach this connection.
TConnection::TConnection(std::shared_ptr<TSession> session, std::string_view host, std::uint16_t port)
    : TInternetObject(*session->Settings.Lock()), Session(std::move(session)), Host(host), Port(port) {}

std::shared_ptr<TChannel> TConnection::TakeChannel(const TTlsPolicy& policy) {
    const auto idle = FIdleChannels.Lock();
    const auto found = std::ranges::find_if(*idle, [&](auto& channel) { return channel->Tls.GetPolicy() == policy; });
    if (found == idle->end())
        return std::make_shared<TChannel>(policy);
    std::shared_ptr<TChannel> channel = std::move(*found);
    idle->erase(found);
    return channel;
}

void TConnection::ReturnChannel(std::shared_ptr<TChannel> channel) {
    const auto idle = FIdleChannels.Lock();
    // The latest channel goes to the front, where TakeChannel looks first. A fifth one pushes out
    // the channel that has been idle longest.
    idle->insert(idle->begin(), std::move(channel));
    if (idle->size() > cMaxIdleChannels)
        idle->pop_back();
}

}  // namespace corvane::httpclient
