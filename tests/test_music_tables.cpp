// Music tables: the lookups on small hand-made tables, and the shapes and
// zero ranges of the tables built from the soundtrack.
#include <gtest/gtest.h>
#include <math.h>
#include "tables.h"

// Demo time of table frame f (25 frames per second, 28/3 rows per second).
static float frameTime(double f) { return (float)(f * 40 / 60000 * 140 / 16); }

// 3 frames x 2 columns.
static const float SMALL[] = {1, 10, 3, 20, 5, 40};
static const MusicTable SMALL_TABLE = {SMALL, 3, 2};

TEST(MusicTableAt, InterpolatesAndClamps)
{
  struct Case {
    float t;
    int column;
    float want;
  } cases[] = {
      {0, 0, 1},                     // t = 0 is frame 0
      {frameTime(1), 1, 20},         // on a frame: that frame
      {frameTime(0.5), 0, 2},        // half-way between frames 0 and 1
      {frameTime(1.25), 1, 25},      // a quarter of the way from 20 to 40
      {frameTime(2), 0, 5},          // the last frame
      {frameTime(7.5), 1, 40},       // past the end: the last frame
      {-1.0f, 0, 1},                 // before the start: frame 0
      {frameTime(-0.5), 1, 10},      // just before 0: frame 0, not an extrapolation
      {frameTime(1), 2, 20},         // a column past the end reads the last one
      {frameTime(1), -3, 3},         // a negative column reads the first one
      {1e30f, 0, 5},                 // absurd times stay inside the table
      {-1e30f, 1, 10},
      {NAN, 0, 1},
  };
  for (const Case &c : cases)
    EXPECT_NEAR(musicTableAt(SMALL_TABLE, c.t, c.column), c.want, 1e-3) << "t " << c.t << " column " << c.column;
}

TEST(MusicTableLevel, WeightsBinsAndDividesByTheRange)
{
  // 2 frames x 4 bins; weights for 4 bins.
  static const float spec[] = {1, 2, 3, 4, 2, 4, 6, 8};
  static const float weights[] = {0.5f, 0.25f, 0.125f, 0.0f};
  const MusicTable table = {spec, 2, 4};
  auto w = [&](int i) { return weights[i] + 1.5f - i / 512.0f; };
  // Frame 0, bins 0 and 1.
  EXPECT_NEAR(musicTableLevel(table, weights, 4, 0, 0, 2), (1 * w(0) + 2 * w(1)) / 2, 1e-5);
  // Frame 1, bins 1 to 3; a fractional first bin starts at its whole part but
  // the division uses the range as given.
  float t1 = frameTime(1);
  EXPECT_NEAR(musicTableLevel(table, weights, 4, t1, 1.5f, 4), (4 * w(1) + 6 * w(2) + 8 * w(3)) / 2.5f, 1e-4);
  // An empty or reversed range sums nothing.
  EXPECT_EQ(musicTableLevel(table, weights, 4, t1, 3, 1), 0.0f);
  EXPECT_EQ(musicTableLevel(table, weights, 4, t1, 2, 2), 0.0f); // not 0 / 0
  // Bins and weights beyond the tables read their last entries; the result
  // stays finite.
  float beyond = musicTableLevel(table, weights, 4, t1, 3, 6);
  float want = (8 * w(3) + 8 * (weights[3] + 1.5f - 4 / 512.0f) + 8 * (weights[3] + 1.5f - 5 / 512.0f)) / 3;
  EXPECT_NEAR(beyond, want, 1e-4);
  EXPECT_TRUE(isfinite(musicTableLevel(table, weights, 4, t1, -2, 1)));
}

static float frameValue(const float *table, int width, int frame, int column) { return table[frame * width + column]; }

TEST(BuiltInTables, SpectrumIsZeroOutsideTheMusicAndLevelledInside)
{
  for (int b = 0; b < SPECTRUM_BINS; b++) {
    EXPECT_EQ(frameValue(spectrumTable, SPECTRUM_BINS, 0, b), 0.0f);
    for (int f = 5318; f < SPECTRUM_FRAMES; f++) ASSERT_EQ(frameValue(spectrumTable, SPECTRUM_BINS, f, b), 0.0f);
  }
  int levelled = 0;
  float top = 0;
  for (int b = 0; b < SPECTRUM_BINS; b++) {
    double sum = 0;
    for (int f = 1; f <= 5317; f++) {
      float v = frameValue(spectrumTable, SPECTRUM_BINS, f, b);
      ASSERT_GE(v, 0.0f);
      sum += v;
      top = fmaxf(top, v);
    }
    if (fabs(sum / 5317 - 1.0) < 0.01) levelled++;
  }
  EXPECT_EQ(levelled, SPECTRUM_BINS);
  EXPECT_GT(top, 5.0f); // the music moves: peaks well above the mean
  EXPECT_EQ(spectrumAt(0, 100), 0.0f);
  EXPECT_EQ(spectrumAt(10.0f, 511), spectrumAt(10.0f, 510));
  EXPECT_GT(spectrumLevel(10.0f, 0, 511), 0.0f);
}

TEST(BuiltInTables, BandsAreZeroOutsideTheirRangeWithTheAgreedLevels)
{
  for (int c = 0; c < BAND_CHANNELS; c++) {
    for (int f = 0; f < 1115; f++) ASSERT_EQ(frameValue(bandTable, BAND_CHANNELS, f, c), 0.0f);
    for (int f = 5244; f < BAND_FRAMES; f++) ASSERT_EQ(frameValue(bandTable, BAND_CHANNELS, f, c), 0.0f);
    double sum = 0;
    float top = 0;
    for (int f = 1115; f <= 5243; f++) {
      float v = frameValue(bandTable, BAND_CHANNELS, f, c);
      ASSERT_GE(v, 0.0f);
      sum += v;
      top = fmaxf(top, v);
    }
    EXPECT_NEAR(sum / (5243 - 1115 + 1), 0.58, 0.02) << "channel " << c;
    EXPECT_NEAR(top, 4.6f, 0.1f) << "channel " << c;
  }
  EXPECT_EQ(bandAt(6.0f, 1), 0.0f);
  EXPECT_EQ(bandAt(31.0f, 2), 0.0f);
}

TEST(BuiltInTables, WeightsFallFromTheLowBinsToTheTop)
{
  double low = 0, high = 0;
  for (int i = 0; i < BIN_WEIGHT_COUNT; i++) ASSERT_GE(binWeights[i], 0.0f);
  for (int i = 0; i < 16; i++) low += binWeights[i];
  for (int i = BIN_WEIGHT_COUNT - 16; i < BIN_WEIGHT_COUNT; i++) high += binWeights[i];
  EXPECT_GT(low / 16, 0.1);
  EXPECT_LT(low / 16, 0.4);
  EXPECT_LT(high / 16, 0.01);
}
