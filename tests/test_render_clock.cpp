// The off-line renderer's arithmetic: the frame clock of videos and
// sequences (frame counts of ranges, the row and time of a frame), the
// frame-time summaries and the progress line.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "frame_clock.h"
#include "frame_stats.h"
#include "music.h"   // DEMO_END_TIME, ROWS_PER_SECOND
#include "progress.h"

namespace {

// from and to are in demo time, where one unit is 64 rows: at 28/3 rows a second it lasts 64 * 3 /
// 28 = 6.857 seconds.
struct RangeCase {
  const char *what;
  double from, to, fps;
  int frames;
};

// Two seconds written as demo time in decimals must not gain a frame.
const RangeCase ranges[] = {
  {"whole demo at 60", 0.0, DEMO_END_TIME, 60.0, 12806},
  {"whole demo at 30", 0.0, DEMO_END_TIME, 30.0, 6403},
  {"two seconds, exact", 4.5, 4.5 + 2.0 * ROWS_PER_SECOND / 64.0, 25.0, 50},
  {"two seconds, decimals", 4.5, 4.7916667, 25.0, 50},
  {"a third of a frame past", 4.5, 4.7916667 + 0.002, 25.0, 51},
  {"demo time 4 to 4.3", 4.0, 4.3, 60.0, 124},
  {"empty", 3.0, 3.0, 60.0, 0},
  {"backwards", 3.0, 2.0, 60.0, 0},
};

// A started frame counts: 4.0 to 4.3 is 2.057 seconds, 123.4 frames at 60, so 124. The decimals
// 4.7916667 overshoot two seconds by less than a hundred-thousandth of a frame and must still give
// 50.
TEST(FrameClock, FramesOfARange)
{
  for (const RangeCase &c : ranges) {
    FrameClock clock = frameClockFor(c.from, c.to, c.fps);
    EXPECT_EQ(clock.frames, c.frames) << c.what;
    if (clock.frames > 0) {
      // The last frame lies before the end, the next one would not.
      EXPECT_LT(frameSeconds(clock, clock.frames - 1), demoTimeSeconds(c.to)) << c.what;
      // The slack of a thousandth of a frame admits such an overshoot, where the next frame starts
      // a hair before the end.
      EXPECT_GE(frameSeconds(clock, clock.frames) + 1e-3 / c.fps, demoTimeSeconds(c.to)) << c.what;
    }
  }
}

TEST(FrameClock, FrameShowsTheMusicPositionOfItsMoment)
{
  FrameClock c = frameClockFor(4.0, 5.0, 60.0);
  EXPECT_DOUBLE_EQ(c.startSeconds, 4.0 * 64.0 * 3.0 / 28.0);
  // As the live demo reads it: seconds * 28/3 + 0.001.
  EXPECT_DOUBLE_EQ(frameRow(c, 0), 256.001);
  // Frame 60 at 60 fps is one second in, so 28/3 rows on from row 4 * 64 = 256.
  EXPECT_DOUBLE_EQ(frameRow(c, 60), 256.001 + 28.0 / 3.0);
  EXPECT_DOUBLE_EQ(frameRow(c, 6), 256.001 + 0.1 * 28.0 / 3.0);
  EXPECT_FLOAT_EQ(frameTime(c, 60), (float)((256.001 + 28.0 / 3.0) / 64.0));
  FrameClock whole = frameClockFor(0.0, DEMO_END_TIME, 60.0);
  EXPECT_FLOAT_EQ(frameTime(whole, 0), (float)(0.001 / 64.0));
  EXPECT_LT(frameTime(whole, whole.frames - 1), DEMO_END_TIME);
  EXPECT_GE(frameTime(whole, whole.frames), DEMO_END_TIME);
}

// Nearest rank takes a value from the list, never an average of two: of ten sorted times the
// median is the 5th, not 5.5, and p90 the 9th; of five, ranks 2.5 and 4.5 round up to 3 and 5. No
// times give zeros.
TEST(FrameStats, NearestRankFigures)
{
  struct Case {
    std::vector<double> times;
    double median, p90, worst, mean;
  } cases[] = {
    {{5, 1, 4, 2, 3}, 3, 5, 5, 3},
    {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 5, 9, 10, 5.5},
    {{7}, 7, 7, 7, 7},
    {{}, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    FrameStats s = frameStats(c.times);
    EXPECT_EQ(s.count, (int)c.times.size());
    EXPECT_DOUBLE_EQ(s.median, c.median) << c.times.size();
    EXPECT_DOUBLE_EQ(s.p90, c.p90) << c.times.size();
    EXPECT_DOUBLE_EQ(s.worst, c.worst) << c.times.size();
    EXPECT_DOUBLE_EQ(s.mean, c.mean) << c.times.size();
  }
}

// The result holds frame indices, not times: both 9s come first, frame 1 before frame 3. Asking
// for more than there are returns all of them.
TEST(FrameStats, SlowestFirstEarlierOnTies)
{
  std::vector<double> t = {1, 9, 3, 9, 2};
  EXPECT_EQ(slowestFrames(t, 3), (std::vector<int>{1, 3, 2}));
  EXPECT_EQ(slowestFrames(t, 9), (std::vector<int>{1, 3, 2, 4, 0}));
  EXPECT_TRUE(slowestFrames(t, 0).empty());
  EXPECT_TRUE(slowestFrames({}, 5).empty());
}

// The bar has 24 cells. 50 frames in 10 seconds are 5 fps, which leaves 50 / 5 = 10 seconds; 99999
// seconds turn into 27:46:39. With no frame done there is no rate to estimate from, and a count
// past the total is held to it before the rate is taken: 100 / 10, not 120 / 10.
TEST(Progress, LineShowsFramesRateAndTimeLeft)
{
  struct Case {
    int done, total;
    double elapsed;
    const char *text;
  } cases[] = {
    {0, 100, 0.0, "[........................] 0/100 frames  0.00 fps  --:-- left"},
    {50, 100, 10.0, "[############............] 50/100 frames  5.00 fps  0:10 left"},
    {100, 100, 20.0, "[########################] 100/100 frames  5.00 fps  0:00 left"},
    {1, 100000, 1.0, "[........................] 1/100000 frames  1.00 fps  27:46:39 left"},
    {120, 100, 10.0, "[########################] 100/100 frames  10.00 fps  0:00 left"},
  };
  for (const Case &c : cases) {
    char text[160];
    progressText(text, sizeof(text), c.done, c.total, c.elapsed);
    EXPECT_EQ(std::string(text), c.text);
  }
}

}  // namespace
