// Calls of a module. The input's first lines say how to call; the rest is the body.

#include "fuzz/Shop.h"
#include "fuzz/Target.h"
#include "platform/rtl/Text.h"

namespace corvane::fuzz {
namespace {

std::string_view TakeLine(std::string_view& input) {
    const TCut line = Cut(input, "\n");
    input = line.After;
    return line.Before;
}

std::string TakeHeader(std::string_view name, std::string_view& input) {
    return Concat(name, ": ", AsHeaderValue(TakeLine(input)), "\r\n");
}

}  // namespace

/// The lines are the target below the root, the content type and the accepted type.
TRun StartJSON() {
    return [shop = std::make_shared<TShop>()](std::string_view input) {
        const std::string request = "POST /" + AsTarget(TakeLine(input));
        std::string headers = TakeHeader("Content-Type", input);
        headers += TakeHeader("Accept", input);
        shop->Ask(request, headers, input);
    };
}

/// The lines are the action and the content type.
TRun StartSOAP() {
    return [shop = std::make_shared<TShop>()](std::string_view input) {
        std::string headers = TakeHeader("SOAPAction", input);
        headers += TakeHeader("Content-Type", input);
        const TReply reply = shop->Ask("POST /soap/Shop", headers, input);
        Require(reply.Status == 401 || Contains(reply.Body, "<soap:Body>"), "a call gets an envelope", reply.Body);
    };
}

}  // namespace corvane::fuzz
