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

// Megabytes, or a dash where the platform cannot tell (a browser).
static void megabytes(char *out, size_t size, long long bytes)
{
  if (bytes > 0)
    snprintf(out, size, "%7.1f MB", (double)bytes / (1024.0 * 1024.0));
  else
    snprintf(out, size, "%7s MB", "-");
}

static void printLine(const char *what, int step)
{
  char rss[32], peak[32];
  megabytes(rss, sizeof(rss), platResidentMemoryBytes());
  megabytes(peak, sizeof(peak), platPeakMemoryBytes());
  fprintf(stderr, "load %-9s %2d %7.3f s  rss %s  peak %s\n", what, step, platWallSeconds() - trace.start, rss,
          peak);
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
