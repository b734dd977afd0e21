// --play: the loop, its frames recorded, and the figures.
#include <math.h>
#include <stdio.h>
#include <algorithm>
#include "drux_scale.h"
#include "drux_window.h"    // druxScreenWidth, druxScreenHeight
#include "frame_clock.h"    // demoTimeSeconds
#include "frame_stats.h"
#include "music.h"
#include "play.h"
#include "show.h"

// Adds to the row of exactly this scale or appends a new one. Exact comparison works because the
// same float value is passed on unchanged from the steps or the frames.
static void addScaleTime(std::vector<PlayScaleTime> &scales, float scale, double drawn, double control)
{
  for (PlayScaleTime &s : scales)
    if (s.scale == scale) {
      s.drawn += drawn;
      s.control += control;
      return;
    }
  scales.push_back(PlayScaleTime{scale, drawn, control});
}

PlayReport playReport(const std::vector<PlayFrame> &frames)
{
  PlayReport r{};
  size_t n = frames.size();
  r.frames = (int)n;
  r.worstWindowFrames = -1;
  // Every step gets a row up front, so one that was never used still prints, with zero time.
  for (int i = 0; i < DRUX_SCALE_STEPS; i++) r.scales.push_back(PlayScaleTime{druxScaleSteps[i], 0.0, 0.0});
  if (n == 0) return r;
  r.seconds = frames.back().shown - frames.front().start;

  // A frame lasts until the next one starts (the last one until its swap).
  std::vector<double> periods, lags;
  for (size_t i = 0; i < n; i++) {
    const PlayFrame &f = frames[i];
    // The periods join without gaps and so add up to r.seconds, which lets the report's shares
    // total 100 %.
    double period = i + 1 < n ? frames[i + 1].start - f.start : f.shown - f.start;
    periods.push_back(period);
    // Two calls, because the scale drawn at and the controller's choice may differ, as they can
    // under a fixed scale; each adds to its own column.
    addScaleTime(r.scales, f.scale, period, 0.0);
    addScaleTime(r.scales, f.controlScale, 0.0, period);
    if (i > 0 && f.controlScale != frames[i - 1].controlScale) r.controlChanges++;
    double lag = musicRowsToSeconds(f.rowShown - f.rowDrawn);
    lags.push_back(lag);
    // The first frame sets the value even if its lag is negative; after that only a larger lag
    // replaces it, so ties keep the earliest.
    if (i == 0 || lag > r.lagWorst) {
      r.lagWorst = lag;
      r.lagWorstAt = musicRowToTime(f.rowDrawn);
    }
  }
  std::stable_sort(r.scales.begin(), r.scales.end(),
                   [](const PlayScaleTime &a, const PlayScaleTime &b) { return a.scale > b.scale; });

  FrameStats s = frameStats(periods);
  r.msMedian = 1000.0 * s.median;
  r.msP90 = 1000.0 * s.p90;
  r.msWorst = 1000.0 * s.worst;
  // Rates are the inverse of periods, so the slow end swaps over: a p90 period of 25 ms is a 10th
  // percentile of 40 frames per second.
  r.fpsMedian = s.median > 0.0 ? 1.0 / s.median : 0.0;
  r.fpsP10 = s.p90 > 0.0 ? 1.0 / s.p90 : 0.0;
  r.lagMedian = frameStats(lags).median;

  // The frames that started within the second up to each frame's start,
  // once a whole second has passed.
  size_t first = 0;
  // The window is open at its old end. With starts at 0, 0.4, 0.8 and 1.2, the last frame's window
  // begins after 0.2 and holds three frames. As starts do not go back, first only moves forward,
  // and it stops at i at the latest.
  for (size_t i = 0; i < n; i++) {
    if (frames[i].start - frames[0].start < 1.0) continue;
    while (frames[first].start <= frames[i].start - 1.0) first++;
    int count = (int)(i - first + 1);
    if (r.worstWindowFrames < 0 || count < r.worstWindowFrames) {
      r.worstWindowFrames = count;
      r.worstWindowAt = musicRowToTime(frames[i].rowDrawn);
    }
  }
  return r;
}

