// The fixed-step clock of rendered sequences: frame n shows the music at
// the moment it appears on screen, start + n / fps seconds.
#pragma once

struct FrameClock {
  double startSeconds;   // music position of frame 0
  double fps;
  int frames;            // frames whose moment lies before the end
};

// Seconds of music at demo time t (t * 64 rows at 28/3 rows a second).
double demoTimeSeconds(double t);
// The frames from demo time `from` up to, not including, `to`. A frame
// that lands within a thousandth of a frame of `to` is left out, so a
// range written in decimals does not gain a frame from rounding.
FrameClock frameClockFor(double from, double to, double fps);
double frameSeconds(const FrameClock &c, int n);
// The music row as the live demo reads it (seconds * 28/3 + 0.001).
double frameRow(const FrameClock &c, int n);
float frameTime(const FrameClock &c, int n);
