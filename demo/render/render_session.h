// The demo's start-up without dialog, pause or audio, and frames of the
// timeline drawn on the window's back buffer and read back.
#pragma once
#include <vector>

struct StartupTimes {
  double setup, resources, warmUp;   // seconds
  int setupSteps;                    // loading steps of the engine set-up
};

// Output paths relative to where the renderer was started, made absolute
// before start-up changes to the data directory. 0 when too long.
int absolutePath(const char *path, char *out, int size);
// Finds data/, opens a window of width x height, prepares every resource,
// renders the warm-up frame and opens the sync tracks. With `resourcesOnly`
// it stops after the resources. 0 with a message on failure.
int renderStart(int width, int height, float aspect, int resourcesOnly, StartupTimes *times);
void renderStop(void);
// One frame: the timeline and glFinish. Returns the seconds it took.
double renderFrame(float t, double row);
// The frame just drawn, bottom row first, RGBA; then the buffers swap.
void readFrame(std::vector<unsigned char> &pixels);
double wallClock(void);
// CPU seconds of the whole process, the GL driver's threads included.
double cpuClock(void);
