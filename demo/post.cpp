// Full-screen post-processing passes: each sets up its program, binds its
// inputs and draws one quad into the current target (the blur two). Every
// target is read in its part in use at the render scale (drux_scale.h);
// offsets in texels stay so, as a target's texel does not change size.
#include <math.h>   // exp for the blur weights
#include "drux_math.h"   // druxClamp01
#include "drux_gl.h"
#include "drux_scale.h"  // druxUniformTargetArea, druxTargetArea
#include "drux_shader.h"  // druxBindSampler
#include "drux_state.h"
#include "drux_target.h"
#include "drux_texture.h"  // druxBindTargetTexture
#include "drux_window.h"   // druxScreenWidth
#include "grad_rows.h"
#include "post.h"
#include "programs.h"
#include "resources.h"    // noiseTexture

static void saveMatrices(void)
{
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
}

static void restoreMatrices(void)
{
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

static void beginPass(GLhandleARB program)
{
  saveMatrices();
  druxReset(nullptr);
  glClear(GL_COLOR_BUFFER_BIT);
  druxState2D(DRUX_NODEPTH);
  glUseProgramObjectARB(program);
}

static void endPass(void)
{
  druxQuad();
  glUseProgramObjectARB(0);
  restoreMatrices();
}

static void uniform1f(GLhandleARB program, const char *name, float v)
{
  glUniform1fARB(glGetUniformLocationARB(program, name), v);
}

static void uniform2f(GLhandleARB program, const char *name, float x, float y)
{
  glUniform2fARB(glGetUniformLocationARB(program, name), x, y);
}

void postSsao(druxTarget *scene, const Texture *noise, float seed, float ballSize, float darken)
{
  GLhandleARB p = ssaoProgram;
  beginPass(p);
  uniform1f(p, "t", seed);
  uniform1f(p, "ballsize", ballSize);
  uniform1f(p, "darken", darken);
  uniform2f(p, "pixel", 1.0f / (float)scene->width, 1.0f / (float)scene->height);
  druxUniformTargetArea(p, "area", scene);
  druxBindSampler(p, "depthtex", scene->colour1, 0, GL_TEXTURE_2D, TEX_TEXEL_EXACT);
  druxBindSampler(p, "noise", noise->name, 1, GL_TEXTURE_2D, TEX_TEXEL_TILED);
  endPass();
}


void postSsaoCombine(druxTarget *scene, druxTarget *occlusion, const CompositeOverlays *o)
{
  GLhandleARB p = ssaoCombineProgram;
  // One row sum for each row of the picture as drawn.
  GLuint rows = gradRowTexture(o, druxTargetArea(occlusion).height);
  beginPass(p);
  uniform2f(p, "pixel", 1.0f / (float)occlusion->width, 1.0f / (float)occlusion->height);
  druxUniformTargetArea(p, "scenearea", scene);
  druxUniformTargetArea(p, "ssaoarea", occlusion);
  // Read at texel centres only: nearest gives what linear would, for less.
  druxBindSampler(p, "colortex", scene->colour0, 0, GL_TEXTURE_2D, TEX_TEXEL_EXACT);
  druxBindSampler(p, "ssaotex", occlusion->colour0, 1, GL_TEXTURE_2D, TEX_SMOOTH_CLAMPED);
  druxBindSampler(p, "depthtex", scene->colour1, 2, GL_TEXTURE_2D, TEX_TEXEL_EXACT);
  // The grain is filtered as its own quad was (the texture's own flags),
  // without the mipmaps: it is read one texel per pixel.
  druxBindSampler(p, "graintex", o->grain->name, 3, GL_TEXTURE_2D, o->grain->flags | TEX_NOMIPMAP);
  glUniform4fARB(glGetUniformLocationARB(p, "grainmap"), o->grainScale[0], o->grainScale[1], o->grainShift[0],
                 o->grainShift[1]);
  druxBindSampler(p, "gradrows", rows, 4, GL_TEXTURE_2D, TEX_NEAREST | TEX_CLAMP | TEX_NOMIPMAP);
  endPass();
  // Unit 4 lies beyond the units the state presets switch off, and the
  // fixed-function layers drawn next must not pick it up.
  glActiveTextureARB(GL_TEXTURE4_ARB);
  glDisable(GL_TEXTURE_2D);
  glActiveTextureARB(GL_TEXTURE0_ARB);
  glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

void postGlow(druxTarget *sharp, druxTarget *nearBlur, druxTarget *farBlur, const float tint1[3], float sharpness,
              const float tint2[3], float glowWeight)
{
  GLhandleARB p = glowProgram;
  beginPass(p);
  druxBindSampler(p, "composite", sharp->colour0, 0, GL_TEXTURE_2D, TEX_TEXEL_EXACT);   // texel centres
  druxBindSampler(p, "halfblur", nearBlur->colour0, 1, GL_TEXTURE_2D, TEX_SMOOTH_CLAMPED);
  druxBindSampler(p, "quarterblur", farBlur->colour0, 2, GL_TEXTURE_2D, TEX_SMOOTH_CLAMPED);
  druxUniformTargetArea(p, "compositearea", sharp);
  druxUniformTargetArea(p, "halfarea", nearBlur);
  druxUniformTargetArea(p, "quarterarea", farBlur);
  glUniform3fARB(glGetUniformLocationARB(p, "tint1"), druxClamp01(tint1[0]), druxClamp01(tint1[1]), druxClamp01(tint1[2]));
  glUniform3fARB(glGetUniformLocationARB(p, "tint2"), druxClamp01(tint2[0]), druxClamp01(tint2[1]), druxClamp01(tint2[2]));
  uniform1f(p, "sharp", druxClamp01(sharpness));
  uniform1f(p, "glow", druxClamp01(glowWeight));
  endPass();
}

void postDown(druxTarget *source, float minus, float mult)
{
  GLhandleARB p = downProgram;
  beginPass(p);
  druxBindSampler(p, "colortex", source->colour0, 0, GL_TEXTURE_2D, TEX_SMOOTH_CLAMPED);
  druxUniformTargetArea(p, "area", source);
  uniform1f(p, "radiusx", 1.0f / (float)source->width);
  uniform1f(p, "radiusy", 1.0f / (float)source->height);
  uniform1f(p, "minus", minus);
  uniform1f(p, "mult", mult);
  endPass();
}

void postDstrukt(druxTarget *source, float blockpow, float sinpow, float linepow, float colorsep, float time)
{
  GLhandleARB p = dstruktProgram;
  beginPass(p);
  druxBindSampler(p, "t_color", source->colour0, 0, GL_TEXTURE_2D, TEX_SMOOTH_CLAMPED);
  druxUniformTargetArea(p, "area", source);
  druxBindSampler(p, "t_noise", noiseTexture->name, 1, GL_TEXTURE_2D, TEX_TEXEL_TILED);
  uniform1f(p, "blockpow", blockpow);
  uniform1f(p, "sinpow", sinpow);
  uniform1f(p, "linepow", linepow);
  uniform1f(p, "colorsep", colorsep);
  uniform1f(p, "time", time);
  endPass();
}

// The glow's vertical halves draw a narrow scratch into a wide target. Each
// pixel of the wide target is a horizontal interpolation between two
// scratch columns, and a vertical blur commutes with it: blurring the
// scratch columns at the target's rows, then stretching them across, gives
// the same picture for a fraction of the taps. One column more repeats the
// last one, as the edge clamp of the direct pass does. The subtraction of
// "minus" does not commute, so only blurs without it go this way.
static druxTarget *blurColumnTarget;

// The column target for a blur from scratch into the current target, or
// null when the direct pass is as cheap or the columns do not fit. Made
// once, by the first wide blur (the warm-up frame during start-up).
static druxTarget *columnTarget(const druxTarget *scratch)
{
  const druxTarget *dest = druxTargetCurrent();
  if (!dest || druxTargetIsScreen(dest) || dest->width <= scratch->width + 1) return nullptr;
  if (!blurColumnTarget) blurColumnTarget = druxTargetCreate(druxScreenWidth / 2 + 1, druxScreenHeight, TEX_NOMIPMAP);
  druxTarget *c = blurColumnTarget;
  if (!c || scratch->width + 1 > c->width || dest->height > c->height) return nullptr;
  return c;
}

// The blur's weights for a radius (0 to 64): sigma = radius / 2, the kernel
// cut at the radius; texels a and a + 1 (a odd) share one tap at their
// weighted centre. Weights are normalised over the centre and both sides.
static void blurWeights(GLhandleARB p, int radius)
{
  float pairs[32][2] = {};
  int n = radius < 0 ? 0 : radius > 64 ? 64 : radius;
  double k = -2.0 / (n * n > 1 ? (double)(n * n) : 1.0);  // -1 / (2 sigma^2)
  double total = 1.0;
  for (int j = 0; j < 32 && 2 * j + 1 <= n; j++) {
    double a = 2 * j + 1;
    double wa = exp(k * a * a);
    double wb = a + 1.0 <= n ? exp(k * (a + 1.0) * (a + 1.0)) : 0.0;
    double w = wa + wb;
    pairs[j][0] = (float)((a * wa + (a + 1.0) * wb) / w);
    pairs[j][1] = (float)w;
    total += 2.0 * w;
  }
  for (auto &pair : pairs) pair[1] = (float)(pair[1] / total);
  glUniform1iARB(glGetUniformLocationARB(p, "radius"), radius);
  uniform1f(p, "centre", (float)(1.0 / total));
  glUniform2fvARB(glGetUniformLocationARB(p, "pairs"), 32, &pairs[0][0]);
}

static void blurColumns(GLhandleARB p, druxTarget *scratch, druxTarget *columnsTarget, float scale, int radius)
{
  const druxTarget *dest = druxTargetCurrent();
  // The parts in use: the scratch's columns at the caller's rows.
  int width = druxTargetArea(scratch).width, height = druxTargetArea(dest).height;

  // Vertical blur of the scratch columns at the caller's rows, in the
  // corner of the column target, then once more one column to the right
  // for the repeated last column.
  druxTargetPush(columnsTarget);
  druxState2D(DRUX_NODEPTH);
  glViewport(0, 0, width, height);
  glUseProgramObjectARB(p);
  druxBindSampler(p, "t_color", scratch->colour0, 0, GL_TEXTURE_2D, TEX_SMOOTH_CLAMPED);
  druxUniformTargetArea(p, "area", scratch);
  uniform2f(p, "direction", 0.0f, scale / (float)scratch->height);
  blurWeights(p, radius);
  druxQuad();
  glViewport(1, 0, width, height);
  glEnable(GL_SCISSOR_TEST);
  glScissor(width, 0, 1, height);
  druxQuad();
  glDisable(GL_SCISSOR_TEST);
  glUseProgramObjectARB(0);
  druxTargetPop();

  // Stretched across the caller's target, which is cleared first.
  glClear(GL_COLOR_BUFFER_BIT);
  druxState2D(DRUX_NODEPTH);
  druxDisableTextureUnits();
  druxBindTargetTexture(columnsTarget, GL_TEXTURE0_ARB, TEX_CLAMP | TEX_NOMIPMAP);
  // The columns drawn above, not the column target's part at the scale.
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  druxTexScale(0, (float)width / (float)columnsTarget->width, (float)height / (float)columnsTarget->height, 1);
  glColor4f(1, 1, 1, 1);
  druxQuad();
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

void postBlur(druxTarget *source, druxTarget *scratch, float scale, int radius, float minus)
{
  GLhandleARB p = blurProgram;
  saveMatrices();

  // Horizontal half into the scratch target.
  druxTargetPush(scratch);
  druxReset(nullptr);
  glClear(GL_COLOR_BUFFER_BIT);
  druxState2D(DRUX_NODEPTH);
  druxDisableTextureUnits();
  glUseProgramObjectARB(p);
  druxBindSampler(p, "t_color", source->colour0, 0, GL_TEXTURE_2D, TEX_SMOOTH_CLAMPED);
  druxUniformTargetArea(p, "area", source);
  uniform2f(p, "direction", scale / (float)source->width, 0.0f);
  blurWeights(p, radius);
  uniform1f(p, "minus", minus);
  druxQuad();
  glUseProgramObjectARB(0);
  druxTargetPop();

  // Vertical half into the caller's target; "minus" stays from above.
  int verticalRadius = (int)((double)radius * (double)scratch->height / (double)source->height);
  druxTarget *columns = minus == 0.0f ? columnTarget(scratch) : nullptr;
  if (columns) {
    blurColumns(p, scratch, columns, scale, verticalRadius);
    restoreMatrices();
    return;
  }
  glClear(GL_COLOR_BUFFER_BIT);
  druxState2D(DRUX_NODEPTH);
  glUseProgramObjectARB(p);
  druxBindSampler(p, "t_color", scratch->colour0, 0, GL_TEXTURE_2D, TEX_SMOOTH_CLAMPED);
  druxUniformTargetArea(p, "area", scratch);
  uniform2f(p, "direction", 0.0f, scale / (float)scratch->height);
  blurWeights(p, verticalRadius);
  druxQuad();
  glUseProgramObjectARB(0);
  restoreMatrices();
}
