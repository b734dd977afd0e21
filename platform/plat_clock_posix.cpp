// POSIX backend of plat_clock.h (Linux: ru_maxrss is in kilobytes, the
// resident size comes from /proc).
#include <stdio.h>
#include <sys/resource.h>   // getrusage
#include <unistd.h>         // sysconf
#include <time.h>           // clock_gettime
#include "plat_clock.h"

// A clock that cannot be read gives 0.0, the same as a true zero.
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
  // Widened before multiplying, so the product does not overflow where long has 32 bits.
  return (long long)usage.ru_maxrss * 1024;
}

long long platResidentMemoryBytes(void)
{
  FILE *f = fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long long pages = 0, resident = 0;
  // The first two fields are total and resident size, both in pages: 2500 resident pages of 4096
  // bytes make 10240000 bytes.
  int n = fscanf(f, "%lld %lld", &pages, &resident);
  fclose(f);
  long pageSize = sysconf(_SC_PAGESIZE);
  return n == 2 && pageSize > 0 ? resident * pageSize : 0;
}
