// The adaptive scale's controller against simulated machines: each case's
// frame time follows the scale the controller picks (a fixed part plus a
// part that goes with the pixels, with seeded jitter), so settling,
// hunting and bounds show as they would in the loop. A few fixed
// sequences (spikes, bad times, pinning mid-run) stand apart.
#include <math.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "drux_scale.h"
#include "drux_scale_control.h"

namespace {

// Seconds a frame takes at scale s: fixed + perPixel * s^2, times 1 +/- jitter.
struct Load {
  double fixed, perPixel, jitter;
};

struct Case {
  const char *name;
  int pinned;
  Load before;
  double switchAt;     // the load becomes `after` here (seconds)
  Load after;
  double seconds;      // length of the run
  int finalStep;
  int maxChanges;
  double settledBy;    // no change after this moment
};

const double NEVER = 1e9;
const Load NONE = {0, 0, 0};

// At full size: a fast machine ~10 ms; llvmpipe at 1280 x 720 ~165 ms,
// nearly all of it pixels; one where geometry and the program weigh in.
const Load FAST = {0.004, 0.006, 0.1};
const Load LLVMPIPE = {0.005, 0.160, 0.1};
const Load FIXED = {0.026, 0.016, 0.02};
const Load HOPELESS = {0.100, 0.500, 0.1};

const Case cases[] = {
  {"a fast machine stays at full size", 0, FAST, NEVER, NONE, 60, 0, 0, 0},
  {"a frame rate capped at 60 stays at full size", 0, {1.0 / 60.0, 0, 0}, NEVER, NONE, 60, 0, 0, 0},
  {"a slow machine steps down at once and settles", 0, LLVMPIPE, NEVER, NONE, 120, 5, 1, 3},
  {"fixed costs: down a step at a time, then it settles", 0, FIXED, NEVER, NONE, 120, 3, 2, 6},
  {"steady just above 30 a second at full size: one step down, no return", 0, {0, 0.0345, 0.03}, NEVER, NONE,
   120, 1, 1, 2},
  {"steady just below 30 a second: nothing moves", 0, {0.0325, 0, 0.02}, NEVER, NONE, 120, 0, 0, 0},
  {"the load drops: back up one step at a time to full size", 0, LLVMPIPE, 10, FAST, 60, 0, 6, 25},
  {"the load drops to one whose next step is guessed at the line: up to it, no further", 0, LLVMPIPE, 5,
   {0, 0.0363, 0.05}, 120, 1, 5, 20},
  {"too heavy for any step: at the smallest, never below", 0, HOPELESS, NEVER, NONE, 120, 6, 2, 6},
  {"pinned full quality never moves however slow", 1, HOPELESS, NEVER, NONE, 60, 0, 0, 0},
};

// A small seeded generator, the same jitter on every machine.
struct Jitter {
  unsigned state = 12345;
  double next()   // -1..1
  {
    state = state * 1103515245u + 12345u;
    return (double)((state >> 8) & 0xFFFF) / 32767.5 - 1.0;
  }
};

TEST(ScaleControl, SimulatedMachines)
{
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    druxScaleControl control;
    druxScaleControlReset(&control, c.pinned);
    Jitter jitter;
    std::vector<double> changes;
    std::string path = "1";
    for (double t = 0.0; t < c.seconds;) {
      float s = druxScaleControlScale(&control);
      const Load &l = t < c.switchAt ? c.before : c.after;
      double frame = (l.fixed + l.perPixel * (double)s * (double)s) * (1.0 + l.jitter * jitter.next());
      if (druxScaleControlFeed(&control, frame)) {
        changes.push_back(t);
        path += " -> " + std::to_string(druxScaleControlScale(&control)).substr(0, 5);
      }
      ASSERT_GE(control.step, 0);
      ASSERT_LT(control.step, DRUX_SCALE_STEPS);
      t += frame;
    }
    SCOPED_TRACE("scales: " + path);
    EXPECT_EQ(control.step, c.finalStep);
    EXPECT_EQ(druxScaleControlScale(&control), druxScaleSteps[c.finalStep]);
    EXPECT_LE((int)changes.size(), c.maxChanges);
    if (!changes.empty()) {
      EXPECT_LE(changes.back(), c.settledBy) << "still moving late in the run";
    }
  }
}

TEST(ScaleControl, SpikesDoNotCount)
{
  druxScaleControl c;
  druxScaleControlReset(&c, 0);
  // One frame in four takes a third of a second: the median is unmoved.
  for (int i = 0; i < 2000; i++) EXPECT_EQ(druxScaleControlFeed(&c, i % 4 == 3 ? 0.33 : 0.012), 0) << i;
  EXPECT_EQ(c.step, 0);
}

