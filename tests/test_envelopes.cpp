// The timeline's envelopes as numbers at the schedule's boundaries.
#include <gtest/gtest.h>
#include <math.h>
#include "envelopes.h"

namespace {

// Just below a boundary: the float before it.
float before(float t) { return nextafterf(t, -1e9f); }

struct EnvelopeCase {
  float t;
  float pulse;    // d
  float flash;    // f
  float flick;    // q
};

// Beat pulse, fade flash and flicker where their schedules switch.
const EnvelopeCase envelopeCases[] = {
  {0.0f, 0.0f, 0.0f, 0.0f},
  {before(4.25f), 0.0f, 0.0f, 0.0f},
  {4.25f, 0.5f, 1.0f, 0.0f},             // pulse on at half strength, flash opens
  {4.28125f, 0.25f, 0.9375f, 0.0f},      // half a beat in
  {4.5f, 0.5f, 0.5f, 0.0f},
  {4.75f, 0.5f, 0.0f, 0.0f},             // flash spent, window still open
  {5.0f, 0.5f, 0.0f, 0.0f},
  {before(6.25f), 0.5f * (1.0f - (16.0f * before(6.25f) - floorf(16.0f * before(6.25f)))), 0.0f, 0.0f},
  {6.25f, 0.0f, 0.0f, 0.0f},             // pulse off
  {before(6.5f), 0.0f, 0.0f, 0.0f},
  {6.5f, 1.0f, 1.0f, 0.0f},              // full strength, flash
  {8.5f, 1.0f, 1.0f, 0.0f},
  {12.5f, 1.0f, 1.0f, 0.0f},
  {13.0f, 1.0f, 0.0f, 0.0f},             // long window, flash spent
  {14.96875f, 0.5f, 0.0f, 0.0f},
  {15.0f, 1.0f, 0.0f, 0.0f},
  {before(18.5f), 1.0f - (16.0f * before(18.5f) - floorf(16.0f * before(18.5f))), 0.0f, 0.0f},
  {18.5f, 1.0f, 0.0f, 0.375f},           // flicker on, pulse still on for one beat
  {18.5625f, 0.0f, 0.0f, 0.5f},          // pulse off; sin(8 PI t) at its top
  {before(21.75f), 0.0f, 0.0f, -1.0f},   // flicker value checked separately
  {21.75f, 1.0f, 1.0f, 0.0f},
  {23.75f, 1.0f, 1.0f, 0.0f},
  {24.25f, 1.0f, 0.0f, 0.0f},
  {25.75f, 1.0f, 1.0f, 0.0f},
  {29.1875f, 1.0f, 1.0f, 0.0f},
  {29.5f, 1.0f, 0.375f, 0.0f},
  {before(29.75f), 1.0f - (16.0f * before(29.75f) - floorf(16.0f * before(29.75f))), 0.0f, 0.0f},
  {29.75f, 0.0f, 0.0f, 0.0f},            // pulse off for good
  {29.8125f, 0.0f, 0.0f, 0.0f},
  {31.125f, 0.0f, 0.0f, 0.0f},
};

TEST(Envelopes, PulseFlashAndFlickerAtBoundaries)
{
  for (const EnvelopeCase &c : envelopeCases) {
    SCOPED_TRACE(testing::Message() << "t = " << c.t);
    EXPECT_NEAR(beatPulse(c.t), c.pulse, 2e-4f);
    EXPECT_NEAR(fadeFlash(c.t), c.flash, 2e-4f);
    if (c.flick >= 0.0f) {
      EXPECT_NEAR(flicker(c.t), c.flick, 2e-4f);
    }
  }
  float q = flicker(before(21.75f));
  EXPECT_GT(q, 0.24f);
  EXPECT_LT(q, 0.51f);
}

TEST(Envelopes, FadeFlashFallsLinearlyInEveryWindow)
{
  for (const auto &w : fadeWindows) {
    SCOPED_TRACE(testing::Message() << "window " << w[0]);
    EXPECT_FLOAT_EQ(fadeFlash(w[0]), 1.0f);
    EXPECT_NEAR(fadeFlash(w[0] + 0.125f), 0.75f, 1e-5f);
    EXPECT_NEAR(fadeFlash(w[0] + 0.25f), 0.5f, 1e-5f);
    EXPECT_EQ(fadeFlash(w[1]), 0.0f);           // end excluded
    EXPECT_EQ(fadeFlash(before(w[0])), 0.0f);   // nothing before the window
    EXPECT_GE(fadeFlash(before(w[1])), 0.0f);   // never negative
  }
}

TEST(Envelopes, ShakeCurveDecaysWithinItsWindow)
{
  // m = (1 - 2x)^3 = 1/48 puts the sine at its peak: 0.2 / 48.
  float x = (float)(0.5 * (1.0 - cbrt(1.0 / 48.0)));
  EXPECT_NEAR(shakeCurve(x), 0.2f / 48.0f, 2e-5f);
  // m = 1/8: sin(3 PI) is 0 up to the engine PI's error.
  EXPECT_NEAR(shakeCurve(0.25f), 0.0f, 1e-4f);
  EXPECT_NEAR(shakeCurve(0.0f), 0.0f, 1e-4f);
  float peak = 0.0f;
  for (int i = 0; i < 5000; i++) {
    float v = fabsf(shakeCurve(i * 0.0001f));
    EXPECT_LE(v, 0.2f);
    if (i >= 2500) peak = fmaxf(peak, v);
  }
  EXPECT_LE(peak, 0.2f / 8.0f);  // m <= 1/8 over the second half of the window
}

TEST(Envelopes, ShakeOnlyInsideItsWindows)
{
  float x = (float)(0.5 * (1.0 - cbrt(1.0 / 48.0)));
  for (const auto &w : shakeWindows) {
    SCOPED_TRACE(testing::Message() << "window " << w[0]);
    EXPECT_NEAR(shakeAt(w[0] + x), 0.2f / 48.0f, 2e-5f);
    EXPECT_EQ(shakeAt(w[1]), 0.0f);
    EXPECT_EQ(shakeAt(before(w[0])), 0.0f);
  }
  EXPECT_EQ(shakeAt(8.6f), 0.0f);   // a fade window without shake
  EXPECT_EQ(shakeAt(12.6f), 0.0f);
}

TEST(Envelopes, IntroProgress)
{
  EXPECT_EQ(introProgress(0.0f, 0.0f), 0.0f);
  EXPECT_NEAR(introProgress(2.125f, 0.0f), 1.0f / 256.0f, 1e-7f);
  EXPECT_FLOAT_EQ(introProgress(4.25f, 0.0f), 1.0f);
  EXPECT_FLOAT_EQ(introProgress(20.0f, 0.0f), 1.0f);   // capped
  EXPECT_FLOAT_EQ(introProgress(20.0f, -0.2f), 0.98f); // plus a tenth of the shake
  EXPECT_LT(introProgress(before(4.25f), 0.0f), 1.0f);
}

TEST(Envelopes, FloorArgumentsAcrossTheCuts)
{
  struct FloorCase {
    float t;
    int draw;
    float x;
    int mode;
  } cases[] = {
    {before(4.25f), 0, 0.0f, 0},  {4.25f, 1, 4.25f, 0},  {before(6.5f), 1, before(6.5f), 0},
    {6.5f, 1, 6.5f, 1},           {18.5f, 1, 18.5f, 1},  {before(24.0f), 1, before(24.0f), 1},
    {24.0f, 1, 8.75f, 1},         {26.0f, 1, 10.75f, 1}, {before(28.0f), 1, before(28.0f) - 15.25f, 1},
    {28.0f, 1, 14.0f, 1},         {31.125f, 1, 17.125f, 1},
  };
  for (const FloorCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "t = " << c.t);
    FloorArgs a = floorArgs(c.t);
    EXPECT_EQ(a.draw, c.draw);
    if (c.draw) {
      EXPECT_FLOAT_EQ(a.x, c.x);
      EXPECT_EQ(a.mode, c.mode);
    }
  }
}

