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

// The 3D scene into the two-attachment target: the logo, the sun, the
// floor, the star sky and the particle cloud. Returns the sun's flash level.
static float sceneStage(float t, double row, float intro)
{
  float lightPosition[3];
  logoLight(t, lightPosition);

  druxTargetPush(sceneTarget);
  druxReset(&druxBlack);

  // The camera swings in from the side and rolls upright as the intro ends.
  druxCamera cam = druxCameraDefault(0.0f);
  float away = 1.0f - intro;
  cam.eye[0] = (float)(-200.0 * (1.0 - (double)intro * intro));
  cam.eye[1] = 0.0f;
  cam.eye[2] = (float)(100.0 * intro - 250.0 * (double)away * away);
  cam.target[0] = 0.0f;
  cam.target[1] = (float)(15.0 * (1.0 - (double)intro * intro * intro));
  cam.target[2] = 0.0f;
  cam.znear = 1.0f;
  cam.zfar = 10000.0f;
  cam.fov = 30.0f * intro + 10.0f;
  cam.roll = (float)(180.0 * (double)away * away);
  druxCameraApply(&cam);

  // Opaque things nearest first, so the depth test spares the shading of
  // what they cover: the logo, the sun, the floor, then the star sphere.
  float cloudFade = sync_get_value(syncPartikle, row);
  int cloudChoice = sync_get_int(syncPartfx, row);
  float logoFade = cloudChoice != 0 ? 1.0f : cloudFade;
  // Past 0.94 the dissolve cuts nothing and shows no seam.
  GLhandleARB logo = logoFade >= 0.94f ? logoSolidProgram : logoProgram;
  glUseProgramObjectARB(logo);
  glUniform3fARB(glGetUniformLocationARB(logo, "lightpos"), lightPosition[0], lightPosition[1], lightPosition[2]);
  druxBindSampler(logo, "noise3d", noise3dTexture->name, 0, GL_TEXTURE_3D, TEX_NOMIPMAP);
  druxBindSampler(logo, "textuuri", stoneTexture->name, 1, GL_TEXTURE_2D, 0);
  druxBindSampler(logo, "envi", enviTexture->name, 2, GL_TEXTURE_2D, 0);
  glUniform1fARB(glGetUniformLocationARB(logo, "fadein"), logoFade);
  drawLogo(t, intro, 1);
  glUseProgramObjectARB(0);
  stageDone("logo");

  float sunFlash = (t >= 4.25f && t < 10.5f) ? drawSun(t - 4.25f) : 0.0f;
  stageDone("sun");

  FloorArgs floor = floorArgs(t);
  if (floor.draw) drawBlockFloor(floor.x, t, floor.mode);
  stageDone("floor");

  // Star sphere, seen from inside.
  SkyParams sky = skyParams(t, intro);
  glPushMatrix();
  glScalef(sky.scale[0], sky.scale[1], sky.scale[2]);
  glRotatef(sky.tilt, 1.0f, 0.0f, 0.0f);
  glRotatef(sky.spin, 0.0f, 0.0f, -1.0f);
  glColor3f(sky.colour[0], sky.colour[1], sky.colour[2]);
  glUseProgramObjectARB(basicTunkkiProgram);
  druxBindSampler(basicTunkkiProgram, "coltex", starsTexture->name, 1, GL_TEXTURE_2D, 0);
  druxDrawMesh(sphereMesh, DRUX_NOCULL);
  glPopMatrix();
  stageDone("sky");

  // The particle cloud, blended over all of it.
  glUseProgramObjectARB(0);
  druxState(DRUX_ALPHA);
  drawParticles(t, cloudFade, cloudChoice);
  glUseProgramObjectARB(0);
  stageDone("particles");

  druxTargetPop();
  return sunFlash;
}

