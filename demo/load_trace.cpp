// Loading trace: one line per loading step with the time since the start of
// resource preparation, the resident and peak resident memory. Resident
// memory is read from /proc where there is one; elsewhere only the peak.
#include <stdio.h>
#include <stdlib.h>   // getenv
#include "drux_core.h"   // druxLoadingHook
#include "load_trace.h"
#include "plat_clock.h"

static struct {
  int on;
  double start;
} trace;

static double residentMB(void)
{
  FILE *f = fopen("/proc/self/statm", "r");
  if (!f) return -1.0;
  long pages = 0, resident = 0;
  int n = fscanf(f, "%ld %ld", &pages, &resident);
  fclose(f);
  return n == 2 ? (double)resident * 4096.0 / (1024.0 * 1024.0) : -1.0;
}

static void printLine(const char *what, int step)
{
  double rss = residentMB();
  double peak = (double)platPeakMemoryBytes() / (1024.0 * 1024.0);
  fprintf(stderr, "load %-9s %2d %7.3f s  rss %7.1f MB  peak %7.1f MB\n", what, step,
          platWallSeconds() - trace.start, rss, peak);
}

static void onStep(int count) { printLine("step", count); }

void loadTraceStart(void)
{
  trace.on = getenv("QUENZAL_LOAD_TRACE") != nullptr;
  if (!trace.on) return;
  trace.start = platWallSeconds();
  druxLoadingHook = onStep;
  printLine("start", druxLoadingCount);
}

void loadTraceMark(const char *what)
{
  if (trace.on) printLine(what, druxLoadingCount);
}
