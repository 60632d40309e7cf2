// The input is a URL for the clients' parser, and a target, with its query, below an application server's root.

#include "fuzz/Shop.h"
#include "fuzz/Target.h"
#include "network/uCvHTTPBase.h"
#include "platform/rtl/Text.h"

namespace corvane::fuzz {
namespace {

std::optional<TCvURLData> TryDecode(std::string_view url) try {
    return TCvURLData(url);
} catch (const EInvalidArgument&) {
    return std::nullopt;
}

void CheckPieces(std::string_view url) {
    const std::optional<TCvURLData> data = TryDecode(url);
    if (!data)
        return;
    Require(data->Hostname.find_first_of("/?#") == std::string::npos, "a host holds nothing of the path",
            data->Hostname);
    Require(data->DocumentUri == data->Origin + data->FilePath && data->FilePath.ends_with(data->Document) &&
                Contains(data->FilePath, data->SubPath) && data->Resource.starts_with(data->FilePath),
            "the pieces of a URL fit together");
}

}  // namespace

TRun StartUrl() {
    return [shop = std::make_shared<TShop>()](std::string_view input) {
        Require(CvURLDecode(CvURLEncode(input)) == input, "decoding undoes encoding");
        CheckPieces(input);
        const TReply reply = shop->Ask("GET /" + AsTarget(input));
        const std::string_view location = reply.Header("Location");
        Require(location.empty() || location.starts_with(shop->Site.Url()), "a redirect stays on the site", location);
        if (reply.Header("Content-Type").starts_with("text/html"))
            Require(!Contains(reply.Body, "<script"), "no page repeats a request's markup", reply.Body);
    };
}

}  // namespace corvane::fuzz
