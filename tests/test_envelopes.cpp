// The timeline's envelopes as numbers at the schedule's boundaries and
// between them.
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

// Between the cuts: points where each sine or cosine stands at a value of
// its own (not 0 or 1, where a wrong frequency or phase often agrees), so
// a changed multiplier or a sine for a cosine shows.
struct CurveCase {
  const char *what;
  float (*value)(float t);
  float t, expected;
  double tolerance = 0;   // beyond the relative 2e-5
};

float lightX(float t) { float L[3]; logoLight(t, L); return L[0]; }
float lightY(float t) { float L[3]; logoLight(t, L); return L[1]; }
float lightZ(float t) { float L[3]; logoLight(t, L); return L[2]; }
float blockPow(float t) { return dstruktParams(t, 0.0f).blockpow; }
float sinPow(float t) { return dstruktParams(t, 0.0f).sinpow; }
float linePow(float t) { return dstruktParams(t, 0.0f).linepow; }
float colourSep(float t) { return dstruktParams(t, 0.0f).colorsep; }
float skyWidth(float t) { return skyParams(t, 1.0f).scale[0]; }
float skyHeight(float t) { return skyParams(t, 1.0f).scale[1]; }
float skyTilt(float t) { return skyParams(t, 1.0f).tilt; }
float skySpin(float t) { return skyParams(t, 1.0f).spin; }
float skyRed(float t) { return skyParams(t, 1.0f).colour[0]; }
float skyGreen(float t) { return skyParams(t, 1.0f).colour[1]; }
float skyBlue(float t) { return skyParams(t, 1.0f).colour[2]; }
float flickerAt(float t) { return flicker(t); }
float pulseAt(float t) { return beatPulse(t); }
float introAt(float t) { return introProgress(t, 0.0f); }

const double s1 = 0.38268343236508977;   // sin(PI / 8)
const double s2 = 0.70710678118654752;   // sin(PI / 4)
const double s3 = 0.92387953251128674;   // sin(3 PI / 8)
const double s4 = 0.86602540378443865;   // sin(PI / 3)

const CurveCase curveCases[] = {
  {"light x, 1024 sin(3 PI t)", lightX, 1.0f / 6.0f, 1024.0f},
  {"light x", lightX, 0.25f, (float)(1024.0 * s2)},
  {"light y, 512 sin(2 PI t)", lightY, 1.0f / 6.0f, (float)(512.0 * s4)},
  {"light y", lightY, 0.25f, 512.0f},
  {"light z, 1024 (sin(PI t) / 4 + 3 / 4)", lightZ, 1.0f / 6.0f, 896.0f},
  {"light z", lightZ, 0.25f, (float)(1024.0 * (0.25 * s2 + 0.75))},
  {"block glitch, 1e-4 (sin(3 PI t) + 1)", blockPow, 1.0f / 24.0f, (float)(1e-4 * (s1 + 1.0))},
  {"block glitch", blockPow, 1.0f / 12.0f, (float)(1e-4 * (s2 + 1.0))},
  {"wave glitch, 1e-3 (cos(6 PI t) + 1)", sinPow, 1.0f / 24.0f, (float)(1e-3 * (s2 + 1.0))},
  {"wave glitch", sinPow, 1.0f / 12.0f, 1e-3f},
  {"line glitch, 1e-4 (1 - sin(9 PI t))", linePow, 1.0f / 24.0f, (float)(1e-4 * (1.0 - s3))},
  {"line glitch", linePow, 1.0f / 12.0f, (float)(1e-4 * (1.0 - s2))},
  {"colour separation, 5 - 5 cos(12 PI t)", colourSep, 1.0f / 24.0f, 5.0f},
  {"colour separation", colourSep, 1.0f / 12.0f, 10.0f},
  {"colour separation", colourSep, 1.0f / 48.0f, (float)(5.0 - 5.0 * s2)},
  {"sky width, 4000 + 4000 (sin(2 PI t) + 1) / 2", skyWidth, 1.0f / 12.0f, 7000.0f},
  {"sky width", skyWidth, 0.125f, (float)(6000.0 + 2000.0 * s2)},
  {"sky height, 2000 + 6000 (sin(PI t) + 1) / 2", skyHeight, 1.0f / 6.0f, 6500.0f},
  {"sky tilt, 30 sin(PI t / 2)", skyTilt, 1.0f / 3.0f, 15.0f},
  {"sky spin, 90 t", skySpin, 2.5f, 225.0f},
  {"sky red, 0.925 - 0.075 sin(8 PI t)", skyRed, 1.0f / 48.0f, (float)(0.925 - 0.075 * 0.5)},
  {"sky red", skyRed, 1.0f / 16.0f, 0.85f},
  {"sky green, 0.75 + 0.25 sin(2 PI t)", skyGreen, 1.0f / 12.0f, 0.875f},
  {"sky blue, 0.875 + 0.125 cos(4 PI t)", skyBlue, 1.0f / 12.0f, 0.9375f},
  {"sky blue", skyBlue, 1.0f / 16.0f, (float)(0.875 + 0.125 * s2)},
  // Late in the show the engine's PI, 1e-5 short, moves 8 PI t by 1.6e-3.
  {"flicker, (3 / 4 + sin(8 PI t) / 4) / 2", flickerAt, 18.53125f, (float)(0.5 * (0.75 + 0.25 * s2)), 3e-4},
  {"flicker", flickerAt, 20.0f + 1.0f / 48.0f, (float)(0.5 * (0.75 + 0.25 * 0.5)), 3e-4},
  {"pulse, a quarter into a beat", pulseAt, 10.015625f, 0.75f},
  {"intro, (t / 4.25)^8", introAt, 3.4f, 0.16777216f},
};

TEST(Envelopes, CurvesBetweenTheirCutPoints)
{
  for (const CurveCase &c : curveCases) {
    SCOPED_TRACE(testing::Message() << c.what << " at t = " << c.t);
    EXPECT_NEAR(c.value(c.t), c.expected, 2e-5 * fabs(c.expected) + 1e-9 + c.tolerance);
  }
  // The sky's colour waits for the intro.
  SkyParams dark = skyParams(0.3f, 0.0f), half = skyParams(0.3f, 0.5f), full = skyParams(0.3f, 1.0f);
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(dark.colour[i], 0.0f);
    EXPECT_FLOAT_EQ(half.colour[i], 0.5f * full.colour[i]);
  }
}

// The glow's weights and tints with the intro half way (where p and p
// squared differ) and the music between its ends.
TEST(Envelopes, GlowBetweenItsEnds)
{
  GlowParams g = glowParams(10.0f, 0.5f, 0.5f, 0.25f, 1.0f);
  EXPECT_FLOAT_EQ(g.a1, 0.4125f);
  EXPECT_FLOAT_EQ(g.a2, 0.75f);
  EXPECT_FLOAT_EQ(g.g1, 0.5f * 3.0f * 0.75f + 0.75f + 0.45f + 0.25f);
  EXPECT_FLOAT_EQ(g.g2, 0.5f * (25.0f * 0.75f + 0.35f) + 0.275f + 0.25f);
  // The music's level counts up to 2 and no further.
  EXPECT_FLOAT_EQ(glowParams(10.0f, 0.5f, 0.0f, 0.0f, 3.0f).g1, 3.0f * 0.75f + 0.45f);
  // In the intro the gate opens with the music and the fourth power of p.
  EXPECT_FLOAT_EQ(glowParams(2.0f, 0.5f, 0.0f, 0.0f, 1.0f).a1, 0.4125f * (0.4f - 0.2f + 0.5f * 0.0625f));
}

}  // namespace
