// The render scale: a frame draws into the lower-left part of every render
// target, a fraction of its width and height, and the last pass stretches
// that part over the letter-boxed screen. Slow machines trade sharpness for
// frames this way without re-creating a target. At 1 nothing differs from
// drawing without it.
#pragma once
#include "drux_gl.h"     // GLhandleARB
#include "drux_types.h"

// The adaptive steps: eighths of the width from the whole target down to a
// quarter. Eighths keep every part a whole number of pixels at the common
// mode sizes. Near the top a step saves a quarter of the pixels, small
// enough not to be seen as a jump; near the bottom half, so a machine far
// too slow gets there in few steps.
constexpr int DRUX_SCALE_STEPS = 7;
extern const float druxScaleSteps[DRUX_SCALE_STEPS];
constexpr float DRUX_SCALE_MIN = 0.25f;

// The setup dialog's "Full quality": the adaptive scale stays at 1.
extern int druxFullQuality;

// Clamped to DRUX_SCALE_MIN..1; a value that is not a number gives 1.
void druxScaleSet(float scale);
float druxScaleGet(void);

struct druxRect {
  int x, y, width, height;
};

// The part of a width x height target that a frame at `scale` draws into:
// from the lower-left corner, each side rounded to the nearest pixel, at
// least 1. The same rule for every target, so half- and quarter-size
// targets hold the picture in the same fraction of themselves, to half a
// pixel.
druxRect druxScaleRect(int width, int height, float scale);
// The part of target t in use at the current scale; the screen (slot 0 of
// the target stack) is never scaled.
druxRect druxTargetArea(const druxTarget *t);

// How a pass samples the part of a target in use: its texture coordinate
// is the picture coordinate (0..1 over the part) times scaleS/T, clamped
// to at most edgeS/T so bilinear taps never reach texels outside the part
// (the last texel's centre; 1 when the part is the whole texture, where
// clamp-to-edge already does it). At scale 1 everything is 1.
struct druxTexArea {
  float scaleS, scaleT, edgeS, edgeT;
};
druxTexArea druxTargetTexArea(const druxTarget *t);
// The same as a vec4 uniform (scaleS, scaleT, edgeS, edgeT) of program,
// which must be in use.
void druxUniformTargetArea(GLhandleARB program, const char *name, const druxTarget *t);

// The screen's viewport: the picture letter-boxed to the aspect factor.
druxRect druxScreenViewport(int width, int height, float aspectFactor);
