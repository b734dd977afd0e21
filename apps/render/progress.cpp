/*
 * Turns a count of finished frames into a line with a bar, the rate and the time left, and prints
 * it to standard error. progressStart has to come first, as it sets the total, the time origin and
 * the kind of output that later calls read. progressUpdate may then follow every frame, since it
 * drops calls that come too soon after the last line.
 */
#include <stdio.h>
#include "plat_clock.h"
#include "plat_console.h"   // platStderrIsTerminal
#include "progress.h"

// A terminal line is redrawn ten times a second at most; a log gets a line
// every ten seconds.
static const double TERMINAL_PERIOD = 0.1, LOG_PERIOD = 10.0;
static const int BAR_WIDTH = 24;

static void clockText(char *text, size_t size, double seconds)
{
  // Rounding comes before the split into fields, so 59.6 seconds becomes 60 and prints as 1:00,
  // not 0:60.
  long s = (long)(seconds + 0.5);
  if (s >= 3600)
    snprintf(text, size, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
  else
    snprintf(text, size, "%ld:%02ld", s / 60, s % 60);
}

void progressText(char *text, size_t size, int done, int total, double elapsed)
{
  if (total < 1) total = 1;
  if (done < 0) done = 0;
  if (done > total) done = total;
  char bar[BAR_WIDTH + 1];
  // The division rounds down, so the bar is full only when done equals total: 30 of 120 gives 30 *
  // 24 / 120 = 6 marks.
  int filled = (int)((long long)done * BAR_WIDTH / total);
  for (int i = 0; i < BAR_WIDTH; i++) bar[i] = i < filled ? '#' : '.';
  bar[BAR_WIDTH] = 0;
  double rate = elapsed > 0.0 ? done / elapsed : 0.0;
  char left[32];
  if (rate > 0.0)
    clockText(left, sizeof(left), (total - done) / rate);
  else
    snprintf(left, sizeof(left), "--:--");
  snprintf(text, size, "[%s] %d/%d frames  %.2f fps  %s left", bar, done, total, rate, left);
}

static void show(Progress *p, int done, double now)
{
  char text[160];
  progressText(text, sizeof(text), done, p->total, now - p->start);
  // The trailing spaces wipe a longer earlier line.
  if (p->terminal)
    fprintf(stderr, "\r%s   ", text);
  else
    fprintf(stderr, "%s\n", text);
  fflush(stderr);
  p->lastShown = now;
}

void progressStart(Progress *p, int total)
{
  p->total = total;
  p->start = platWallSeconds();
  // In a log, the first line thus waits a full LOG_PERIOD.
  p->lastShown = p->start;
  p->terminal = platStderrIsTerminal();
  if (p->terminal) show(p, 0, p->start);
}

void progressUpdate(Progress *p, int done)
{
  double now = platWallSeconds();
  if (now - p->lastShown >= (p->terminal ? TERMINAL_PERIOD : LOG_PERIOD)) show(p, done, now);
}

void progressFinish(Progress *p, int done)
{
  show(p, done, platWallSeconds());
  if (p->terminal) fputc('\n', stderr);
}
