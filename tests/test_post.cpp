// The blur pass on a real context: its two halves, the vertical radius
// scaled by the scratch height, and a Gaussian profile around a single
// bright column (symmetric, falling off, reaching about the radius).
#include <gtest/gtest.h>
#include <vector>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_state.h"
#include "drux_target.h"
#include "drux_window.h"
#include "gl_context.h"
#include "post.h"
#include "programs.h"

namespace {

constexpr int W = 128, H = 72;

class Blur : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    ASSERT_TRUE(testOpenGL(W, H));
    druxLoadingDone = 1;  // no loading bar from the target creators
    loadPrograms();
  }
  void SetUp() override { druxTargetTop = 0; }
};

// Fills the target black with one white column at x.
void whiteColumn(druxTarget *target, int x)
{
  druxTargetPush(target);
  glDisable(GL_SCISSOR_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, 0, 1, target->height);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  druxTargetPop();
}

std::vector<unsigned char> readRow(druxTarget *target, int y)
{
  std::vector<unsigned char> rgba((size_t)target->width * 4);
  druxTargetPush(target);
  glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  testReadPixels(0, y, target->width, 1, rgba.data());
  druxTargetPop();
  return rgba;
}

int uniformRadius(void)
{
  GLint r = -1;
  glGetUniformivARB(blurProgram, glGetUniformLocationARB(blurProgram, "radius"), &r);
  return r;
}

TEST_F(Blur, VerticalRadiusFollowsTheScratchHeight)
{
  druxTarget *source = druxTargetCreate(W, H, 0);
  druxTarget *sameScratch = druxTargetCreate(W, H, 0);
  druxTarget *halfScratch = druxTargetCreate(W, H / 2, 0);
  druxTarget *dest = druxTargetCreate(W, H, 0);
  whiteColumn(source, W / 2);

  druxTargetPush(dest);
  postBlur(source, sameScratch, 1.0f, 7, 0.0f);
  druxTargetPop();
  EXPECT_EQ(uniformRadius(), 7);

  druxTargetPush(dest);
  postBlur(source, halfScratch, 1.0f, 7, 0.0f);
  druxTargetPop();
  EXPECT_EQ(uniformRadius(), 3);  // trunc(7 * 36 / 72)
  EXPECT_EQ(druxTargetTop, 0);
}

TEST_F(Blur, ColumnSpreadsAsAGaussianOverTheRadius)
{
  const int radius = 8, x0 = W / 2;
  druxTarget *source = druxTargetCreate(W, H, TEX_NOMIPMAP);
  druxTarget *scratch = druxTargetCreate(W, H, TEX_NOMIPMAP);
  druxTarget *dest = druxTargetCreate(W, H, TEX_NOMIPMAP);
  whiteColumn(source, x0);
  // Something to be cleared away: the blur must be the first thing drawn.
  druxTargetPush(dest);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  postBlur(source, scratch, 1.0f, radius, 0.0f);
  druxTargetPop();

  std::vector<unsigned char> row = readRow(dest, H / 2);
  auto red = [&](int x) { return (int)row[(size_t)x * 4]; };
  auto green = [&](int x) { return (int)row[(size_t)x * 4 + 1]; };
  EXPECT_NEAR(red(x0), 27, 3);  // 255 / (sqrt(2 PI) sigma), sigma 4, kernel cut at 2 sigma
  EXPECT_LT(red(x0), 255);  // spread out, not copied
  for (int d = 1; d <= radius + 2; d++) {
    SCOPED_TRACE(d);
    EXPECT_NEAR(red(x0 - d), red(x0 + d), 2);  // symmetric
    EXPECT_LE(red(x0 + d), red(x0 + d - 1));   // falling off
  }
  EXPECT_GT(red(x0 + radius / 2), 0);
  EXPECT_LT(red(x0 + radius / 2), red(x0));
  EXPECT_EQ(red(x0 + radius + 3), 0);           // nothing beyond the radius
  EXPECT_EQ(red(5), 0);
  EXPECT_EQ(green(5), 0);                       // the old content is gone
  // A grey column stays grey: the weights sum to one.
  int sum = 0;
  for (int x = 0; x < W; x++) sum += red(x);
  EXPECT_NEAR(sum, 255, 12);
}

// Fills the target with a white column at x and a white row at y on black.
void whiteCross(druxTarget *target, int x, int y)
{
  whiteColumn(target, x);
  druxTargetPush(target);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, y, target->width, 1);
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  druxTargetPop();
}

std::vector<unsigned char> readAll(druxTarget *target)
{
  std::vector<unsigned char> rgba((size_t)target->width * target->height * 4);
  druxTargetPush(target);
  glReadBuffer(GL_COLOR_ATTACHMENT0_EXT);
  testReadPixels(0, 0, target->width, target->height, rgba.data());
  druxTargetPop();
  return rgba;
}

// A half-size scratch blurred into a full-size target: the glow's case. The
// picture matches the direct vertical pass, which a negligible "minus"
// selects, up to rounding; near the edges too, and with the target cleared.
TEST_F(Blur, IntoAWiderTargetMatchesTheDirectPass)
{
  druxTarget *source = druxTargetCreate(W / 2, H / 2, TEX_NOMIPMAP);
  druxTarget *scratch = druxTargetCreate(W / 2, H / 2, TEX_NOMIPMAP);
  druxTarget *wide = druxTargetCreate(W, H, TEX_NOMIPMAP);
  druxTarget *direct = druxTargetCreate(W, H, TEX_NOMIPMAP);
  struct Case { int x, y, radius; } cases[] = {
    {W / 4, H / 4, 6},        // middle
    {W / 2 - 1, H / 2 - 1, 4},  // last column and row: the edge clamp
    {0, 0, 9},                // first column and row
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "cross at " << c.x << ", " << c.y << ", radius " << c.radius);
    whiteCross(source, c.x, c.y);
    for (druxTarget *dest : {wide, direct}) {
      druxTargetPush(dest);
      glClearColor(0, 1, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      postBlur(source, scratch, 1.0f, c.radius, dest == wide ? 0.0f : 1e-9f);
      druxTargetPop();
    }
    std::vector<unsigned char> a = readAll(wide), b = readAll(direct);
    int worst = 0, lit = 0;
    for (size_t i = 0; i < a.size(); i++) {
      int d = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
      if (d > worst) worst = d;
      if (i % 4 == 0 && b[i] > 8) lit++;
    }
    EXPECT_LE(worst, 2);
    EXPECT_GT(lit, W + H);  // the cross is there, blurred, in both
    EXPECT_EQ(a[1], a[0]);  // grey, no green left from before
  }
  EXPECT_EQ(druxTargetTop, 0);
}

}  // namespace
