#pragma once

#include <string>

#include "platform/common/Logging.h"

namespace corvane {

/// The entry as the viewer reads it, stamped with the present time and the calling thread.
std::string LogRecordToXML(const TCvLogEntry& entry);

}  // namespace corvane
