#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Sync.h"

namespace corvane {

struct TCvURLData;

class TCvHTTPCookie {
public:
    /// Parses the value of a Set-Cookie header that came from that URL. The name is empty when it holds no cookie.
    TCvHTTPCookie(const TCvURLData& urlData, std::string_view cookieData);

    const std::string& GetName() const { return FName; }
    const std::string& GetValue() const { return FValue; }
    /// Takes no part in matching: a cookie goes back only to the host that set it.
    const std::string& GetDomain() const { return FDomain; }
    const std::string& GetPath() const { return FPath; }
    /// In local time, from Max-Age or else Expires; 0 for never.
    TDateTime GetExpires() const { return FExpires; }
    bool GetSecure() const { return FSecure; }
    bool GetHttpOnly() const { return FHttpOnly; }

    /// Whether it goes with a request for the URL, expiry aside. One that came from an empty URL goes with all.
    bool Matches(const TCvURLData& urlData) const;
    /// Whether both have one name and come from one host.
    bool Replaces(const TCvHTTPCookie& other) const;
    bool IsFromSameHost(const TCvHTTPCookie& other) const;

private:
    std::string FHost;
    std::string FName;
    std::string FValue;
    std::string FDomain;
    std::string FPath;
    TDateTime FExpires;
    bool FSecure = false;
    bool FHttpOnly = false;
};

using TCvHTTPAddCookie = std::function<void(std::string_view name, std::string_view value)>;

/// A jar of cookies. Thread-safe.
///
/// It holds at most `cMaxCookiesPerHost` cookies of one host and `cMaxCookies` in all; a further one pushes out the
/// cookie that has gone unsent the longest. A Set-Cookie value longer than `cMaxCookieSize` bytes is ignored.
class TCvHTTPCookieList {
public:
    static constexpr size_t cMaxCookiesPerHost = 50;
    static constexpr size_t cMaxCookies = 3000;
    static constexpr size_t cMaxCookieSize = 4096;

    void Clear();
    /// Takes the value of a Set-Cookie header. A cookie with an empty value only deletes the one that it replaces.
    void Add(const TCvURLData& urlData, std::string_view cookieData);
    /// Hands over the cookies for the URL, newest first, and drops those of them that have expired. The list is locked
    /// meanwhile, and `addCookie` must not use it.
    void GetCookies(const TCvURLData& urlData, const TCvHTTPAddCookie& addCookie);
    size_t Count() const { return FCookies.Lock()->Entries.size(); }

private:
    struct TEntry {
        TCvHTTPCookie Cookie;
        /// When it was last added or sent, on the list's own clock.
        std::uint64_t LastUsed;
    };
    struct TJar {
        /// Oldest first.
        std::vector<TEntry> Entries;
        std::uint64_t Clock = 0;
    };

    /// Drops the least recently used of the entries that the filter picks.
    static void DropLeastRecentlyUsed(TJar& jar, const std::function<bool(const TEntry&)>& filter);

    TCvThreadSafeObject<TJar> FCookies;
};

}  // namespace corvane
