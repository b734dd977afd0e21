/*
 * Answers yes unconditionally, so callers may start their own threads.
 */
#include "plat_threads.h"

int platCanStartThreads(void) { return 1; }