TEST(ScaleControl, TimesThatAreNotTimesAreLeftOut)
{
  druxScaleControl c;
  druxScaleControlReset(&c, 0);
  const double bad[] = {0.0, -0.5, NAN, INFINITY, -INFINITY};
  for (int i = 0; i < 100; i++)
    for (double b : bad) EXPECT_EQ(druxScaleControlFeed(&c, b), 0);
  EXPECT_EQ(c.count, 0);
  EXPECT_EQ(c.sinceChange, 0.0);
  // Real slow frames then step it down as usual.
  int changed = 0;
  for (int i = 0; i < DRUX_SCALE_WINDOW; i++) changed += druxScaleControlFeed(&c, 0.1);
  EXPECT_EQ(changed, 1);
  EXPECT_GT(c.step, 0);
}

TEST(ScaleControl, DecisionsWaitForAFullWindowAtTheNewStep)
{
  druxScaleControl c;
  druxScaleControlReset(&c, 0);
  for (int i = 0; i < DRUX_SCALE_WINDOW - 1; i++) EXPECT_EQ(druxScaleControlFeed(&c, 0.5), 0) << i;
  EXPECT_EQ(druxScaleControlFeed(&c, 0.5), 1);
  EXPECT_EQ(c.step, DRUX_SCALE_STEPS - 1) << "a frame rate far off goes straight to the bottom";
  // Even at the bottom the slow frames change nothing more.
  for (int i = 0; i < 100; i++) EXPECT_EQ(druxScaleControlFeed(&c, 0.5), 0);
  EXPECT_EQ(c.step, DRUX_SCALE_STEPS - 1);
}

// From full size to the step that 22 frames a second (0.045 s) calls for:
// 0.75, whose guess is within 36 a second where 0.875's is not.
void downToThreeQuarters(druxScaleControl *c)
{
  druxScaleControlReset(c, 0);
  for (int i = 0; i < DRUX_SCALE_WINDOW; i++) druxScaleControlFeed(c, 0.045);
  ASSERT_EQ(druxScaleControlScale(c), 0.75f);
}

// The hold before a step up counts a stalled frame (the machine asleep, the
// window dragged) as one second at most, so a stall does not stand in for
// two seconds of frames at the new step.
TEST(ScaleControl, AStallCountsAsOneSecondOfTheHold)
{
  const double stalls[] = {1.0, 5.0, 3600.0};
  for (double stall : stalls) {
    SCOPED_TRACE(testing::Message() << "a stall of " << stall << " s");
    druxScaleControl c;
    downToThreeQuarters(&c);
    EXPECT_EQ(druxScaleControlFeed(&c, stall), 0);
    // Fast frames from here: the step up waits for the other second.
    int firstChange = -1;
    for (int i = 0; i < 200 && firstChange < 0; i++)
      if (druxScaleControlFeed(&c, 0.01)) firstChange = i;
    EXPECT_GE(firstChange, 98) << "stepped up before two seconds had passed";
    EXPECT_LE(firstChange, 100);
    EXPECT_EQ(druxScaleControlScale(&c), 0.875f);
  }
}

// Frames whose median is faster than 30 a second but whose guess for the
// step above is slower than 36: the band where a steady load settles. At
// 0.75 a median of 0.0225 s guesses 0.0306 s at 0.875.
TEST(ScaleControl, ALoadBetweenTheThresholdsHoldsItsStep)
{
  druxScaleControl c;
  downToThreeQuarters(&c);
  for (int i = 0; i < 3000; i++) ASSERT_EQ(druxScaleControlFeed(&c, 0.0225), 0) << "frame " << i;
  EXPECT_EQ(druxScaleControlScale(&c), 0.75f);
  // A little faster and the guess is within 36: the hold long over, up it
  // goes once the window's median has turned.
  int firstChange = -1;
  for (int i = 0; i < DRUX_SCALE_WINDOW && firstChange < 0; i++)
    if (druxScaleControlFeed(&c, 0.019)) firstChange = i;
  EXPECT_GE(firstChange, 0);
  EXPECT_EQ(druxScaleControlScale(&c), 0.875f);
}

TEST(ScaleControl, PinningMidRunGoesBackToFullSize)
{
  druxScaleControl c;
  druxScaleControlReset(&c, 0);
  for (int i = 0; i < DRUX_SCALE_WINDOW; i++) druxScaleControlFeed(&c, 0.2);
  ASSERT_GT(c.step, 0);
  c.pinned = 1;
  EXPECT_EQ(druxScaleControlScale(&c), 1.0f);
  EXPECT_EQ(druxScaleControlFeed(&c, 0.2), 1);
  EXPECT_EQ(c.step, 0);
  for (int i = 0; i < 100; i++) EXPECT_EQ(druxScaleControlFeed(&c, 0.2), 0);
  EXPECT_EQ(druxScaleControlScale(&c), 1.0f);
}

}  // namespace
