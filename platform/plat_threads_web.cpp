// The page is built without shared memory (no cross-origin isolation is
// asked of the server), so there are no threads.
#include "plat_threads.h"

int platCanStartThreads(void) { return 0; }
