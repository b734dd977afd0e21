// POSIX backend of plat_clock.h (Linux: ru_maxrss is in kilobytes).
#include <sys/resource.h>   // getrusage
#include <time.h>           // clock_gettime
#include "plat_clock.h"

static double seconds(clockid_t id)
{
  timespec ts;
  if (clock_gettime(id, &ts) != 0) return 0.0;
  return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

double platWallSeconds(void) { return seconds(CLOCK_MONOTONIC); }

double platCpuSeconds(void) { return seconds(CLOCK_PROCESS_CPUTIME_ID); }

long long platPeakMemoryBytes(void)
{
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return (long long)usage.ru_maxrss * 1024;
}
