// glibc backend of plat_memory.h. glibc raises its mmap threshold to the
// size of each large block freed, so after the first decoded image every
// buffer up to that size lands in the heap and stays resident once freed;
// a fixed threshold keeps them in their own mappings. A second thread gets
// an arena of its own whose freed pages the main thread never reuses.
#include <malloc.h>   // mallopt, malloc_trim
#include "plat_memory.h"

// Above Mesa's per-draw blocks (64 KB), below any texture or target.
static const int MMAP_THRESHOLD = 256 * 1024;

void platMemorySetup(void)
{
  mallopt(M_MMAP_THRESHOLD, MMAP_THRESHOLD);
  mallopt(M_ARENA_MAX, 1);
}

void platMemoryTrim(void) { malloc_trim(0); }
