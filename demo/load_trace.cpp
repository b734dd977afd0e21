// Loading trace: one line per loading step with the time since the start of
// resource preparation, the resident and peak resident memory.
#include <stdio.h>
#include <stdlib.h>   // getenv
#include "drux_core.h"   // druxLoadingHook
#include "load_trace.h"
#include "plat_clock.h"

static struct {
  int on;
  double start;
} trace;

static void printLine(const char *what, int step)
{
  double rss = (double)platResidentMemoryBytes() / (1024.0 * 1024.0);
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
