// The heap policy of a game that allocates in bursts. A cut builds megabytes
// of mesh in one frame and frees the snapshot a frame later; with the C
// library's defaults such blocks are mapped fresh from the system and handed
// back at once, so every cut pays for page faults and zeroed pages. Keeping
// freed memory in the process makes the next burst reuse it.
#pragma once

#include <cstddef>

namespace eng {

// Call once at start-up; later calls change nothing. Does nothing where the
// C library has no such switches.
void keep_freed_memory();

// Touches `bytes` of heap once (while loading, not mid-frame), so the first
// burst of that size finds its pages ready instead of faulting them in. A
// second call warms only what the first did not.
void warm_heap(size_t bytes);

}  // namespace eng
