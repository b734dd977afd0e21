// The scroller's per-character arrays and its vertical placement.
#include <gtest/gtest.h>
#include <math.h>
#include <vector>
#include "scroller.h"

namespace {

// Each vector has room for one entry more than SCROLLER_CHARS and starts out as NAN. The spare
// entry shows a write past the end, and an entry never written fails the range checks, because
// comparisons with NAN are false.
struct Arrays {
  std::vector<float> colours, offsets, scales;
  explicit Arrays(float x)
      : colours(SCROLLER_CHARS * 4 + 4, NAN), offsets(SCROLLER_CHARS * 3 + 3, NAN),
        scales(SCROLLER_CHARS * 3 + 3, NAN)
  {
    scrollerWave(x, colours.data(), offsets.data(), scales.data());
  }
};

struct LiftCase { float demoTime; float k; };

TEST(ScrollerLift, MiddleOfThePictureOnlyInItsTwoWindows)
{
  // Each edge is tested at its exact value and at the nearest float below it, which pins the
  // intervals as half-open: 0 from 10.5 up to but not including 16, and again from 25.75 to 29.75.
  const LiftCase cases[] = {
    {8.5f, 1}, {nextafterf(10.5f, 0), 1}, {10.5f, 0}, {nextafterf(16.0f, 0), 0}, {16.0f, 1},
    {nextafterf(25.75f, 0), 1}, {25.75f, 0}, {nextafterf(29.75f, 0), 0}, {29.75f, 1}, {31.125f, 1},
  };
  for (const LiftCase &c : cases) {
    SCOPED_TRACE(c.demoTime);
    // The function counts from demo time 8.5, so the edge at 10.5 is passed as 2.0.
    EXPECT_EQ(scrollerLift(c.demoTime - 8.5f), c.k);
  }
}

// Expected values for character i at time x: c0 to c2 are its first three colour components, y its
// vertical offset and s its scale.
struct WaveCase {
  float x;
  int i;
  float c0, c1, c2, y, s;
};

TEST(ScrollerWave, ValuesAtKnownPhases)
{
  // Worked by hand: x = 0 leaves only the position terms.
  const WaveCase cases[] = {
    {0, 0, 0.9f, 1.0f, 0.9f, 0.2f, 0.95f},
    // i = 5: sin(PI) ~ 0, cos(0.75 PI), sin(2.5 PI) = 1, wave sin(0.5 PI) = 1.
    {0, 5, 0.9f, 0.9f - 0.1f * 0.70710678f, 0.8f, 1.15f, 0.25f * (0.9f - 0.070710678f) + 0.7f + 0.2f * 0.92387953f},
    // x = 1/16 moves the wave a quarter period: i = 0 reads sin(0.5 PI) = 1.
    {0.0625f, 0, 0.9f + 0.1f * sinf(0.625f), 0.9f + 0.1f * cosf(1.875f), 0.9f - 0.1f * sinf(0.9375f),
     1 + (0.4f - 0.1f * sinf(0.9375f)) / 2, 0.25f * (0.9f + 0.1f * cosf(1.875f)) + 0.9f},
  };
  for (const WaveCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "x=" << c.x << " i=" << c.i);
    Arrays a(c.x);
    EXPECT_NEAR(a.colours[4 * c.i], c.c0, 1e-4);
    EXPECT_NEAR(a.colours[4 * c.i + 1], c.c1, 1e-4);
    EXPECT_NEAR(a.colours[4 * c.i + 2], c.c2, 1e-4);
    EXPECT_EQ(a.colours[4 * c.i + 3], 1.0f);
    EXPECT_EQ(a.offsets[3 * c.i], a.colours[4 * c.i]);  // horizontal jitter is c0
    // The offset is the wave plus (c2 - 0.5) / 2; for i = 5 at x = 0 that is 1 + 0.3 / 2 = 1.15.
    EXPECT_NEAR(a.offsets[3 * c.i + 1], c.y, 1e-4);
    EXPECT_EQ(a.offsets[3 * c.i + 2], 0.0f);
    EXPECT_NEAR(a.scales[3 * c.i], c.s, 1e-4);
    EXPECT_EQ(a.scales[3 * c.i + 1], a.scales[3 * c.i]);
    EXPECT_EQ(a.scales[3 * c.i + 2], 0.0f);
  }
}

TEST(ScrollerWave, FillsExactlyTheThousandEntriesWithinTheirRanges)
{
  for (float x : {0.0f, 1.3f, 7.77f, 22.6f}) {
    SCOPED_TRACE(x);
    Arrays a(x);
    for (int i = 0; i < SCROLLER_CHARS; i++) {
      for (int c = 0; c < 3; c++) {
        ASSERT_GE(a.colours[4 * i + c], 0.8f - 1e-6f) << i;
        ASSERT_LE(a.colours[4 * i + c], 1.0f + 1e-6f) << i;
      }
      // The scale is 0.25 c1 + 0.7 plus a term within 0.2 either way, so c1 from 0.8 to 1 gives
      // 0.7 to 1.15.
      ASSERT_GE(a.scales[3 * i], 0.7f - 1e-6f) << i;
      ASSERT_LE(a.scales[3 * i], 1.15f + 1e-6f) << i;
      ASSERT_TRUE(fabsf(a.offsets[3 * i + 1]) <= 1.25f) << i;
    }
    // Nothing is written past the arrays.
    EXPECT_TRUE(isnan(a.colours[4 * SCROLLER_CHARS]));
    EXPECT_TRUE(isnan(a.offsets[3 * SCROLLER_CHARS]));
    EXPECT_TRUE(isnan(a.scales[3 * SCROLLER_CHARS]));
  }
}

TEST(ScrollerWave, CharactersTwentyApartShareTheWaveTerm)
{
  for (float x : {0.0f, 0.37f, 5.5f, 19.9f}) {
    SCOPED_TRACE(x);
    Arrays a(x);
    for (int i = 0; i + 20 < SCROLLER_CHARS; i++) {
      // Taking the colour's share back out of the offset leaves the bare wave, which advances a
      // tenth of PI per character and so repeats after twenty.
      float wave0 = a.offsets[3 * i + 1] - (a.colours[4 * i + 2] - 0.5f) / 2;
      float wave1 = a.offsets[3 * (i + 20) + 1] - (a.colours[4 * (i + 20) + 2] - 0.5f) / 2;
      ASSERT_NEAR(wave0, wave1, 1e-4) << i;
    }
    // Ten apart they are half a wave apart.
    float w0 = a.offsets[1] - (a.colours[2] - 0.5f) / 2;
    // Index 31 is 3 * 10 + 1 and 42 is 4 * 10 + 2, the same two components for character 10.
    float w10 = a.offsets[31] - (a.colours[42] - 0.5f) / 2;
    EXPECT_NEAR(w0, -w10, 1e-4);
  }
}

}  // namespace
