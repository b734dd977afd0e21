// The show from start to end, one turn at a time: the one way every program
// (the demo, the renderer, the editing build, the soak and the tests) starts,
// drives and stops it. A turn never waits: a host that cannot block (a
// browser's animation frame) drives it as well as the native loop does.
//
//   ShowConfig c = {};            // zero values: the demo
//   showStart(&c);
//   while (showTurn()) { ... }    // or showRun(&c): the native loop, all of it
//   showStop();
#pragma once
#include "plat_window.h"   // PlatMessage

// What a host changes of the demo's way; every zero value is the demo's.
struct ShowConfig {
  int width, height;   // a window of this size and no setup dialog; 0: the dialog
  float aspect;        // with a size: the screen's aspect; 0: width / height
  int fullQuality;     // with a size: the render scale pinned at 1 (the dialog's box)
  int skipPause;       // no two seconds on black between loading and the show
  int silent;          // no audio: the sync tracks alone, and the host draws its
                       // frames at moments of its own (showDrawAt)
  int stayAtEnd;       // the end time does not end the show (the editing build)
  float fixedScale;    // every frame at this render scale; 0: the controller's
  // The editing build's hooks; null in the demo.
  void (*started)(void);            // once, when the music has started
  void (*beforeTurn)(double now);   // before each message or frame while playing
  void (*drawn)(void);              // after each frame is drawn, before its swap
  void (*stopping)(void);           // once, before the shutdown
};

// A window size given on a command line, "WxH": 1 when both sides are
// whole numbers from SHOW_MIN_SIDE to SHOW_MAX_SIDE.
constexpr int SHOW_MIN_SIDE = 16, SHOW_MAX_SIDE = 8192;
int showParseSize(const char *text, int *width, int *height);

enum ShowPhase {
  SHOW_LOADING,   // one resource a turn, the bar growing
  SHOW_PAUSE,     // black, for two seconds of the clock
  SHOW_WARM_UP,   // one frame nobody sees
  SHOW_MUSIC,     // the music (or the tracks alone) starts
  SHOW_PLAYING,   // one frame a turn; messages between them
  SHOW_ENDED,     // a quit request was seen
};

// The data folder, the engine's set-up (the setup dialog, or a window of
// the configured size) with its three loading steps. "Exit" in the dialog
// ends the process with code 0; no data folder is fatal.
void showStart(const ShowConfig *config);
// One turn: a loading step with its bar, the pause (a turn that finds the
// clock short of its end does nothing), the warm-up, the music's start or
// one frame. 0 once the show has ended (a quit request); then showStop.
int showTurn(void);
// A message from the window system while playing: the quit message, the
// window procedure, then the transport keys on that same message.
void showMessage(const PlatMessage *m);
ShowPhase showPhase(void);
// Turns until the show reaches `phase` (the phases only go forward): how
// the renderer, the soak and the tests start it. 0 if it ended first.
int showTurnsUntil(ShowPhase phase);
// Milliseconds until the next turn has something to do (the pause's rest);
// 0 when it has something now. A native host may sleep that long.
int showIdleMs(void);
// The music and the window closed, the display given back.
void showStop(void);
// One round of the native loop: a waiting message (only once playing: the
// window's messages wait during loading) or, with none waiting, a turn.
enum ShowLoopResult { SHOW_DID_MESSAGE, SHOW_DID_TURN, SHOW_IS_OVER };
ShowLoopResult showLoopTurn(void);
// The native loop: start, rounds of showLoopTurn until the end (sleeping
// through the pause), stop. Returns the exit code, 0.
int showRun(const ShowConfig *config);

// A silent show's frame at demo time t and music row `row`: the timeline
// and glFinish, no swap. Seconds it took.
double showDrawAt(float t, double row);

// What the last frame of a playing show measured.
struct ShowFrameInfo {
  double start, shown;        // wall seconds: the frame began; its swap was done
  double period;              // from the previous frame's start; 0 for the first
  double rowDrawn, rowShown;  // the music row it was drawn for; the row after its swap
  float scale;                // the render scale it was drawn at
  float controlScale;         // the controller's scale, fed the period
};
const ShowFrameInfo *showLastFrame(void);
// Seconds each part of the start-up took so far, by the wall clock.
struct ShowStartupTimes {
  double setup, resources, warmUp;
  int setupSteps;   // loading steps of the engine's set-up
};
const ShowStartupTimes *showStartupTimes(void);
