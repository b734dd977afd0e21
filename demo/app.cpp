// Start-up, the main loop, frames and shutdown.
#include <stdio.h>
#include "app.h"
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_state.h"
#include "drux_target.h"
#include "drux_window.h"
#include "music.h"
#include "plat_path.h"
#include "resources.h"
#include "timeline.h"

int demoFindData(void)
{
  if (platIsDirectory("data")) return 1;
  char dir[4096];
  if (!platExecutableDir(dir, (int)sizeof(dir) - 8)) return 0;
  char candidate[4096 + 16];
  // Next to the executable, or one level above (build/quenzal in a checkout).
  const char *tries[] = {"%s", "%s/.."};
  for (const char *form : tries) {
    snprintf(candidate, sizeof(candidate), form, dir);
    char data[sizeof(candidate) + 8];
    snprintf(data, sizeof(data), "%s/data", candidate);
    if (platIsDirectory(data)) return platChangeDirectory(candidate);
  }
  return 0;
}

void demoWarmUp(void)
{
  druxReset(&druxBlack);
  druxTargetPush(warmupTarget);
  demoTimeline(0.0f, 0.0);
  druxTargetPop();
  glFinish();
}

void demoStartup(void)
{
  druxSetup();
  prepareResources();
  druxReset(&druxBlack);
  druxSwap();
  platSleep(2000);
  druxLoadingDone = 1;
  demoWarmUp();
  musicStart();
}

void demoTick(void)
{
  double r = musicRow(musicStream);
  float t = (float)(r * 0.015625);
  demoTimeline(t, r);
  if (t >= DEMO_END_TIME) druxQuit++;
}

void demoFrame(void)
{
  demoTick();
  glFinish();
  platUpdate(0);
  druxSwap();
}

void demoShutdown(void)
{
  musicStop();
  druxCloseWindow();
  platShutdown();
}

int demoLoopTurn(void)
{
  PlatMessage m;
  if (!platPeekMessage(&m)) {
    demoFrame();
    return 0;
  }
  if (m.message == WM_QUIT) druxQuit++;
  platDispatchMessage(&m);
  musicKey();
  return 1;
}

int demoLoop(void)
{
  for (;;) {
    if (druxQuit) {
      demoShutdown();
      return 0;
    }
    demoLoopTurn();
  }
}

int demoMain(void)
{
  demoFindData();
  demoStartup();
  return demoLoop();
}
