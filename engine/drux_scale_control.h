// The adaptive render scale's controller: fed the time of every frame, it
// keeps a step of druxScaleSteps at which the frames come about 30 times a
// second. Pure arithmetic; the caller measures and applies.
#pragma once

constexpr int DRUX_SCALE_WINDOW = 8;   // frames a decision looks at

struct druxScaleControl {
  int step;        // index into druxScaleSteps; 0 is full size
  int pinned;      // full quality: the step is 0 and stays there
  double window[DRUX_SCALE_WINDOW];   // the latest frame times since the last change
  int count;       // how many of them are filled
  int next;        // where the next one goes
  double sinceChange;   // seconds of frames since the last change
};

// Full size, nothing measured.
void druxScaleControlReset(druxScaleControl *c, int pinned);
// One frame's time in seconds (times that are not positive numbers are
// left out). Returns 1 when the step changed.
int druxScaleControlFeed(druxScaleControl *c, double seconds);
float druxScaleControlScale(const druxScaleControl *c);
