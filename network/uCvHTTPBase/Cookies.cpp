#include "network/uCvHTTPBase/Cookies.h"

#include <algorithm>
#include <optional>

#include "network/uCvHTTPBase.h"
#include "platform/rtl/Text.h"

namespace corvane {
namespace {

constexpr std::string_view cMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
/// A hundred years, which keeps every Max-Age within the range of a date.
constexpr std::int64_t cLongestMaxAge = 100LL * 365 * 86400;

/// Reads "Wed, 09 Jun 2021 10:18:14 GMT" and "Wed, 09-Jun-21 10:18:14 GMT"; 0 for anything else.
TDateTime ParseExpires(std::string_view text) {
    std::string date(Cut(text, ",").After);
    std::ranges::replace_if(
        date, [](char c) { return c == '-' || c == ':'; }, ' ');
    std::vector<std::string_view> words = CvTokenize(date, ' ');
    std::erase(words, "");
    if (words.size() < 6)
        return {};
    const auto number = [&](size_t index) { return TryStrToInt(words[index]).value_or(-1); };
    const auto month = std::ranges::find_if(cMonths, [&](std::string_view name) { return StartsText(words[1], name); });
    const int year = number(2);
    const auto utc =
        TryEncodeDateTime({year >= 0 && year < 100 ? year + 2000 : year, static_cast<int>(month - cMonths) + 1,
                           number(0), number(3), number(4), number(5)});
    return utc ? CvUTCToLocal(*utc) : TDateTime{};
}

TDateTime ExpiryOfMaxAge(std::int64_t seconds) {
    constexpr TDateTime cLongAgo = UnixToDateTime(0);
    return seconds <= 0 ? cLongAgo : IncSecond(Now(), static_cast<double>(std::min(seconds, cLongestMaxAge)));
}

bool IsWithinPath(std::string_view requestPath, std::string_view cookiePath) {
    if (requestPath.empty())
        requestPath = "/";
    return requestPath.starts_with(cookiePath) && (requestPath.size() == cookiePath.size() ||
                                                   cookiePath.ends_with('/') || requestPath[cookiePath.size()] == '/');
}

}  // namespace

TCvHTTPCookie::TCvHTTPCookie(const TCvURLData& urlData, std::string_view cookieData) : FHost(urlData.Hostname) {
    const TCut cookie = Cut(cookieData, ";");
    if (const TCut pair = Cut(cookie.Before, "="); pair.Found) {
        FName = CvTrim(pair.Before);
        FValue = CvTrim(pair.After);
    }
    std::optional<std::int64_t> maxAge;
    for (const std::string_view item : CvTokenize(cookie.After, ';')) {
        const TCut attribute = Cut(item, "=");
        const std::string name = LowerCase(CvTrim(attribute.Before));
        const std::string_view value = CvTrim(attribute.After);
        if (name == "path")
            FPath = value;
        else if (name == "domain")
            FDomain = value;
        else if (name == "expires")
            FExpires = ParseExpires(value);
        else if (name == "max-age")
            maxAge = TryStrToInt<std::int64_t>(value);
        else if (name == "secure")
            FSecure = true;
        else if (name == "httponly")
            FHttpOnly = true;
    }
    if (maxAge)
        FExpires = ExpiryOfMaxAge(*maxAge);
}

bool TCvHTTPCookie::Matches(const TCvURLData& urlData) const {
    return FHost.empty() || (CvSameText(FHost, urlData.Hostname) && IsWithinPath(urlData.FilePath, FPath) &&
                             (!FSecure || CvSameText(urlData.Scheme, "https")));
}

bool TCvHTTPCookie::Replaces(const TCvHTTPCookie& other) const {
    return CvSameText(FName, other.FName) && CvSameText(FHost, other.FHost);
}

bool TCvHTTPCookie::IsFromSameHost(const TCvHTTPCookie& other) const {
    return CvSameText(FHost, other.FHost);
}

void TCvHTTPCookieList::Clear() {
    FCookies.Lock()->Entries.clear();
}

void TCvHTTPCookieList::DropLeastRecentlyUsed(TJar& jar, const std::function<bool(const TEntry&)>& filter) {
    auto oldest = jar.Entries.end();
    for (auto entry = jar.Entries.begin(); entry != jar.Entries.end(); ++entry)
        if (filter(*entry) && (oldest == jar.Entries.end() || entry->LastUsed < oldest->LastUsed))
            oldest = entry;
    if (oldest != jar.Entries.end())
        jar.Entries.erase(oldest);
}

void TCvHTTPCookieList::Add(const TCvURLData& urlData, std::string_view cookieData) {
    if (cookieData.size() > cMaxCookieSize)
        return;
    TCvHTTPCookie cookie(urlData, cookieData);
    const auto jar = FCookies.Lock();
    std::erase_if(jar->Entries, [&](const TEntry& older) { return cookie.Replaces(older.Cookie); });
    if (cookie.GetName().empty() || cookie.GetValue().empty())
        return;
    const auto ofHost = [&](const TEntry& entry) { return cookie.IsFromSameHost(entry.Cookie); };
    if (static_cast<size_t>(std::ranges::count_if(jar->Entries, ofHost)) >= cMaxCookiesPerHost)
        DropLeastRecentlyUsed(*jar, ofHost);
    if (jar->Entries.size() >= cMaxCookies)
        DropLeastRecentlyUsed(*jar, [](const TEntry&) { return true; });
    jar->Entries.push_back({std::move(cookie), ++jar->Clock});
}

void TCvHTTPCookieList::GetCookies(const TCvURLData& urlData, const TCvHTTPAddCookie& addCookie) {
    const auto jar = FCookies.Lock();
    std::erase_if(jar->Entries, [&, now = Now()](const TEntry& entry) {
        return entry.Cookie.Matches(urlData) && entry.Cookie.GetExpires() != TDateTime{} &&
               entry.Cookie.GetExpires() < now;
    });
    const std::uint64_t now = ++jar->Clock;
    for (auto entry = jar->Entries.rbegin(); entry != jar->Entries.rend(); ++entry)
        if (entry->Cookie.Matches(urlData)) {
            entry->LastUsed = now;
            addCookie(entry->Cookie.GetName(), entry->Cookie.GetValue());
        }
}

}  // namespace corvane
