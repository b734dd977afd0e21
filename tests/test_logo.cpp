// The logo's solid program against the dissolving one it stands in for
// once the fade has passed: the same picture and depth channel from 0.94
// on, on a real context with the demo's noise volume and images.
#include <gtest/gtest.h>
#include <vector>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_image.h"     // druxLoadTexture
#include "drux_mesh.h"
#include "drux_proctex.h"   // druxNoiseVolume
#include "drux_shader.h"    // druxBindSampler
#include "drux_state.h"
#include "drux_target.h"
#include "gl_context.h"
#include "programs.h"

namespace {

constexpr int W = 96, H = 96;

struct Logo {
  druxTarget *target;
  Mesh *ball;
  Texture *noise, *stone, *envi;
};

// Draws the ball with the program and fade as the timeline draws the logo
// and reads back both attachments (colour, then depth as bytes of its
// tenths, enough to see a hole).
std::vector<unsigned char> drawBall(const Logo &l, GLhandleARB program, float fade)
{
  druxTargetPush(l.target);
  druxReset(&druxBlack);
  druxCamera cam = druxCameraDefault(3.0f);
  cam.znear = 0.5f;
  cam.zfar = 20.0f;
  cam.fov = 50.0f;
  druxCameraApply(&cam);
  glUseProgramObjectARB(program);
  glUniform3fARB(glGetUniformLocationARB(program, "lightpos"), 2.0f, 3.0f, 4.0f);
  druxBindSampler(program, "noise3d", l.noise->name, 0, GL_TEXTURE_3D, TEX_NOMIPMAP);
  druxBindSampler(program, "textuuri", l.stone->name, 1, GL_TEXTURE_2D, 0);
  druxBindSampler(program, "envi", l.envi->name, 2, GL_TEXTURE_2D, 0);
  glUniform1fARB(glGetUniformLocationARB(program, "fadein"), fade);
  glUniform2fARB(glGetUniformLocationARB(program, "glow"), 0.0f, 1.0f);
  glUniform1fARB(glGetUniformLocationARB(program, "ambientbri"), 1.0f);
  druxDrawMesh(l.ball, 0);
  glUseProgramObjectARB(0);

  std::vector<unsigned char> pixels((size_t)W * H * 8);
  glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  testReadPixels(0, 0, W, H, pixels.data());
  std::vector<float> depth((size_t)W * H);
  glReadBuffer(GL_COLOR_ATTACHMENT1_EXT);
  glReadPixels(0, 0, W, H, GL_RED, GL_FLOAT, depth.data());
  for (size_t i = 0; i < depth.size(); i++) {
    float d = depth[i] * 10.0f;
    pixels[(size_t)W * H * 4 + 4 * i] = (unsigned char)(d < 0 ? 0 : d > 255 ? 255 : d);
  }
  druxTargetPop();
  return pixels;
}

int largestDifference(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b)
{
  int worst = 0;
  for (size_t i = 0; i < a.size(); i++) {
    int d = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
    if (d > worst) worst = d;
  }
  return worst;
}

TEST(Logo, SolidProgramMatchesTheDissolveOnceTheFadeHasPassed)
{
  ASSERT_TRUE(testOpenGL(W, H));
  druxLoadingDone = 1;
  loadPrograms();
  Logo l;
  l.target = druxTargetCreateFormatMRT(W, H, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LUMINANCE32F_ARB,
                                       GL_LUMINANCE, GL_FLOAT);
  l.ball = druxSphere(32, 32, 0);
  l.noise = druxNoiseVolume(64, 64, 64, TEX_NOMIPMAP);
  l.stone = druxLoadTexture("data/stone.jpg", nullptr, 0);
  l.envi = druxLoadTexture("data/envi.jpg", nullptr, 0);
  ASSERT_TRUE(l.target && l.ball && l.noise && l.stone && l.envi);

  std::vector<unsigned char> solid = drawBall(l, logoSolidProgram, 1.0f);
  int lit = 0;
  for (size_t i = 0; i < (size_t)W * H * 4; i += 4) lit += solid[i] > 20;
  EXPECT_GT(lit, W * H / 4);  // the ball is there

  // From 0.94 on the dissolve cuts nothing and has no seam left.
  for (float fade : {0.94f, 0.97f, 1.0f}) {
    SCOPED_TRACE(fade);
    EXPECT_LE(largestDifference(drawBall(l, logoProgram, fade), solid), 1);
  }
  // Well below it holes and seam show (so the comparison sees a dissolve).
  EXPECT_GT(largestDifference(drawBall(l, logoProgram, 0.6f), solid), 40);
  EXPECT_EQ(druxTargetTop, 0);
}

}  // namespace
