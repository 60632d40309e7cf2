#include "fuzz/Target.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Text.h"

namespace corvane::fuzz {

std::span<const TTarget> Targets() {
    static constexpr TTarget cTargets[] = {
        {"authorization", StartAuthorization},
        {"connection", StartConnection},
        {"cookies", StartCookies},
        {"includes", StartIncludes},
        {"json", StartJSON},
        {"parser", StartParser},
        {"pipe", StartPipe},
        {"soap", StartSOAP},
        {"url", StartUrl},
    };
    return cTargets;
}

void Require(bool kept, std::string_view promise, std::string_view evidence) {
    if (!kept)
        throw Exception(Concat("Broken promise: ", promise, "\n", evidence));
}

}  // namespace corvane::fuzz