static void scaleName(char *text, size_t size, float scale)
{
  // Multiplying by eight is exact in binary, so the equality test is reliable: 0.75 shows as 6/8,
  // while 0.7 has no eighths and shows a dash.
  double eighths = scale * 8.0;
  if (eighths == floor(eighths))
    snprintf(text, size, "%-5g (%d/8)", scale, (int)eighths);
  else
    snprintf(text, size, "%-5g (-)  ", scale);
}

static void bar(char *text, int width, double fraction)
{
  // Rounds to the nearest mark: 0.26 of 10 fills three. The text needs width + 1 characters.
  int filled = (int)(fraction * width + 0.5);
  for (int i = 0; i < width; i++) text[i] = i < filled ? '#' : '.';
  text[width] = 0;
}

void printPlayReport(const PlayReport &r)
{
  printf("frames %d in %.1f s\n", r.frames, r.seconds);
  printf("frames per second: median %.1f, 10th percentile %.1f", r.fpsMedian, r.fpsP10);
  if (r.worstWindowFrames >= 0)
    printf(", worst one-second window %d (ending at demo time %.2f)\n", r.worstWindowFrames, r.worstWindowAt);
  else
    printf(", worst one-second window: the run is shorter than a second\n");
  printf("frame time (ms): median %.1f, p90 %.1f, worst %.1f\n", r.msMedian, r.msP90, r.msWorst);
  printf("render scale       %-28s %s\n", "drawn at", "controller's choice");
  // Keeps the shares from dividing by zero when the run has no length.
  double total = r.seconds > 0.0 ? r.seconds : 1.0;
  for (const PlayScaleTime &s : r.scales) {
    char name[32], drawn[16], control[16];
    scaleName(name, sizeof(name), s.scale);
    bar(drawn, 10, s.drawn / total);
    bar(control, 10, s.control / total);
    printf("  %s  %7.1f s %5.1f %% %s   %7.1f s %5.1f %% %s\n", name, s.drawn, 100.0 * s.drawn / total, drawn,
           s.control, 100.0 * s.control / total, control);
  }
  printf("controller changes: %d\n", r.controlChanges);
  printf("lag of the shown frame behind the music: median %.1f ms, largest %.1f ms (demo time %.2f)\n",
         1000.0 * r.lagMedian, 1000.0 * r.lagWorst, r.lagWorstAt);
}

int runPlay(const RenderOptions &o)
{
  // As the demo starts once its dialog is gone, minus the pause.
  ShowConfig c = {};
  c.width = o.width;
  c.height = o.height;
  c.aspect = o.aspect;
  c.fullQuality = o.fullQuality;
  c.skipPause = 1;
  // A fixed scale holds for the whole run; the controller only computes.
  if (o.hasScale) c.fixedScale = o.scale;
  showStart(&c);
  // The music is moved only once the show has reached its playing state, and the turns up to there
  // are not recorded.
  showTurnsUntil(SHOW_PLAYING);
  platChannelSetPosition(musicStream, platChannelSeconds2Bytes(musicStream, demoTimeSeconds(o.from)));

  std::vector<PlayFrame> frames;
  for (;;) {
    ShowLoopResult turn = showLoopTurn();
    if (turn == SHOW_IS_OVER) break;
    // A turn spent on a message is not counted as a frame.
    if (turn == SHOW_DID_MESSAGE) continue;
    const ShowFrameInfo *f = showLastFrame();
    frames.push_back(PlayFrame{f->start, f->shown, f->rowDrawn, f->rowShown, f->scale, f->controlScale});
    // Tested after the frame is stored, so the one that reaches the end is still part of the
    // figures.
    if (musicRowToTime(f->rowDrawn) >= o.to) break;
  }
  int w = druxScreenWidth, h = druxScreenHeight;
  showStop();

  printf("play %dx%d, demo time %g to %g, full quality %s, controller %s\n", w, h, o.from, o.to,
         o.fullQuality ? "pinned" : "free", o.hasScale ? "computing only" : "applied");
  if (frames.empty()) {
    printf("no frame drawn\n");
    return 1;
  }
  printPlayReport(playReport(frames));
  return 0;
}
