// Win32 backend of plat_memory.h. The CRT heap gives large blocks their own
// virtual allocations already and is shared by every thread; after loading
// it returns its unused pages.
#include <malloc.h>   // _heapmin
#include "plat_memory.h"

void platMemorySetup(void) {}

void platMemoryTrim(void) { _heapmin(); }
