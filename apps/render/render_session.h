// The show started for the renderer: no dialog, no pause, no audio (the
// sync tracks alone), and its frames drawn on the window's back buffer at
// the renderer's own moments, then read back.
#pragma once
#include <vector>

// Output paths are made absolute (platAbsolutePath) before this, as it
// changes to the directory holding data/.
// A window of width x height, every resource, the warm-up and the sync
// tracks; with `resourcesOnly` it stops after the resources.
void renderStart(int width, int height, float aspect, int resourcesOnly);
void renderStop(void);
// The render scale of the frames after start-up (resources and the
// warm-up are made at 1); 1 unless set before renderStart.
void renderUseScale(float scale);
// The frame just drawn, bottom row first, RGBA; then the buffers swap.
void readFrame(std::vector<unsigned char> &pixels);
