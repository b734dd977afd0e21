// The demo's script: one frame for demo time t and music row r. Scene into
// the two-attachment target, occlusion, composite with the 2D layers, a
// two-level glow, and the glitch pass onto whatever target was current.
#include <math.h>
#include "drux_core.h"     // druxBlack
#include "drux_gl.h"
#include "drux_math.h"     // druxRandf
#include "drux_mesh.h"     // druxDrawMesh
#include "drux_scale.h"    // druxTargetArea: radii follow the picture's pixels
#include "drux_shader.h"   // druxBindSampler
#include "drux_state.h"
#include "drux_target.h"
#include "drux_types.h"
#include "drux_window.h"   // the screen's letter-box, against the picture's width
#include "envelopes.h"
#include "music.h"         // syncPartikle, syncPartfx
#include "post.h"
#include "programs.h"
#include "resources.h"
#include "scenes.h"
#include "tables.h"        // spectrumLevel
#include "timeline.h"

void (*demoStageMark)(const char *stage);

static void stageDone(const char *stage)
{
  if (demoStageMark) demoStageMark(stage);
}

// Returns the sun's flash level L.
static float sceneStage(float t, double r, float p)
{
  float L3[3];
  logoLight(t, L3);

  druxTargetPush(sceneTarget);
  druxReset(&druxBlack);

  druxCamera cam = druxCameraDefault(0.0f);
  float ip = 1.0f - p;
  cam.eye[0] = (float)(-200.0 * (1.0 - (double)p * p));
  cam.eye[1] = 0.0f;
  cam.eye[2] = (float)(100.0 * p - 250.0 * (double)ip * ip);
  cam.target[0] = 0.0f;
  cam.target[1] = (float)(15.0 * (1.0 - (double)p * p * p));
  cam.target[2] = 0.0f;
  cam.znear = 1.0f;
  cam.zfar = 10000.0f;
  cam.fov = 30.0f * p + 10.0f;
  cam.roll = (float)(180.0 * (double)ip * ip);
  druxCameraApply(&cam);

  // Opaque things nearest first, so the depth test spares the shading of
  // what they cover: the logo, the sun, the floor, then the star sphere.
  float U = sync_get_value(syncPartikle, r);
  int K = sync_get_int(syncPartfx, r);
  float fade = K != 0 ? 1.0f : U;
  // Past 0.94 the dissolve cuts nothing and shows no seam.
  GLhandleARB logo = fade >= 0.94f ? logoSolidProgram : logoProgram;
  glUseProgramObjectARB(logo);
  glUniform3fARB(glGetUniformLocationARB(logo, "lightpos"), L3[0], L3[1], L3[2]);
  druxBindSampler(logo, "noise3d", noise3dTexture->name, 0, GL_TEXTURE_3D, TEX_NOMIPMAP);
  druxBindSampler(logo, "textuuri", stoneTexture->name, 1, GL_TEXTURE_2D, 0);
  druxBindSampler(logo, "envi", enviTexture->name, 2, GL_TEXTURE_2D, 0);
  glUniform1fARB(glGetUniformLocationARB(logo, "fadein"), fade);
  drawLogo(t, p, 1);
  glUseProgramObjectARB(0);
  stageDone("logo");

  float L = (t >= 4.25f && t < 10.5f) ? drawSun(t - 4.25f) : 0.0f;
  stageDone("sun");

  FloorArgs floor = floorArgs(t);
  if (floor.draw) drawBlockFloor(floor.x, t, floor.mode);
  stageDone("floor");

  // Star sphere, seen from inside.
  glPushMatrix();
  glScalef((float)(4000.0 + 4000.0 * (0.5 + 0.5 * sin(2.0 * PI * t))),
           (float)(2000.0 + 6000.0 * (0.5 + 0.5 * sin(PI * t))), 8000.0f);
  glRotatef((float)(30.0 * sin(0.5 * PI * t)), 1.0f, 0.0f, 0.0f);
  glRotatef(90.0f * t, 0.0f, 0.0f, -1.0f);
  glColor3f((float)((0.925 - 0.075 * sin(8.0 * PI * t)) * p), (float)((0.75 + 0.25 * sin(2.0 * PI * t)) * p),
            (float)((0.875 + 0.125 * cos(4.0 * PI * t)) * p));
  glUseProgramObjectARB(basicTunkkiProgram);
  druxBindSampler(basicTunkkiProgram, "coltex", starsTexture->name, 1, GL_TEXTURE_2D, 0);
  druxDrawMesh(sphereMesh, DRUX_NOCULL);
  glPopMatrix();
  stageDone("sky");

  // The particle cloud, blended over all of it.
  glUseProgramObjectARB(0);
  druxState(DRUX_ALPHA);
  drawParticles(t, U, K);
  glUseProgramObjectARB(0);
  stageDone("particles");

  druxTargetPop();
  return L;
}

