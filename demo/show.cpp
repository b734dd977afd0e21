// The show's start-up, turns and end: loading one resource a turn, the
// pause on black measured by the clock, the warm-up, the music, frames.
#include "show.h"
#include <stdio.h>
#include "data_folder.h"
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_math.h"           // druxRandSave: the warm-up keeps the random draws
#include "drux_scale.h"          // druxFullQuality, druxScaleSet
#include "drux_scale_control.h"
#include "drux_state.h"
#include "drux_target.h"
#include "drux_window.h"
#include "music.h"
#include "plat_clock.h"          // platWallSeconds, platSleep
#include "resources.h"
#include "scenes.h"              // grainSeed
#include "timeline.h"

// The pause on black between loading and the show.
constexpr int SHOW_PAUSE_MS = 2000;

static struct {
  ShowConfig config;
  ShowPhase phase;
  double pauseEnd;        // wall seconds; 0 until the pause began
  double phaseStart;      // wall seconds: the current part of the start-up began
  druxScaleControl control;
  int measured;           // a frame was drawn: lastStart holds its start
  double lastStart;
  ShowFrameInfo frame;
  ShowStartupTimes times;
} show;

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

// One frame of the timeline at time 0 into the warm-up target and, unless
// "Full quality" pins the scale, one at the smallest scale on the screen.
static void warmUp(void)
{
  druxReset(&druxBlack);
  druxTargetPush(warmupTarget);
  demoTimeline(0.0f, 0.0);
  druxTargetPop();
  // Pinned at 1, nothing is ever drawn below it.
  if (!druxFullQuality) warmUpScaled();
  glFinish();
}

static void enter(ShowPhase phase)
{
  show.phase = phase;
  show.phaseStart = platWallSeconds();
}

void showStart(const ShowConfig *config)
{
  show = {};
  show.config = *config;
  const ShowConfig &c = show.config;
  char where[DATA_FOLDER_SEARCHED_SIZE];
  if (!findDataFolder(where, sizeof(where))) druxFatalf("data folder not found: looked for %s", where);
  druxLoadingTotal = DRUX_SETUP_LOADING_STEPS + RESOURCE_LOADING_STEPS;
  double start = platWallSeconds();
  if (c.width > 0 && c.height > 0) {
    druxFullQuality = c.fullQuality;
    druxSetupWindowed(c.width, c.height, c.aspect > 0.0f ? c.aspect : (float)c.width / (float)c.height);
  } else {
    druxSetup();
  }
  show.times.setupSteps = druxLoadingCount;
  enter(SHOW_LOADING);
  show.times.setup = show.phaseStart - start;
}

static void startMusic(void)
{
  const ShowConfig &c = show.config;
  if (c.silent)
    musicStartTracks();
  else
    musicStart();
  druxScaleControlReset(&show.control, druxFullQuality);
  show.measured = 0;
  // A fixed scale holds for the whole run; the controller only computes.
  if (c.fixedScale > 0.0f) druxScaleSet(c.fixedScale);
  enter(SHOW_PLAYING);
  if (c.started) c.started();
}

// The time from one frame's start to the next is what the viewer gets:
// drawing, the swap and the messages between frames.
static void measure(ShowFrameInfo *f)
{
  double now = platWallSeconds();
  f->start = now;
  f->period = show.measured ? now - show.lastStart : 0.0;
  show.lastStart = now;
  show.measured = 1;
  show.control.pinned = druxFullQuality;
  druxScaleControlFeed(&show.control, f->period);
  f->controlScale = druxScaleControlScale(&show.control);
  if (show.config.fixedScale <= 0.0f) druxScaleSet(f->controlScale);
  f->scale = druxScaleGet();
}

static void frame(void)
{
  ShowFrameInfo *f = &show.frame;
  measure(f);
  double row = musicRow(musicStream);
  f->rowDrawn = row;
  float t = (float)musicRowToTime(row);
  demoTimeline(t, row);
  if (t >= DEMO_END_TIME && !show.config.stayAtEnd) druxQuit++;
  if (show.config.drawn) show.config.drawn();
  glFinish();
  platUpdate(0);
  druxSwap();
  f->shown = platWallSeconds();
  f->rowShown = musicRow(musicStream);
}

