// Full-screen post-processing passes.
#pragma once
#include "drux_types.h"

// What the combine pass lays over the picture: the film grain, multiplied
// in, and the glow gradients of `grad`, added (colours in 0..1; a black one
// adds nothing), the half-picture ones only while gradHalves is set. The
// gradients are summed per picture row first (grad_rows.h).
struct CompositeOverlays {
  const Texture *grain;
  float grainScale[2], grainShift[2];   // texture coordinate = (picture + shift) * scale
  const Texture *grad;
  float gradLow[3], gradHigh[3];        // bright at the bottom, its mirror bright at the top
  int gradHalves;
  float gradMidUp[3], gradMidDown[3];   // bright in the middle, fading up, fading down
};

void postSsao(druxTarget *scene, const Texture *noise, float seed, float ballSize, float darken);
void postSsaoCombine(druxTarget *scene, druxTarget *occlusion, const CompositeOverlays *overlays);
void postDown(druxTarget *source, float minus, float mult);
void postBlur(druxTarget *source, druxTarget *scratch, float scale, int radius, float minus);
// The glow's last pass: the half-size blur nearBlur tinted by tint1 plus
// sharpness times the composite sharp; then the quarter-size blur farBlur
// tinted by tint2 plus glowWeight times that. Tints and weights are
// clamped to 0..1.
void postGlow(druxTarget *sharp, druxTarget *nearBlur, druxTarget *farBlur, const float tint1[3], float sharpness,
              const float tint2[3], float glowWeight);
void postDstrukt(druxTarget *source, float blockpow, float sinpow, float linepow, float colorsep, float time);
