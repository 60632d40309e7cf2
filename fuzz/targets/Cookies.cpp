// Each line of the input is a Set-Cookie header that a client receives from one host.

#include <algorithm>

#include "fuzz/Target.h"
#include "network/uCvHTTPBase.h"
#include "platform/rtl/Text.h"

namespace corvane::fuzz {
namespace {

std::vector<std::string> NamesSentTo(TCvHTTPCookieList& jar, std::string_view url) {
    std::vector<std::string> names;
    jar.GetCookies(TCvURLData(url), [&](std::string_view name, std::string_view value) {
        Require(!name.empty() && !value.empty() && !Contains(name, "=") && !Contains(Concat(name, value), ";"),
                "a cookie goes back as one pair", Concat(name, "=", value));
        Require(std::ranges::count(names, LowerCase(name)) == 0, "a cookie replaces its namesake", name);
        names.push_back(LowerCase(name));
    });
    return names;
}

void Run(std::string_view input) {
    const TCvURLData shop("https://shop.example/a/b");
    TCvHTTPCookieList jar;
    jar.Add(TCvURLData("https://bank.example/"), "id=1");
    std::vector<std::string> secure;
    for (const std::string_view header : CvTokenize(input, '\n')) {
        jar.Add(shop, header);
        const TCvHTTPCookie cookie(shop, header);
        std::erase(secure, LowerCase(cookie.GetName()));
        if (cookie.GetSecure())
            secure.push_back(LowerCase(cookie.GetName()));
    }
    NamesSentTo(jar, shop.URL);
    for (const std::string& name : NamesSentTo(jar, "http://shop.example/a/b"))
        Require(std::ranges::count(secure, name) == 0, "a secure cookie needs HTTPS", name);
    Require(NamesSentTo(jar, "https://bank.example/a/b") == std::vector<std::string>{"id"},
            "a host neither sets nor deletes another's cookies");
}

}  // namespace

TRun StartCookies() {
    return Run;
}

}  // namespace corvane::fuzz
