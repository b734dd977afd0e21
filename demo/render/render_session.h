// The demo's start-up without dialog, pause or audio, and frames of the
// timeline drawn on the window's back buffer and read back.
#pragma once
#include <vector>

struct StartupTimes {
  double setup, resources, warmUp;   // seconds
  int setupSteps;                    // loading steps of the engine set-up
};

// Output paths are made absolute (platAbsolutePath) before this, as it
// changes to the directory holding data/.
// Finds data/, opens a window of width x height, prepares every resource,
// renders the warm-up frame and opens the sync tracks. With `resourcesOnly`
// it stops after the resources. 0 with a message on failure.
int renderStart(int width, int height, float aspect, int resourcesOnly, StartupTimes *times);
void renderStop(void);
// The render scale of the frames after start-up (resources and the
// warm-up are made at 1); 1 unless set before renderStart.
void renderUseScale(float scale);
// One frame: the timeline and glFinish. Returns the seconds it took.
double renderFrame(float t, double row);
// The frame just drawn, bottom row first, RGBA; then the buffers swap.
void readFrame(std::vector<unsigned char> &pixels);
