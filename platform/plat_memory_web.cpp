// Browser backend of plat_memory.h: a WebAssembly memory only grows, and
// nothing a program does hands pages back to the browser, so there is
// nothing to set up or trim.
#include "plat_memory.h"

void platMemorySetup(void) {}

void platMemoryTrim(void) {}
