// Platform layer: whether the program may start threads of its own. A
// browser page without shared memory cannot; the loader thread's tasks then
// run on the main thread when they are waited for. Backends:
// plat_threads_native.cpp (Linux, Windows) and plat_threads_web.cpp.
#pragma once

int platCanStartThreads(void);