static void beforePlayingTurn(void)
{
  if (show.config.beforeTurn) show.config.beforeTurn(platWallSeconds());
}

int showParseSize(const char *text, int *width, int *height)
{
  int w = 0, h = 0;
  char tail = 0;
  if (!text || sscanf(text, "%dx%d%c", &w, &h, &tail) != 2) return 0;
  if (w < SHOW_MIN_SIDE || h < SHOW_MIN_SIDE || w > SHOW_MAX_SIDE || h > SHOW_MAX_SIDE) return 0;
  *width = w;
  *height = h;
  return 1;
}

int showTurnsUntil(ShowPhase phase)
{
  while (show.phase < phase)
    if (!showTurn()) return 0;
  return 1;
}

int showTurn(void)
{
  if (druxQuit) show.phase = SHOW_ENDED;
  switch (show.phase) {
  case SHOW_LOADING:
    if (!prepareResources()) {
      show.times.resources = platWallSeconds() - show.phaseStart;
      enter(SHOW_PAUSE);
    }
    return 1;
  case SHOW_PAUSE:
    if (show.pauseEnd == 0.0) {
      druxReset(&druxBlack);
      druxSwap();
      show.pauseEnd = platWallSeconds() + (show.config.skipPause ? 0.0 : SHOW_PAUSE_MS / 1000.0);
    }
    if (platWallSeconds() < show.pauseEnd) return 1;
    druxLoadingDone = 1;
    enter(SHOW_WARM_UP);
    return 1;
  case SHOW_WARM_UP:
    warmUp();
    show.times.warmUp = platWallSeconds() - show.phaseStart;
    enter(SHOW_MUSIC);
    return 1;
  case SHOW_MUSIC:
    startMusic();
    return 1;
  case SHOW_PLAYING:
    // A silent show's frames are the host's (showDrawAt).
    if (show.config.silent) return 1;
    beforePlayingTurn();
    frame();
    return 1;
  case SHOW_ENDED: break;
  }
  return 0;
}

void showMessage(const PlatMessage *m)
{
  if (show.phase == SHOW_PLAYING) beforePlayingTurn();
  if (m->message == WM_QUIT) druxQuit++;
  platDispatchMessage(m);
  // The key of this message: one that never reaches the window procedure
  // must not replay the last one that did.
  musicKey(m->message, m->wParam);
  if (druxQuit) show.phase = SHOW_ENDED;
}

ShowPhase showPhase(void) { return show.phase; }

int showIdleMs(void)
{
  if (show.phase != SHOW_PAUSE || show.pauseEnd == 0.0) return 0;
  double rest = show.pauseEnd - platWallSeconds();
  return rest > 0.0 ? (int)(rest * 1000.0 + 0.999) : 0;
}

void showStop(void)
{
  if (show.config.stopping) show.config.stopping();
  musicStop();
  druxCloseWindow();
  platShutdown();
}

ShowLoopResult showLoopTurn(void)
{
  if (druxQuit) {
    show.phase = SHOW_ENDED;
    return SHOW_IS_OVER;
  }
  PlatMessage m;
  if (show.phase == SHOW_PLAYING && platPeekMessage(&m)) {
    showMessage(&m);
    return SHOW_DID_MESSAGE;
  }
  return showTurn() ? SHOW_DID_TURN : SHOW_IS_OVER;
}

int showRun(const ShowConfig *config)
{
  showStart(config);
  while (showLoopTurn() != SHOW_IS_OVER) {
    int idle = showIdleMs();
    if (idle > 0) platSleep(idle);
  }
  showStop();
  return 0;
}

double showDrawAt(float t, double row)
{
  double start = platWallSeconds();
  demoTimeline(t, row);
  glFinish();
  return platWallSeconds() - start;
}

const ShowFrameInfo *showLastFrame(void) { return &show.frame; }

const ShowStartupTimes *showStartupTimes(void) { return &show.times; }
