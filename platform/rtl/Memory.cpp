/*
 * Fixes the allocator's mapping threshold once per process, unless the environment already tunes
 * the allocator.
 */
#include "platform/rtl/Memory.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace corvane {

void ReturnLargeBlocksWhenFreed() {
    static const bool done = [] {
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        if (std::getenv("MALLOC_MMAP_THRESHOLD_") || std::getenv("MALLOC_TRIM_THRESHOLD_") ||
            (tunables && std::strstr(tunables, "glibc.malloc.")))
            return false;
        // Setting the threshold also stops glibc from adjusting it by itself.
        return mallopt(M_MMAP_THRESHOLD, static_cast<int>(cLargeMemoryBlock)) == 1;
    }();
    static_cast<void>(done);
}

}  // namespace corvane
