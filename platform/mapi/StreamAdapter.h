#pragma once

#include "platform/com/Stream.h"

namespace corvane {

/// Marks a stream that was made for MAPI.
struct ICvMAPIStream : virtual IUnknown {
    static constexpr TGUID IID = StringToGUID("{A4DF2DB3-D4E8-4C85-853D-CFAFDF32356C}");
};

using TCvMAPIStreamAdapter = TStreamAdapter;

}  // namespace corvane
