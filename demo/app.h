// The program's lifecycle: start-up, main loop, frames, shutdown.
#pragma once

int demoMain(void);
// Makes the directory holding data/ the working one: the current one, next
// to the executable, or one above it. 0 when none has it.
int demoFindData(void);
void demoStartup(void);
// Resources with the loading bar, the pause of pauseMs on black, then
// demoStartPlayback; the set-up (window and checks) must be done.
void demoLoadAndPlay(int pauseMs);
// The end of start-up, shared with the renderer's --play: loading done,
// the warm-up frame, the music started, the frame measurement from
// scratch (the controller pinned by druxFullQuality).
void demoStartPlayback(void);
// One frame of the timeline at time 0 into the warm-up target and, unless
// "Full quality" pins the scale, one at the smallest scale on the screen
// (left black), so the passes below scale 1 are built before the show.
void demoWarmUp(void);
// Messages and frames until a quit request; then shuts down and returns 0.
int demoLoop(void);
// One turn of that loop: a waiting message (then the transport keys) or,
// with none waiting, one frame. 1 when it was a message.
int demoLoopTurn(void);
void demoFrame(void);
void demoTick(void);
void demoShutdown(void);

// What the loop measured of the last frame it drew.
struct DemoFrameInfo {
  double start, shown;        // wall seconds: the frame began; its swap was done
  double period;              // from the previous frame's start; 0 for the first
  double rowDrawn, rowShown;  // the music row it was drawn for; the row after its swap
  float scale;                // the render scale it was drawn at
  float controlScale;         // the controller's scale, fed the period
};
const DemoFrameInfo *demoLastFrame(void);
// 1 (the demo's way): every frame is drawn at the controller's scale, which
// "Full quality" pins at 1. 0: the controller only computes, and the
// render scale is whatever druxScaleSet made it (a fixed --scale).
extern int demoScaleFollows;
// 1 (the demo's way): reaching the end time ends the program. The editing
// build stays open at the end.
extern int demoQuitAtEnd;
// Called after each frame is drawn, before the swap (the editing build's
// reports over the picture); null in the demo.
extern void (*demoOverDrawing)(void);
