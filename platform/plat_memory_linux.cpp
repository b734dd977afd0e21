// glibc backend of plat_memory.h. glibc raises its mmap threshold to the
// size of each large block freed, so after the first decoded image every
// buffer up to that size lands in the heap and stays resident once freed;
// a fixed threshold keeps them in their own mappings. A second thread gets
// an arena of its own whose freed pages the main thread never reuses.
// Fixing the mmap threshold also stops glibc adjusting its trim threshold,
// which then stays at 128 KB: the several MB llvmpipe takes and frees
// within each frame would go back to the system and come again every
// frame. A fixed trim threshold above that keeps them.
#include <malloc.h>   // mallopt, malloc_trim
#include "plat_memory.h"

// Above Mesa's per-draw blocks (64 KB), below any texture or target.
static const int MMAP_THRESHOLD = 256 * 1024;
static const int TRIM_THRESHOLD = 16 * 1024 * 1024;

void platMemorySetup(void)
{
  mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
  mallopt(M_TRIM_THRESHOLD, TRIM_THRESHOLD);
  mallopt(M_ARENA_MAX, 1);
}

void platMemoryTrim(void) { malloc_trim(0); }