static void compositeStage(float t, float L, float F)
{
  druxTargetPush(compositeTarget);
  CompositeOverlays overlays = compositeOverlays(t);
  postSsaoCombine(sceneTarget, aoTarget, &overlays);
  stageDone("combine");
  if (t >= 8.5f) drawScroller(t - 8.5f);
  stageDone("scroller");

  if (L > 0.0f) {
    glColor3f(L, L * L, L * L * L);
    druxDrawTexturedQuad(sufTexture, -4.0f, -4.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, DRUX_ADD);
    float Z = (float)(1.0 - pow(1.0 - L, 8.0));
    glColor3f(0.3f * Z * Z * Z, 0.3f * Z * Z, 0.3f * Z);
    druxDrawTexturedQuad(flareTexture, 4.0f * (L + Z), 1.875f * (L + Z), 0.0f, 0.0f, 0.05f, 0.0f, 0.0f, 0.0f,
                         0.0f, 0.0f, DRUX_ADD);
  }

  float f = fadeFlash(t);
  float W = (float)(0.5 * pow(f, 4.0) + F);
  if (W > 0.0f) {
    glColor3f(W * W, W * W * W, W);
    druxDrawTexturedQuad(sufTexture, -4.0f, -4.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, DRUX_ADD);
  }
  druxTargetPop();
}

void demoTimeline(float t, double r)
{
  // The picture's width in pixels as drawn: radii in pixels keep their
  // size in the picture at any render scale.
  int w = druxTargetArea(sceneTarget).width;
  float d = beatPulse(t);
  float F = shakeAt(t);
  float p = introProgress(t, F);

  float L = sceneStage(t, r, p);

  druxTargetPush(aoTarget);
  druxReset(&druxBlack);
  postSsao(sceneTarget, noiseTexture, druxRandf(), (float)(w / 160), 3.0f);
  druxTargetPop();
  stageDone("ssao");

  compositeStage(t, L, F);
  stageDone("flashes");

  float q = flicker(t);
  float E = spectrumLevel(t, 0.0f, 511.0f);
  GlowParams g = glowParams(t, p, d, q, E);

  // Both glow levels blur at their own size, each in place, and one pass
  // stretches them over the picture and sums the layers.
  druxTargetPush(halfTarget1);
  postDown(compositeTarget, 0.0f, 1.0f);
  druxTargetPop();
  stageDone("down1");

  druxTargetPush(quarterTarget1);
  postDown(halfTarget1, 0.0f, 1.0f);
  druxTargetPop();
  stageDone("down2");

  druxTargetPush(halfTarget1);
  postBlur(halfTarget1, halfTarget2, 1.0f, w / 128, 0.0f);
  druxTargetPop();
  stageDone("blur1");

  druxTargetPush(quarterTarget1);
  postBlur(quarterTarget1, quarterTarget2, 1.0f, w / 64, 0.0f);
  druxTargetPop();
  stageDone("blur2");

  const float tint1[3] = {g.g1, 0.75f * g.g1, 0.5f * g.g1 + 0.25f * q};
  const float tint2[3] = {0.5f * g.g2 + 0.2f * q, 0.75f * g.g2, g.g2};
  druxTargetPush(finalTarget);
  postGlow(compositeTarget, halfTarget1, quarterTarget1, tint1, g.a1, tint2, g.a2);
  druxTargetPop();
  stageDone("glow");

  DstruktParams s = dstruktParams(t, F);
  // A picture drawn narrower than the screen (below render scale 1) gets
  // its glitch at its own resolution, in the composite target the glow is
  // done with, and a plain stretch to the screen: the glitch's cost then
  // follows the scale too. At full size it goes straight to the screen.
  druxRect screen = druxScreenViewport(druxScreenWidth, druxScreenHeight, druxAspectFactor);
  if (druxTargetArea(finalTarget).width < screen.width) {
    druxTargetPush(compositeTarget);
    postDstrukt(finalTarget, s.blockpow, s.sinpow, s.linepow, s.colorsep, t);
    druxTargetPop();
    // The stretch covers the letter-box only; the bars are cleared as the
    // glitch pass clears them on the screen.
    glClear(GL_COLOR_BUFFER_BIT);
    druxTargetDraw(compositeTarget, 1.0f, 0);
  } else {
    postDstrukt(finalTarget, s.blockpow, s.sinpow, s.linepow, s.colorsep, t);
  }
  stageDone("dstrukt");
}
