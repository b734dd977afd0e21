// The engine's random generator and cosine ease.
#include <gtest/gtest.h>
#include "drux_math.h"

TEST(Rand, FollowsTheGeneratorsSequence)
{
  druxRandState = 0;
  const unsigned states[] = {1u, 69070u, 475628535u, 3277404108u};
  const int values[] = {0, 0, 3628, 25004};
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(druxRand(), values[i]);
    EXPECT_EQ(druxRandState, states[i]);
  }
}

// A sequence of one's own run through the generator: restoring its state
// replays it exactly, and saving hands back where it stopped.
TEST(Rand, SaveAndRestoreRunAnotherSequence)
{
  druxRandRestore(12345u);
  float first[3] = {druxRandf(), druxRandf(), druxRandf()};
  unsigned after = druxRandSave();
  druxRandRestore(777u);
  druxRandf();
  druxRandRestore(12345u);
  for (float f : first) EXPECT_EQ(druxRandf(), f);
  EXPECT_EQ(druxRandSave(), after);
  EXPECT_EQ(druxRandState, after);
}

TEST(Rand, FloatFormScalesBelowTwoToTheThirtyTwo)
{
  druxRandState = 0;
  EXPECT_FLOAT_EQ(druxRandf(), (float)(1.0 / 4292967296.0));
  // A state that advances to 4294967295 gives slightly more than 1.
  druxRandState = (4294967295u - 1u) * 2783094533u;  // 2783094533 = 69069^-1 mod 2^32
  EXPECT_EQ(druxRandState * 69069u + 1u, 4294967295u);
  EXPECT_FLOAT_EQ(druxRandf(), 1.0004659f);
  // Integer and float forms share one sequence.
  druxRandState = 0;
  druxRand();
  EXPECT_EQ(druxRandState, 1u);
  druxRandf();
  EXPECT_EQ(druxRandState, 69070u);
}

TEST(Ease, IsAHalfCosineClampedToZeroAndOne)
{
  const struct { float x, y; } cases[] = {
      // The engine PI makes the middle 0.4999975.
      {-5.0f, 0.0f}, {-0.0001f, 0.0f}, {0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {1.0001f, 1.0f}, {7.0f, 1.0f},
  };
  for (auto c : cases) EXPECT_NEAR(druxEaseCos(c.x), c.y, 1e-5) << c.x;
  EXPECT_EQ(druxEaseCos(-3.0f), 0.0f);
  EXPECT_EQ(druxEaseCos(3.0f), 1.0f);
  EXPECT_LT(druxEaseCos(0.25f), 0.25f);  // slow start
  EXPECT_GT(druxEaseCos(0.75f), 0.75f);  // slow end
}
