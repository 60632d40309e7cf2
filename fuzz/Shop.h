#pragma once

#include <memory>
#include <string_view>

#include "fuzz/Site.h"

namespace corvane::fuzz {

/// An application server for anonymous clients. Its module "Shop" takes and returns every kind of value, its web root
/// is the site's folder "www", and it logs everything, so that the masking of secrets reads each request too.
class TShop {
public:
    TShop();
    ~TShop();

    /// Requires a reply that is what its content type says, reports no programming error, and holds nothing that the
    /// client has no right to: the file "secret" beside the web root, what "www/private" holds, or the result of
    /// "Audit".
    TReply Ask(std::string_view methodAndTarget, std::string_view headers = {}, std::string_view body = {});

    TSite Site;

private:
    struct TParts;
    std::unique_ptr<TParts> FParts;
};

/// The text with an escape for each byte that may not stand in a request line.
std::string AsTarget(std::string_view text);

}  // namespace corvane::fuzz
