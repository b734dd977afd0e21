// Screen overlays of the composite: film grain and the music-driven glow quads.
#include "drux_gl.h"
#include "drux_math.h"
#include "drux_state.h"
#include "drux_texture.h"
#include "drux_window.h"
#include "resources.h"
#include "scenes.h"
#include "tables.h"

// The grain keeps a random sequence of its own between frames.
unsigned grainSeed = 143613;

void drawGrain(void)
{
  float sx = (float)druxScreenWidth / (float)grainTexture->width;
  float sy = (float)druxScreenHeight / (float)grainTexture->height;
  druxRandState = grainSeed;
  druxPushAll();
  druxState2D(DRUX_MUL | DRUX_NODEPTH);
  druxBindTexture(grainTexture, 0);
  // One texel per screen pixel, shifted by a random amount every frame.
  druxTexScale(0, sx, sy, 1);
  float r1 = druxRandf();
  float r2 = druxRandf();
  druxTexTranslate(0, r1, r2, 0);
  grainSeed = druxRandState;
  glColor4f(1, 1, 1, 1);
  druxTexturedSquare();
  druxPopAll();
}

void drawGradGlow(float t)
{
  float a1 = 0.25f * bandAt(t, 1);
  float a2 = 0.25f * bandAt(t, 2);
  float a3 = 0.25f * bandAt(t, 3);
  if (t >= 19.5f && t < 21.75f) {
    float e = spectrumLevel(t, 0, 511);
    a1 = 3 * a1 + 0.3f * e;
    a2 = 3 * a2 + 0.3f * e;
    a3 = 3 * a3 + 0.3f * e;
    glColor3f(0.5f * a1, 0.25f * a2, 0.35f * a3);
    druxDrawTexturedQuad(gradTexture, -1, 0.5f, 0, 0, 0.5f, 0, 0, 0, 0, 1, DRUX_ADD);
    glColor3f(0.5f * a3, 0.25f * a1, 0.35f * a2);
    druxDrawTexturedQuad(gradTexture, 1, -0.5f, 0, 0, -0.5f, 0, 0, 0, 0, 1, DRUX_ADD);
  }
  glColor3f(a2 * a2, a3 * a3, a1 * a1);
  druxDrawTexturedQuad(gradTexture, 1, 1.5f, 0, 0, 0, 0, 0, 0, 0, 1, DRUX_ADD);
  glColor3f(a3 * a3, a2 * a2, a1 * a1);
  druxDrawTexturedQuad(gradTexture, -1, -1.5f, 0, 0, 0, 0, 0, 0, 0, 1, DRUX_ADD);
}
