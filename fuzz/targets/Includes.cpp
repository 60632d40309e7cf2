// The input is a page with server-side includes, which must not reach beyond the web root.

#include "fuzz/Shop.h"
#include "fuzz/Target.h"
#include "platform/rtl/Text.h"

namespace corvane::fuzz {

TRun StartIncludes() {
    auto shop = std::make_shared<TShop>();
    // A page may include what its readers could not ask for.
    shop->Site.Write("www/private/index.html", "members");
    return [shop](std::string_view page) {
        shop->Site.Write("www/shop/page.shtml", page);
        const TReply reply = shop->Ask("GET /html/shop/page.shtml");
        const TCut first = Cut(page, "<!--#");
        Require(reply.Status == 200, "a bad directive does not fail the page", reply.Body);
        Require(first.Found ? reply.Body.starts_with(first.Before) : reply.Body == page, "plain text stays as it is");
    };
}

}  // namespace corvane::fuzz
