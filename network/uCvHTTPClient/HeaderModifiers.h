#pragma once

#include <cstdint>

#include "platform/rtl/Set.h"

namespace corvane {

/// How a header is added to an open request. With mfReplace an empty value removes it.
enum THTTP_ADDREQ_FLAG : std::uint8_t {
    mfAdd,
    mfAddIfNew,
    mfCoalesce,
    mfCoalesceWithComma,
    mfCoalesceWithSemiColon,
    mfReplace
};
using THTTP_ADDREQ_FLAGS = TCvSet<THTTP_ADDREQ_FLAG>;

}  // namespace corvane
