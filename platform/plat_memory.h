// Platform layer: how the C heap hands memory back to the system. Start-up
// frees large buffers (decoded images, texel copies, a whole mesh file)
// while the driver keeps its own copies; these make sure that memory stops
// counting as resident. Backends: plat_memory_linux.cpp, plat_memory_win32.cpp.
#pragma once

// Before the loader thread starts: large blocks come straight from the
// system and go back when freed, and every thread shares one heap, so a
// buffer freed on one thread is reused by the next.
void platMemorySetup(void);
// After loading: free pages anywhere in the heap go back to the system.
void platMemoryTrim(void);
