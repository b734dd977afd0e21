/*
 * Maps a range of demo time, in units of 64 music rows, to numbered frames at a fixed rate, each
 * placed by its index so rounding does not build up.
 */
#include <math.h>
#include "frame_clock.h"
#include "music.h"   // ROWS_PER_SECOND

double demoTimeSeconds(double t) { return t * 64.0 / ROWS_PER_SECOND; }

FrameClock frameClockFor(double from, double to, double fps)
{
  FrameClock c;
  c.startSeconds = demoTimeSeconds(from);
  c.fps = fps;
  double span = (demoTimeSeconds(to) - c.startSeconds) * fps;
  // The small allowance absorbs rounding: a span of 100.0000001 gives 100 frames, not 101, while
  // 100.5 gives 101. An empty or reversed range gives none.
  c.frames = span > 0.0 ? (int)ceil(span - 1e-3) : 0;
  return c;
}

double frameSeconds(const FrameClock &c, int n) { return c.startSeconds + (double)n / c.fps; }

// The added thousandth lifts a row that rounding left at 63.9999999 past 64.
double frameRow(const FrameClock &c, int n) { return frameSeconds(c, n) * ROWS_PER_SECOND + 0.001; }

float frameTime(const FrameClock &c, int n) { return (float)(frameRow(c, n) / 64.0); }
