// Start-up, the main loop and shutdown (interim: window and placeholder
// frames on a wall clock until the music clock lands).
#include <SDL2/SDL.h>
#include "app.h"
#include "drux_core.h"
#include "drux_ext.h"
#include "drux_gl.h"
#include "drux_target.h"
#include "drux_window.h"
#include "timeline.h"

static Uint64 startTicks;

void demoStartup(void)
{
  platInit();
  druxFullscreen = 0;
  static const PlatPixelFormat format = {24, 8, 16, 0, 1, 0};
  druxWindow = platCreateWindow("DRUX", 0, 0, 1280, 720, 0, &format, druxWindowProc);
  if (!druxWindow || !platCreateContext(druxWindow, &druxDepthBits)) druxFatal("Error occured while creating a window!");
  druxScreenWidth = 1280;
  druxScreenHeight = 720;
  druxAspectFactor = 1.0f;
  druxFetchAllProcs();
  druxInitScreenTarget();
  startTicks = SDL_GetTicks64();
}

void demoTick(void)
{
  double r = (SDL_GetTicks64() - startTicks) / 1000.0 * 28.0 / 3.0 + 0.001;
  float t = (float)(r * 0.015625);
  demoTimeline(t, r);
  if (t >= 31.125f) druxQuit++;
}

void demoFrame(void)
{
  demoTick();
  glFinish();
  druxSwap();
}

void demoShutdown(void) { druxCloseWindow(); }

int demoMain(void)
{
  demoStartup();
  for (;;) {
    if (druxQuit) {
      demoShutdown();
      return 0;
    }
    PlatMessage m;
    if (platPeekMessage(&m)) {
      if (m.message == WM_QUIT) druxQuit++;
      platDispatchMessage(&m);
    } else {
      demoFrame();
    }
  }
}
