// Start-up, the main loop, frames and shutdown.
#include <stdio.h>
#include "app.h"
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_math.h"           // druxRandSave: the warm-up keeps the random draws
#include "drux_scale.h"          // druxFullQuality, druxScaleSet
#include "drux_scale_control.h"
#include "drux_state.h"
#include "drux_target.h"
#include "drux_window.h"
#include "music.h"
#include "plat_clock.h"          // platWallSeconds: frame times
#include "plat_path.h"
#include "resources.h"
#include "scenes.h"              // grainSeed
#include "timeline.h"

int demoScaleFollows = 1;
int demoQuitAtEnd = 1;
void (*demoOverDrawing)(void) = nullptr;

static struct {
  druxScaleControl control;
  int measured;          // a frame was drawn: lastStart holds its start
  double lastStart;
  DemoFrameInfo frame;
} app;

// Where demoFindData looked, for the message when it found nothing.
static char searched[2 * 4096 + 128] = "data/ in the working folder";

int demoFindData(void)
{
  if (platIsDirectory("data")) return 1;
  char dir[4096];
  if (!platExecutableDir(dir, (int)sizeof(dir) - 8)) return 0;
  char candidate[4096 + 16];
  // Next to the executable, or one level above (build/quenzal in a checkout).
  const char *tries[] = {"%s", "%s/.."};
  char data[2][sizeof(candidate) + 8];
  for (int i = 0; i < 2; i++) {
    snprintf(candidate, sizeof(candidate), tries[i], dir);
    snprintf(data[i], sizeof(data[i]), "%s/data", candidate);
    if (platIsDirectory(data[i])) return platChangeDirectory(candidate);
  }
  snprintf(searched, sizeof(searched), "data/ in the working folder, %s and %s", data[0], data[1]);
  return 0;
}

// Below render scale 1 a frame ends in passes of its own (the glitch into
// the composite target, a stretch onto the screen by a program made at
// first use). One such frame here has the driver build them before the
// show, not in its first slow frame; random draws kept, screen black again.
static void warmUpScaled(void)
{
  float scale = druxScaleGet();
  unsigned rand = druxRandSave(), grain = grainSeed;
  druxScaleSet(DRUX_SCALE_MIN);
  demoTimeline(0.0f, 0.0);
  druxScaleSet(scale);
  druxRandRestore(rand);
  grainSeed = grain;
  druxReset(&druxBlack);
}

void demoWarmUp(void)
{
  druxReset(&druxBlack);
  druxTargetPush(warmupTarget);
  demoTimeline(0.0f, 0.0);
  druxTargetPop();
  // Pinned at 1, nothing is ever drawn below it.
  if (!druxFullQuality) warmUpScaled();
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

void demoLoadAndPlay(int pauseMs)
{
  prepareResources();
  druxReset(&druxBlack);
  druxSwap();
  platSleep(pauseMs);
  demoStartPlayback();
}

void demoStartup(void)
{
  druxSetup();
  demoLoadAndPlay(2000);
}

void demoTick(void)
{
  double r = musicRow(musicStream);
  app.frame.rowDrawn = r;
  float t = (float)musicRowToTime(r);
  demoTimeline(t, r);
  if (t >= DEMO_END_TIME && demoQuitAtEnd) druxQuit++;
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
  if (demoOverDrawing) demoOverDrawing();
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
  // The key of this message: one that never reaches the window procedure
  // must not replay the last one that did.
  musicKey(m.message, m.wParam);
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
  if (!demoFindData()) druxFatalf("data folder not found: looked for %s", searched);
  demoStartup();
  return demoLoop();
}
