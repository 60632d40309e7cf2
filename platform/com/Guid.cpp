/*
 * Writes two digits per byte with hyphens before bytes 4, 6, 8 and 10, the form that StringToGUID
 * reads.
 */
#include "platform/com/Guid.h"

#include <fmt/core.h>

namespace corvane {

std::string GUIDToString(const TGUID& guid) {
    std::string text = "{";
    for (size_t i = 0; i < guid.Bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += fmt::format("{:02X}", guid.Bytes[i]);
    }
    return text + '}';
}

}  // namespace corvane
