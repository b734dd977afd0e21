// The timeline's envelopes. Every stored value is rounded to float, as the
// frame pipeline expects; intermediate arithmetic is double.
#include <math.h>
#include "drux_types.h"  // PI
#include "drux_math.h"   // druxClamp01
#include "envelopes.h"

const float shakeWindows[5][2] = {
  {4.25f, 4.75f}, {6.5f, 7.0f}, {10.5f, 11.0f}, {18.5f, 19.0f}, {21.75f, 22.25f},
};

const float fadeWindows[10][2] = {
  {4.25f, 5.0f},   {6.5f, 7.0f},    {8.5f, 9.0f},     {10.5f, 11.0f},   {12.5f, 15.0f},
  {16.5f, 17.0f},  {21.75f, 22.25f}, {23.75f, 24.25f}, {25.75f, 26.25f}, {29.1875f, 29.8125f},
};

static double frac(double x) { return x - floor(x); }


float shakeCurve(float x)
{
  double a = 2.0 * x;
  double k = 1.0 - frac(a);
  // The sine below runs on m, not on x, so the shaking slows as it fades: at x = 0.25, k is 0.5
  // and m is 0.125.
  float m = (float)(k * k * k);
  return (float)(0.2 * m * sin(24.0 * PI * m));
}

float shakeAt(float t)
{
  float F = 0.0f;
  for (const auto &w : shakeWindows)
    if (t >= w[0] && t < w[1]) F = shakeCurve(t - w[0]);
  return F;
}

float beatPulse(float t)
{
  // Falls from 1 towards 0 sixteen times per unit of t; at t = 5.03125 it is 0.5, which the
  // schedule below halves to 0.25.
  float d = (float)(1.0 - frac(16.0 * t));
  if (t < 4.25f) d = 0.0f;
  if (t >= 4.25f && t < 6.25f) d *= 0.5f;
  if (t >= 6.25f && t < 6.5f) d = 0.0f;
  if (t >= 18.5625f && t < 21.75f) d = 0.0f;
  if (t >= 29.75f) d = 0.0f;
  return d;
}

float introProgress(float t, float shake)
{
  double x = t / 4.25;
  double p = pow(x, 8.0);
  if (p > 1.0) p = 1.0;
  // Added after the cap, so a shake can carry the result slightly past 1.
  return (float)(p + 0.1 * shake);
}

float fadeFlash(float t)
{
  float f = 0.0f;
  for (const auto &w : fadeWindows)
    if (t >= w[0] && t < w[1]) {
      float v = (float)(1.0 - 2.0 * ((double)t - w[0]));
      // The ramp reaches 0 after half a unit; the clamp holds it there for the rest of a longer
      // window, such as 12.5 to 15.
      f = v > 0.0f ? v : 0.0f;
    }
  return f;
}

float flicker(float t)
{
  if (t >= 18.5f && t < 21.75f) return (float)(0.5 * (0.75 + 0.25 * sin(8.0 * PI * t)));
  return 0.0f;
}

void logoLight(float t, float out[3])
{
  out[0] = (float)(1024.0 * sin(3.0 * PI * t));
  out[1] = (float)(512.0 * sin(2.0 * PI * t));
  out[2] = (float)(1024.0 * (0.25 * sin(PI * t) + 0.75));
}

SkyParams skyParams(float t, float intro)
{
  SkyParams s;
  s.scale[0] = (float)(4000.0 + 4000.0 * (0.5 + 0.5 * sin(2.0 * PI * t)));
  s.scale[1] = (float)(2000.0 + 6000.0 * (0.5 + 0.5 * sin(PI * t)));
  s.scale[2] = 8000.0f;
  s.tilt = (float)(30.0 * sin(0.5 * PI * t));
  s.spin = 90.0f * t;
  s.colour[0] = (float)((0.925 - 0.075 * sin(8.0 * PI * t)) * intro);
  s.colour[1] = (float)((0.75 + 0.25 * sin(2.0 * PI * t)) * intro);
  s.colour[2] = (float)((0.875 + 0.125 * cos(4.0 * PI * t)) * intro);
  return s;
}

FloorArgs floorArgs(float t)
{
  if (t < 4.25f) return {0, 0.0f, 0};
  if (t < 6.5f) return {1, t, 0};
  if (t < 24.0f) return {1, t, 1};
  // Scene time jumps back here: demo time 24 becomes 8.75.
  if (t < 28.0f) return {1, t - 15.25f, 1};
  return {1, t - 14.0f, 1};
}

GlowParams glowParams(float t, float p, float d, float q, float E)
{
  GlowParams g;
  g.a1 = 0.825f * p;
  // Until 4.25 the music gates the sharp weight too: while p is small, E at 0.5 gives almost
  // nothing and E at 3 the full 0.825 * p.
  if (t < 4.25f) g.a1 = (float)(0.825 * p * druxClamp01((float)(0.4 * E - 0.2 + 0.5 * pow(p, 4.0))));
  float e2 = druxClamp01(E / 2.0f);
  // As p nears 1 the music term fades out, leaving the beat, the constant and the flicker.
  g.g1 = (float)(e2 * 3.0 * (1.0 - (double)p * p) + 1.5 * d + 0.45 + q);
  g.a2 = (float)(0.5 * p + 0.5);
  g.g2 = (float)(e2 * (25.0 * (1.0 - (double)p * p) + 0.35) + 0.275 + q);
  return g;
}

DstruktParams dstruktParams(float t, float shake)
{
  DstruktParams s;
  // The offset equals the sine's amplitude, so without shake this never goes below 0; a shake of
  // 0.1 multiplies it by 51.
  s.blockpow = (float)((0.0001 * sin(3.0 * PI * t) + 0.0001) * (500.0 * shake + 1.0));
  s.sinpow = (float)((0.001 * cos(6.0 * PI * t) + 0.001) * (300.0 * shake + 1.0));
  s.linepow = (float)(0.0001 - 0.0001 * sin(9.0 * PI * t));
  s.colorsep = (float)(5.0 - 5.0 * cos(12.0 * PI * t));
  return s;
}
