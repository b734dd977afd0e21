// Start-up, the main loop, frames and shutdown.
#include <stdio.h>
#include "app.h"
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_scale.h"          // druxFullQuality, druxScaleSet
#include "drux_scale_control.h"
#include "drux_state.h"
#include "drux_target.h"
#include "drux_window.h"
#include "music.h"
#include "plat_clock.h"          // platWallSeconds: frame times
#include "plat_path.h"
#include "resources.h"
#include "timeline.h"

int demoScaleFollows = 1;

static struct {
  druxScaleControl control;
  int measured;          // a frame was drawn: lastStart holds its start
  double lastStart;
  DemoFrameInfo frame;
} app;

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

void demoStartPlayback(void)
{
  druxLoadingDone = 1;
  demoWarmUp();
  musicStart();
  druxScaleControlReset(&app.control, druxFullQuality);
  app.measured = 0;
}

void demoStartup(void)
{
  druxSetup();
  prepareResources();
  druxReset(&druxBlack);
  druxSwap();
  platSleep(2000);
  demoStartPlayback();
}

void demoTick(void)
{
  double r = musicRow(musicStream);
  app.frame.rowDrawn = r;
  float t = (float)(r * 0.015625);
  demoTimeline(t, r);
  if (t >= DEMO_END_TIME) druxQuit++;
}

// The time from one frame's start to the next is what the viewer gets:
// drawing, the swap and the messages between frames.
static void measure(DemoFrameInfo *f)
{
  double now = platWallSeconds();
  f->start = now;
  f->period = app.measured ? now - app.lastStart : 0.0;
  app.lastStart = now;
  app.measured = 1;
  app.control.pinned = druxFullQuality;
  druxScaleControlFeed(&app.control, f->period);
  f->controlScale = druxScaleControlScale(&app.control);
  if (demoScaleFollows) druxScaleSet(f->controlScale);
  f->scale = druxScaleGet();
}

void demoFrame(void)
{
  DemoFrameInfo *f = &app.frame;
  measure(f);
  demoTick();
  glFinish();
  platUpdate(0);
  druxSwap();
  f->shown = platWallSeconds();
  f->rowShown = musicRow(musicStream);
}

const DemoFrameInfo *demoLastFrame(void) { return &app.frame; }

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
