/*
 * Closes a held descriptor once, since Release empties the object before close runs.
 */
#include "platform/rtl/FileDescriptor.h"

#include <unistd.h>

#include <cerrno>

namespace corvane {

void TFileDescriptor::Close() noexcept {
    if (FDescriptor < 0)
        return;
    const int error = errno;
    close(Release());
    errno = error;
}

}  // namespace corvane
