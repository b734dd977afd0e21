/*
 * Turns frame numbers into music seconds, rows and demo time, each conversion building on
 * frameSeconds.
 */
#include <math.h>
#include "frame_clock.h"
#include "music.h"   // music time

double demoTimeSeconds(double t) { return musicTimeToSeconds(t); }

FrameClock frameClockFor(double from, double to, double fps)
{
  FrameClock c;
  c.startSeconds = demoTimeSeconds(from);
  c.fps = fps;
  double span = (demoTimeSeconds(to) - c.startSeconds) * fps;
  // A span of 60.0005 frames gives 60, not 61; an empty or reversed range gives 0.
  c.frames = span > 0.0 ? (int)ceil(span - 1e-3) : 0;
  return c;
}

double frameSeconds(const FrameClock &c, int n) { return c.startSeconds + (double)n / c.fps; }

double frameRow(const FrameClock &c, int n) { return musicRowAtSeconds(frameSeconds(c, n)); }

float frameTime(const FrameClock &c, int n) { return (float)musicRowToTime(frameRow(c, n)); }
