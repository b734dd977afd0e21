// The render scale and its arithmetic: the part of a target a frame draws
// into, how a pass samples it, and the screen's letter-box.
#include <math.h>
#include "drux_scale.h"
#include "drux_target.h"   // druxTargetStack: the screen is slot 0

// Holds one render scale for the whole program and derives from it the rectangle drawn in a target
// and the factors for sampling that rectangle. druxTargetArea reads the scale last stored,
// druxTargetTexArea turns its result into texture coordinates, and druxUniformTargetArea hands
// those to a shader. The screen's letter-box is worked out without the scale.
const float druxScaleSteps[DRUX_SCALE_STEPS] = {1.0f, 0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f};
int druxFullQuality = 0;

static struct {
  float scale = 1.0f;
} state;

void druxScaleSet(float scale)
{
  // Not-a-number fails every comparison, so it would slip through both clamps below.
  if (!(scale == scale)) scale = 1.0f;
  if (scale > 1.0f) scale = 1.0f;
  if (scale < DRUX_SCALE_MIN) scale = DRUX_SCALE_MIN;
  state.scale = scale;
}

float druxScaleGet(void) { return state.scale; }

static int scaledSide(int side, float scale)
{
  if (scale >= 1.0f) return side;
  // Adding a half before floor rounds to nearest: 5 at 0.5 gives 3.
  int n = (int)floor((double)side * (double)scale + 0.5);
  if (n < 1) n = 1;
  return n < side ? n : side;
}

druxRect druxScaleRect(int width, int height, float scale)
{
  return druxRect{0, 0, scaledSide(width, scale), scaledSide(height, scale)};
}

druxRect druxTargetArea(const druxTarget *t)
{
  if (!t) return druxRect{0, 0, 0, 0};
  if (t == druxTargetStack[0]) return druxRect{0, 0, t->width, t->height};
  return druxScaleRect(t->width, t->height, state.scale);
}

// The largest coordinate whose bilinear taps stay within `used` of `size`
// texels.
static float edge(int used, int size) { return used >= size ? 1.0f : (float)(((double)used - 0.5) / (double)size); }

druxTexArea druxTargetTexArea(const druxTarget *t)
{
  druxTexArea a = {1.0f, 1.0f, 1.0f, 1.0f};
  if (!t || t->width < 1 || t->height < 1) return a;
  druxRect r = druxTargetArea(t);
  if (r.width < t->width) {
    a.scaleS = (float)((double)r.width / (double)t->width);
    // With 512 of 1024 texels in use, scaleS is 0.5 and edgeS is 511.5 / 1024, about 0.4995.
    a.edgeS = edge(r.width, t->width);
  }
  if (r.height < t->height) {
    a.scaleT = (float)((double)r.height / (double)t->height);
    a.edgeT = edge(r.height, t->height);
  }
  return a;
}

void druxUniformTargetArea(GLhandleARB program, const char *name, const druxTarget *t)
{
  if (!glGetUniformLocationARB || !glUniform4fARB) return;
  druxTexArea a = druxTargetTexArea(t);
  glUniform4fARB(glGetUniformLocationARB(program, name), a.scaleS, a.scaleT, a.edgeS, a.edgeT);
}

druxRect druxScreenViewport(int width, int height, float aspectFactor)
{
  double H = height, W = width, f = aspectFactor;
  // At 1024 x 768 and a factor of 0.75 the picture is 576 high and starts at y 96.
  return druxRect{0, (int)(H * (1.0 - f) * 0.5), (int)W, (int)(H * f)};
}
