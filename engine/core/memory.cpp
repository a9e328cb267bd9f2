#include "engine/core/memory.h"

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace eng {

void keep_freed_memory() {
#if defined(__GLIBC__)
  static const bool done = [] {
    // Blocks up to 32 MB (the largest this switch takes) come from the heap,
    // and the heap is trimmed only once a gigabyte lies free at its top.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    return true;
  }();
  (void)done;
#endif
}

void warm_heap(size_t bytes) {
  static size_t warmed = 0;
  if (bytes <= warmed) return;
  keep_freed_memory();
#if defined(__GLIBC__)
  if (void* block = std::malloc(bytes)) {
    // Not zero: a zeroing of fresh memory may be turned into one that skips
    // the pages.
    std::memset(block, 0x5a, bytes);
    // The compiler may drop a block that is only written and freed; this
    // tells it the writes are seen.
    asm volatile("" : : "r"(block) : "memory");
    std::free(block);
    warmed = bytes;
  }
#endif
}

}  // namespace eng
