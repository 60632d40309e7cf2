#include "platform/httpapi/internal/Limits.h"

#include <algorithm>
#include <string>

#include "platform/rtl/Files.h"
#include "platform/rtl/SystemError.h"
#include "platform/rtl/Text.h"

namespace corvane::httpapi {
namespace {

struct TSetting {
    std::string_view Name;
    std::uint64_t TLimits::*Field;
};

constexpr TSetting cSettings[] = {
    {"MaxHeaderBytes", &TLimits::MaxHeaderBytes},
    {"MaxBodyBytes", &TLimits::MaxBodyBytes},
    {"MaxBacklogBytes", &TLimits::MaxBacklogBytes},
    {"HeaderTimeout", &TLimits::HeaderTimeout},
    {"IdleTimeout", &TLimits::IdleTimeout},
    {"BodyTimeout", &TLimits::BodyTimeout},
    {"ReplyTimeout", &TLimits::ReplyTimeout},
    {"MinBytesPerSecond", &TLimits::MinBytesPerSecond},
    {"MaxWaitingWorkers", &TLimits::MaxWaitingWorkers},
};

/// Keeps the arithmetic on sizes and deadlines far from overflowing.
constexpr std::uint64_t cLargestValue = std::uint64_t{1} << 48;

}  // namespace

TLimits TLimits::Load() {
    TLimits limits;
    const std::string text = ReadSettings("http/limits").value_or("");
    for (const std::string_view line : CvTokenize(text, '\n')) {
        const TCut entry = Cut(Cut(line, "#").Before, "=");
        const std::string_view name = CvTrim(entry.Before);
        if (name.empty())
            continue;
        const auto* setting =
            std::ranges::find_if(cSettings, [&](auto& known) { return CvSameText(known.Name, name); });
        const auto value = TryStrToInt<std::uint64_t>(CvTrim(entry.After));
        if (setting == std::end(cSettings) || !value || *value == 0)
            throw EOSError("Not a limit of the HTTP service: " + Quoted(line), ERROR_INVALID_DATA);
        limits.*setting->Field = std::min(*value, cLargestValue);
    }
    return limits;
}

}  // namespace corvane::httpapi
