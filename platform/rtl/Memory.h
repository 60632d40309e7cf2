#pragma once

#include <cstddef>

namespace corvane {

/// Blocks of this size and more go back to the system as soon as they are freed.
inline constexpr size_t cLargeMemoryBlock = 1 << 20;

/// Has the allocator map every block of `cLargeMemoryBlock` bytes and more on its own, and give it back when it is
/// freed. Once per process; thread-safe. An application that tunes the allocator through its environment
/// (MALLOC_MMAP_THRESHOLD_, MALLOC_TRIM_THRESHOLD_ or glibc.malloc in GLIBC_TUNABLES) keeps its own choice.
///
/// By default the allocator learns from the large blocks that were freed to keep the next ones in the pool of the
/// thread that frees them, and none of those pools shrinks again. A server with many threads, each of which once read a
/// large request, then holds many times the memory that its largest requests need together.
void ReturnLargeBlocksWhenFreed();

}  // namespace corvane
