// The timeline's scalar envelopes as pure functions of demo time, so the
// schedule can be checked as numbers without a GL context.
#pragma once

// Decaying oscillation over one shake window (x = time since it opened).
float shakeCurve(float x);
// F: shake, zero outside the shake windows.
float shakeAt(float t);
// d: beat pulse with its on/off schedule.
float beatPulse(float t);
// p: intro progress, (t / 4.25)^8 capped at 1, plus a tenth of the shake.
float introProgress(float t, float shake);
// f: fade flash, falling from 1 to 0 over half a unit in each fade window.
float fadeFlash(float t);
// q: flicker of the rolling-cube section.
float flicker(float t);
// L3: light position of the logo program.
void logoLight(float t, float out[3]);

// The star sphere: its stretch, its tilt about x and spin about -z in
// degrees, and its colour, dark until the intro is done.
struct SkyParams {
  float scale[3];
  float tilt, spin;
  float colour[3];
};
SkyParams skyParams(float t, float intro);

// Arguments of the block floor for demo time t; 0 when the floor is not drawn.
struct FloorArgs {
  int draw;
  float x;   // scene time
  int mode;  // 1: music rows
};
FloorArgs floorArgs(float t);

// Glow weights and tints of the two glow levels (E: music level).
struct GlowParams {
  float a1, g1;  // sharp composite weight, orange tint of the half-size blur
  float a2, g2;  // glow weight, blue tint of the quarter-size blur
};
GlowParams glowParams(float t, float p, float d, float q, float E);

// Parameters of the final glitch pass.
struct DstruktParams {
  float blockpow, sinpow, linepow, colorsep;
};
DstruktParams dstruktParams(float t, float shake);

// The windows, exposed for tests: count and [start, end) pairs.
extern const float shakeWindows[5][2];
extern const float fadeWindows[10][2];
