// --play: the demo's own main loop (showLoopTurn, frame measurement and
// scale controller) on the playing music, in a window like the other
// modes, with the frame rate, the render scale over time and the lag of
// the shown frames behind the music printed at the end.
#pragma once
#include <vector>
#include "render_options.h"

// One frame as the loop measured it.
struct PlayFrame {
  double start, shown;         // wall seconds
  double rowDrawn, rowShown;   // music rows
  float scale, controlScale;
};

struct PlayScaleTime {
  float scale;
  double drawn, control;       // seconds at this scale: drawn at, chosen by the controller
};

struct PlayReport {
  int frames;
  double seconds;              // first frame's start to the last one's swap
  double fpsMedian, fpsP10;    // from the frame periods
  double msMedian, msP90, msWorst;
  int worstWindowFrames;       // fewest frames in one second; -1 for a shorter run
  double worstWindowAt;        // demo time at that second's end
  double lagMedian, lagWorst;  // seconds the shown frame was behind the music
  double lagWorstAt;           // demo time of that frame
  std::vector<PlayScaleTime> scales;   // every step, then other scales met, largest first
  int controlChanges;
};

// The figures for a run's frames (pure; at least one frame).
PlayReport playReport(const std::vector<PlayFrame> &frames);
void printPlayReport(const PlayReport &r);
// Returns the exit code.
int runPlay(const RenderOptions &o);
