// Platform layer: clocks and memory figures for measurements. Backends:
// plat_clock_posix.cpp and plat_clock_win32.cpp.
#pragma once

// Seconds on a monotonic clock with an arbitrary start.
double platWallSeconds(void);
// CPU seconds the whole process has used, every thread (a GL driver's
// worker threads included).
double platCpuSeconds(void);
// The most resident memory the process has held so far, in bytes; 0 when
// unknown.
long long platPeakMemoryBytes(void);
// The memory the process holds resident now, in bytes; 0 when unknown.
long long platResidentMemoryBytes(void);
