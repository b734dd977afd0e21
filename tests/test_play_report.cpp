// The figures of --play from recorded frames: rates from the periods
// between frame starts, the worst one-second window, time at each render
// scale (drawn at and the controller's), and the lag behind the music.
// Frame times are sixteenths of a second, exact in binary, so window edges
// are exact too.
#include <gtest/gtest.h>
#include <vector>
#include "drux_scale.h"
#include "music.h"   // ROWS_PER_SECOND
#include "play.h"

namespace {

const double TICK = 1.0 / 16.0;

// count frames one tick apart (after `gap` once, past frame gapAfter),
// each shown `shownAfter` seconds after its start, the music running on.
std::vector<PlayFrame> run(int count, int gapAfter, double gap, double shownAfter)
{
  std::vector<PlayFrame> frames;
  double t = 0.0;
  for (int i = 0; i < count; i++) {
    double row = 640.0 + t * ROWS_PER_SECOND;
    frames.push_back(PlayFrame{t, t + shownAfter, row, row + shownAfter * ROWS_PER_SECOND, 1.0f, 1.0f});
    t += i == gapAfter ? gap : TICK;
  }
  return frames;
}

const PlayScaleTime *row(const PlayReport &r, float scale)
{
  for (const PlayScaleTime &s : r.scales)
    if (s.scale == scale) return &s;
  return nullptr;
}

TEST(PlayReport, SteadyRunWithAScaleChange)
{
  std::vector<PlayFrame> frames = run(40, -1, 0, TICK / 2);
  for (int i = 20; i < 40; i++) frames[(size_t)i].scale = 0.5f;
  for (int i = 10; i < 40; i++) frames[(size_t)i].controlScale = 0.25f;
  PlayReport r = playReport(frames);
  EXPECT_EQ(r.frames, 40);
  EXPECT_DOUBLE_EQ(r.seconds, 39 * TICK + TICK / 2);
  EXPECT_DOUBLE_EQ(r.fpsMedian, 16.0);
  EXPECT_DOUBLE_EQ(r.fpsP10, 16.0);
  EXPECT_DOUBLE_EQ(r.msMedian, 62.5);
  EXPECT_EQ(r.worstWindowFrames, 16);
  EXPECT_NEAR(r.lagMedian, TICK / 2, 1e-9);
  EXPECT_NEAR(r.lagWorst, TICK / 2, 1e-9);
  EXPECT_EQ(r.controlChanges, 1);

  // Every step has its row, largest first; a frame lasts until the next
  // one starts, the last one until its swap.
  ASSERT_EQ(r.scales.size(), (size_t)DRUX_SCALE_STEPS);
  for (int i = 0; i < DRUX_SCALE_STEPS; i++) EXPECT_EQ(r.scales[(size_t)i].scale, druxScaleSteps[i]);
  EXPECT_DOUBLE_EQ(row(r, 1.0f)->drawn, 20 * TICK);
  EXPECT_DOUBLE_EQ(row(r, 0.5f)->drawn, 19 * TICK + TICK / 2);
  EXPECT_DOUBLE_EQ(row(r, 1.0f)->control, 10 * TICK);
  EXPECT_DOUBLE_EQ(row(r, 0.25f)->control, 29 * TICK + TICK / 2);
  double drawn = 0, control = 0;
  for (const PlayScaleTime &s : r.scales) {
    drawn += s.drawn;
    control += s.control;
  }
  EXPECT_DOUBLE_EQ(drawn, r.seconds);
  EXPECT_DOUBLE_EQ(control, r.seconds);
}

TEST(PlayReport, OneLongFrameShowsInTheTailTheWindowAndTheLag)
{
  // Frame 19 lasts half a second and its swap comes late.
  std::vector<PlayFrame> frames = run(60, 19, 0.5, TICK / 4);
  frames[19].shown = frames[19].start + 0.5;
  frames[19].rowShown = frames[19].rowDrawn + 0.5 * ROWS_PER_SECOND;
  PlayReport r = playReport(frames);
  EXPECT_DOUBLE_EQ(r.msMedian, 62.5);
  EXPECT_DOUBLE_EQ(r.msWorst, 500.0);
  EXPECT_DOUBLE_EQ(r.fpsMedian, 16.0);
  // The second ending at frame 20's start holds frames 12 to 20.
  EXPECT_EQ(r.worstWindowFrames, 9);
  EXPECT_DOUBLE_EQ(r.worstWindowAt, frames[20].rowDrawn / 64.0);
  EXPECT_NEAR(r.lagWorst, 0.5, 1e-9);
  EXPECT_DOUBLE_EQ(r.lagWorstAt, frames[19].rowDrawn / 64.0);
  EXPECT_NEAR(r.lagMedian, TICK / 4, 1e-9);
}

TEST(PlayReport, AShortRunHasNoWindowAndOddScalesGetRows)
{
  std::vector<PlayFrame> frames = run(8, -1, 0, 0.01);
  for (PlayFrame &f : frames) f.scale = 0.3f;
  PlayReport r = playReport(frames);
  EXPECT_EQ(r.worstWindowFrames, -1) << "half a second has no whole-second window";
  ASSERT_EQ(r.scales.size(), (size_t)DRUX_SCALE_STEPS + 1);
  // Between 3/8 and 1/4.
  EXPECT_EQ(r.scales[5].scale, 0.375f);
  EXPECT_EQ(r.scales[6].scale, 0.3f);
  EXPECT_EQ(r.scales[7].scale, 0.25f);
  EXPECT_DOUBLE_EQ(r.scales[6].drawn, r.seconds);
  EXPECT_EQ(r.controlChanges, 0);
}

}  // namespace
