/*
 * Reads the usable processor count at the first call and keeps that policy for good.
 */
#include "platform/httpapi/Scheduling.h"

#include "platform/rtl/Thread.h"

namespace corvane {

const TSchedulingPolicy& SchedulingPolicy() {
    static const TSchedulingPolicy policy{.Processors = UsableProcessorCount()};
    return policy;
}

}  // namespace corvane
