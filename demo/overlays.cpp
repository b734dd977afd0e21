// Screen overlays of the composite: film grain and the music-driven glow
// gradients, as the numbers the combine pass lays over the picture with.
#include "drux_math.h"     // druxRandf, druxRandSave, druxRandRestore
#include "drux_window.h"   // druxScreenWidth, druxScreenHeight
#include "post.h"          // CompositeOverlays
#include "resources.h"
#include "scenes.h"
#include "tables.h"

// The grain keeps a random sequence of its own between frames.
unsigned grainSeed = 143613;

// Colours reach the picture clamped, as vertex colours did on their quads.

static void setColour(float *c, float r, float g, float b)
{
  c[0] = druxClamp01(r);
  c[1] = druxClamp01(g);
  c[2] = druxClamp01(b);
}

static void grainOverlay(CompositeOverlays *o)
{
  const Texture *grain = grainTexture;
  o->grain = grain;
  // One texel per screen pixel, shifted by a random amount every frame.
  o->grainScale[0] = grain->scale[0] * (float)druxScreenWidth / (float)grain->width;
  o->grainScale[1] = grain->scale[1] * (float)druxScreenHeight / (float)grain->height;
  // The grain's own sequence goes through the generator, and the frame's
  // later draws carry on from it.
  druxRandRestore(grainSeed);
  o->grainShift[0] = druxRandf();
  o->grainShift[1] = druxRandf();
  grainSeed = druxRandSave();
}

static void gradOverlay(CompositeOverlays *o, float t)
{
  o->grad = gradTexture;
  float a1 = 0.25f * bandAt(t, 1);
  float a2 = 0.25f * bandAt(t, 2);
  float a3 = 0.25f * bandAt(t, 3);
  o->gradHalves = t >= 19.5f && t < 21.75f;
  if (o->gradHalves) {
    float e = spectrumLevel(t, 0, 511);
    a1 = 3 * a1 + 0.3f * e;
    a2 = 3 * a2 + 0.3f * e;
    a3 = 3 * a3 + 0.3f * e;
    setColour(o->gradMidUp, 0.5f * a1, 0.25f * a2, 0.35f * a3);
    setColour(o->gradMidDown, 0.5f * a3, 0.25f * a1, 0.35f * a2);
  }
  setColour(o->gradLow, a2 * a2, a3 * a3, a1 * a1);
  setColour(o->gradHigh, a3 * a3, a2 * a2, a1 * a1);
}

CompositeOverlays compositeOverlays(float t)
{
  CompositeOverlays o = {};
  grainOverlay(&o);
  gradOverlay(&o, t);
  return o;
}