TEST(Envelopes, GlowAndGlitchParameters)
{
  // t = 0: the sharp composite is not added at all; the wide glow at half.
  GlowParams g = glowParams(0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_EQ(g.a1, 0.0f);
  EXPECT_FLOAT_EQ(g.a2, 0.5f);
  EXPECT_FLOAT_EQ(g.g1, 0.5f * 3.0f + 0.45f);
  EXPECT_FLOAT_EQ(g.g2, 0.5f * 25.35f + 0.275f);
  // In the intro the music gates the sharp composite.
  EXPECT_FLOAT_EQ(glowParams(4.0f, 1.0f, 0.0f, 0.0f, 0.0f).a1, 0.825f * 0.3f);
  EXPECT_FLOAT_EQ(glowParams(4.0f, 1.0f, 0.0f, 0.0f, 4.0f).a1, 0.825f);
  EXPECT_FLOAT_EQ(glowParams(4.25f, 1.0f, 0.0f, 0.0f, 0.0f).a1, 0.825f);
  // The pulse and the flicker push the orange tint.
  EXPECT_FLOAT_EQ(glowParams(10.0f, 1.0f, 1.0f, 0.5f, 0.0f).g1, 1.5f + 0.45f + 0.5f);

  float L[3];
  logoLight(0.0f, L);
  EXPECT_EQ(L[0], 0.0f);
  EXPECT_EQ(L[1], 0.0f);
  EXPECT_FLOAT_EQ(L[2], 768.0f);

  DstruktParams calm = dstruktParams(1.0f / 6.0f, 0.0f), shaken = dstruktParams(1.0f / 6.0f, 0.2f);
  EXPECT_NEAR(shaken.blockpow / calm.blockpow, 101.0f, 1e-3f);
  EXPECT_NEAR(shaken.sinpow / calm.sinpow, 61.0f, 1e-3f);
  EXPECT_EQ(shaken.linepow, calm.linepow);
  EXPECT_NEAR(dstruktParams(0.0f, 0.0f).colorsep, 0.0f, 1e-6f);
}

}  // namespace
