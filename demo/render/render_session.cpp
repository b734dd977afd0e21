/*
 * Starts the demo for offline rendering and draws its timeline one frame at a time. renderStart
 * has to succeed first, and it applies the scale stored by renderUseScale. After that, renderFrame
 * leaves a picture in the back buffer and readFrame copies it out and swaps, so the two are called
 * in turn.
 */
#include <stdio.h>
#include "app.h"      // demoFindData, demoWarmUp
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_scale.h"
#include "drux_state.h"
#include "drux_window.h"
#include "music.h"    // musicOpenTracks
#include "plat_clock.h"
#include "render_session.h"
#include "resources.h"
#include "timeline.h"

static struct {
  float scale = 1.0f;
} session;

void renderUseScale(float scale) { session.scale = scale; }

int renderStart(int width, int height, float aspect, int resourcesOnly, StartupTimes *times)
{
  if (!demoFindData()) {
    fprintf(stderr, "quenzal-render: no data directory found\n");
    return 0;
  }
  double t0 = platWallSeconds();
  druxSetupWindowed(width, height, aspect);
  // Taken before prepareResources, so that it counts the steps of the set-up alone.
  times->setupSteps = druxLoadingCount;
  double t1 = platWallSeconds();
  prepareResources();
  double t2 = platWallSeconds();
  times->setup = t1 - t0;
  times->resources = t2 - t1;
  times->warmUp = 0.0;
  if (resourcesOnly) return 1;

  // As at start-up, minus the two-second pause: black, then the warm-up.
  druxReset(&druxBlack);
  druxLoadingDone = 1;
  demoWarmUp();
  // Measured from the end of the resources, so it includes the reset to black.
  times->warmUp = platWallSeconds() - t2;
  druxScaleSet(session.scale);

  if (!musicOpenTracks()) {
    fprintf(stderr, "quenzal-render: cannot open the sync device\n");
    return 0;
  }
  return 1;
}

void renderStop(void) { druxCloseWindow(); }

double renderFrame(float t, double row)
{
  double start = platWallSeconds();
  demoTimeline(t, row);
  // GL calls may return before their work is done; without this wait the time would cover little
  // more than submitting them.
  glFinish();
  return platWallSeconds() - start;
}

void readFrame(std::vector<unsigned char> &pixels)
{
  pixels.resize((size_t)druxScreenWidth * (size_t)druxScreenHeight * 4);
  // No padding between rows, which matches the buffer of width * height * 4 bytes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, druxScreenWidth, druxScreenHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // Swapping comes after the read, as the back buffer's contents are undefined once swapped.
  druxSwap();
}