// The occlusion-lit scene with its 2D layers, the scroller and the
// flashes, into the composite target.
static void compositeStage(float t, float sunFlash, float shake)
{
  druxTargetPush(compositeTarget);
  CompositeOverlays overlays = compositeOverlays(t);
  postSsaoCombine(sceneTarget, aoTarget, &overlays);
  stageDone("combine");
  if (t >= 8.5f) drawScroller(t - 8.5f);
  stageDone("scroller");

  if (sunFlash > 0.0f) {
    glColor3f(sunFlash, sunFlash * sunFlash, sunFlash * sunFlash * sunFlash);
    druxDrawTexturedQuad(sufTexture, &DRUX_QUAD_FLIPPED, DRUX_ADD);
    // The flare widens faster than the flash fades.
    float flare = (float)(1.0 - pow(1.0 - sunFlash, 8.0));
    glColor3f(0.3f * flare * flare * flare, 0.3f * flare * flare, 0.3f * flare);
    float size = sunFlash + flare;
    const druxQuadPlace flarePlace = {{4.0f * size, 1.875f * size, 0.0f}, {0.0f, 0.05f, 0.0f}, 0.0f, {0.0f, 0.0f, 0.0f}};
    druxDrawTexturedQuad(flareTexture, &flarePlace, DRUX_ADD);
  }

  float fade = fadeFlash(t);
  float flash = (float)(0.5 * pow(fade, 4.0) + shake);
  if (flash > 0.0f) {
    glColor3f(flash * flash, flash * flash * flash, flash);
    druxDrawTexturedQuad(sufTexture, &DRUX_QUAD_FLIPPED, DRUX_ADD);
  }
  druxTargetPop();
}

void demoTimeline(float t, double row)
{
  // The picture's width in pixels as drawn: radii in pixels keep their
  // size in the picture at any render scale.
  int pictureWidth = druxTargetArea(sceneTarget).width;
  float beat = beatPulse(t);
  float shake = shakeAt(t);
  float intro = introProgress(t, shake);

  float sunFlash = sceneStage(t, row, intro);

  druxTargetPush(aoTarget);
  druxReset(&druxBlack);
  postSsao(sceneTarget, noiseTexture, druxRandf(), (float)(pictureWidth / 160), 3.0f);
  druxTargetPop();
  stageDone("ssao");

  compositeStage(t, sunFlash, shake);
  stageDone("flashes");

  float flickerLevel = flicker(t);
  float musicLevel = spectrumLevel(t, 0.0f, 511.0f);
  GlowParams glow = glowParams(t, intro, beat, flickerLevel, musicLevel);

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
  postBlur(halfTarget1, halfTarget2, 1.0f, pictureWidth / 128, 0.0f);
  druxTargetPop();
  stageDone("blur1");

  druxTargetPush(quarterTarget1);
  postBlur(quarterTarget1, quarterTarget2, 1.0f, pictureWidth / 64, 0.0f);
  druxTargetPop();
  stageDone("blur2");

  const float tint1[3] = {glow.g1, 0.75f * glow.g1, 0.5f * glow.g1 + 0.25f * flickerLevel};
  const float tint2[3] = {0.5f * glow.g2 + 0.2f * flickerLevel, 0.75f * glow.g2, glow.g2};
  druxTargetPush(finalTarget);
  postGlow(compositeTarget, halfTarget1, quarterTarget1, tint1, glow.a1, tint2, glow.a2);
  druxTargetPop();
  stageDone("glow");

  DstruktParams glitch = dstruktParams(t, shake);
  // A picture drawn narrower than the screen (below render scale 1) gets
  // its glitch at its own resolution, in the composite target the glow is
  // done with, and a plain stretch to the screen: the glitch's cost then
  // follows the scale too. At full size it goes straight to the screen.
  druxRect screen = druxScreenViewport(druxScreenWidth, druxScreenHeight, druxAspectFactor);
  if (druxTargetArea(finalTarget).width < screen.width) {
    druxTargetPush(compositeTarget);
    postDstrukt(finalTarget, glitch.blockpow, glitch.sinpow, glitch.linepow, glitch.colorsep, t);
    druxTargetPop();
    // The stretch covers the letter-box only; the bars are cleared as the
    // glitch pass clears them on the screen.
    glClear(GL_COLOR_BUFFER_BIT);
    druxTargetDraw(compositeTarget, 1.0f, 0);
  } else {
    postDstrukt(finalTarget, glitch.blockpow, glitch.sinpow, glitch.linepow, glitch.colorsep, t);
  }
  stageDone("dstrukt");
}
