// The post passes on a real context. The blur: its two halves, the
// vertical radius scaled by the scratch height, and a Gaussian profile
// around a single bright column (symmetric, falling off, reaching about the
// radius). The fused passes against the passes they replace: the combine
// with the grain and the glow gradients laid over in the same pass, and the
// glow's single last pass.
#include <gtest/gtest.h>
#include <vector>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_image.h"     // druxLoadTexture
#include "drux_proctex.h"   // the grain and a white texture
#include "drux_scale.h"     // the blur at a render scale
#include "drux_state.h"
#include "drux_target.h"
#include "drux_texture.h"   // druxBindTexture, druxTexScale
#include "drux_window.h"
#include "gl_context.h"
#include "post.h"
#include "programs.h"

namespace {

constexpr int W = 128, H = 72;

// One context for the whole program, whichever suite comes first.
bool openOnce(void)
{
  static int opened = -1;
  if (opened < 0) {
    opened = testOpenGL(W, H);
    druxLoadingDone = 1;  // no loading bar from the target and texture creators
    if (opened) loadPrograms();
  }
  return opened == 1;
}

class Blur : public testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(openOnce()); }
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

// Red beyond the part of t in use at the render scale, where a read
// outside the part would show.
void redBeyondThePart(druxTarget *t)
{
  druxRect r = druxTargetArea(t);
  druxTargetPush(t);
  glEnable(GL_SCISSOR_TEST);
  glClearColor(1, 0, 0, 1);
  glScissor(r.width, 0, t->width - r.width, t->height);
  glClear(GL_COLOR_BUFFER_BIT);
  glScissor(0, r.height, t->width, t->height - r.height);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  druxTargetPop();
}

// A half-size scratch blurred into a full-size target: the glow's case. The
// picture matches the direct vertical pass, which a negligible "minus"
// selects, up to rounding; near the edges too, and with the target cleared.
// Below scale 1 both keep to the parts in use: grey, without the red
// beyond them.
TEST_F(Blur, IntoAWiderTargetMatchesTheDirectPass)
{
  druxTarget *source = druxTargetCreate(W / 2, H / 2, TEX_NOMIPMAP);
  druxTarget *scratch = druxTargetCreate(W / 2, H / 2, TEX_NOMIPMAP);
  druxTarget *wide = druxTargetCreate(W, H, TEX_NOMIPMAP);
  druxTarget *direct = druxTargetCreate(W, H, TEX_NOMIPMAP);
  for (float scale : {1.0f, 0.5f}) {
    druxScaleSet(scale);
    druxRect from = druxTargetArea(source), to = druxTargetArea(wide);
    struct Case { int x, y, radius; } cases[] = {
      {from.width / 2, from.height / 2, 6},      // middle
      {from.width - 1, from.height - 1, 4},      // last column and row: the edge clamp
      {0, 0, 9},                                 // first column and row
    };
    for (const Case &c : cases) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", cross at " << c.x << ", " << c.y << ", radius "
                                      << c.radius);
      whiteCross(source, c.x, c.y);
      redBeyondThePart(source);
      redBeyondThePart(scratch);
      for (druxTarget *dest : {wide, direct}) {
        druxTargetPush(dest);
        glClearColor(0, 1, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        postBlur(source, scratch, 1.0f, c.radius, dest == wide ? 0.0f : 1e-9f);
        druxTargetPop();
      }
      std::vector<unsigned char> a = readAll(wide), b = readAll(direct);
      int worst = 0, lit = 0, colour = 0;
      for (int y = 0; y < to.height; y++)
        for (int x = 0; x < to.width; x++)
          for (int k = 0; k < 3; k++) {
            size_t i = (size_t)(y * W + x) * 4 + k;
            int d = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
            if (d > worst) worst = d;
            if (k == 0 && b[i] > 8) lit++;
            // Grey in both: no green left from before, no red from beyond.
            for (const auto *p : {&a, &b}) {
              int e = (*p)[i] - (*p)[i - k];
              if (e < 0) e = -e;
              if (e > colour) colour = e;
            }
          }
      EXPECT_LE(worst, 2);
      EXPECT_GT(lit, to.width + to.height);  // the cross is there, blurred, in both
      EXPECT_LE(colour, 1);
    }
  }
  druxScaleSet(1.0f);
  EXPECT_EQ(druxTargetTop, 0);
}

// Largest channel difference (rgb) of two pictures, per pixel and between
// the mean colours of an 8 x 4 grid of regions, as the golden frames are
// compared.
struct Difference {
  int pixel;
  double region;
};

Difference compareRGB(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b, int w, int h)
{
  Difference d = {0, 0.0};
  std::vector<double> sums((size_t)8 * 4 * 3 * 2, 0.0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < 3; c++) {
        size_t i = ((size_t)y * w + x) * 4 + c;
        int diff = a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
        if (diff > d.pixel) d.pixel = diff;
        size_t r = ((size_t)(y * 4 / h) * 8 + (size_t)(x * 8 / w)) * 3 + c;
        sums[2 * r] += a[i];
        sums[2 * r + 1] += b[i];
      }
  double perRegion = (double)w * h / 32.0;
  for (size_t r = 0; r < sums.size() / 2; r++) {
    double diff = (sums[2 * r] - sums[2 * r + 1]) / perRegion;
    if (diff < 0) diff = -diff;
    if (diff > d.region) d.region = diff;
  }
  return d;
}

class Fused : public testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(openOnce()); }
  void SetUp() override { druxTargetTop = 0; }
};

void upload(GLuint texture, int w, int h, GLenum format, GLenum type, const void *data)
{
  glActiveTextureARB(GL_TEXTURE0_ARB);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, format, type, data);
}

// A repeatable value in 0..1 for each n.
float hash01(unsigned n)
{
  n ^= n >> 16;
  n *= 0x7feb352du;
  n ^= n >> 15;
  n *= 0x846ca68bu;
  n ^= n >> 16;
  return (float)(n / 4294967296.0);
}

// Colour in blocks of 8 x 8 pixels, each its own random colour, a quarter
// of them black.
std::vector<unsigned char> blockColours(int w, int h)
{
  std::vector<unsigned char> rgba((size_t)w * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      unsigned block = (unsigned)(y / 8 * 1000 + x / 8) * 4;
      float lit = hash01(block) < 0.25f ? 0.0f : 1.0f;
      for (int c = 0; c < 3; c++) rgba[((size_t)y * w + x) * 4 + c] = (unsigned char)(lit * 255.0f * hash01(block + 1 + c));
      rgba[((size_t)y * w + x) * 4 + 3] = 255;
    }
  return rgba;
}

// The grain quad and the gradient quads as the composite drew them before
// the combine pass took them in.
void drawOverlayQuads(const CompositeOverlays &o)
{
  druxPushAll();
  druxState2D(DRUX_MUL | DRUX_NODEPTH);
  druxBindTexture(o.grain, 0);
  druxTexScale(0, o.grainScale[0], o.grainScale[1], 1);
  druxTexTranslate(0, o.grainShift[0], o.grainShift[1], 0);
  glColor4f(1, 1, 1, 1);
  druxTexturedSquare();
  druxPopAll();
  // The upper half mirrored, the lower half upside down, then two over the
  // whole picture.
  const druxQuadPlace upper = {{-1, 0.5f, 0}, {0, 0.5f, 0}, 0, {0, 0, 1}};
  const druxQuadPlace lower = {{1, -0.5f, 0}, {0, -0.5f, 0}, 0, {0, 0, 1}};
  const druxQuadPlace low = {{1, 1.5f, 0}, {0, 0, 0}, 0, {0, 0, 1}};
  const druxQuadPlace high = {{-1, -1.5f, 0}, {0, 0, 0}, 0, {0, 0, 1}};
  if (o.gradHalves) {
    glColor3fv(o.gradMidUp);
    druxDrawTexturedQuad(o.grad, &upper, DRUX_ADD);
    glColor3fv(o.gradMidDown);
    druxDrawTexturedQuad(o.grad, &lower, DRUX_ADD);
  }
  glColor3fv(o.gradLow);
  druxDrawTexturedQuad(o.grad, &low, DRUX_ADD);
  glColor3fv(o.gradHigh);
  druxDrawTexturedQuad(o.grad, &high, DRUX_ADD);
}

// The combine pass with its overlays matches the bare combine followed by
// the grain quad multiplied and the gradient quads added: two gradients, and
// four with bright colours whose sums clip. Scene colour, depth and mask
// are blocks of random values, so the smoothing of the mask takes part.
TEST_F(Fused, CombineWithOverlaysMatchesItsQuads)
{
  const int w = 128, h = 256;
  druxTarget *scene = druxTargetCreateFormatMRT(w, h, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LUMINANCE32F_ARB,
                                                GL_LUMINANCE, GL_FLOAT);
  druxTarget *occlusion = druxTargetCreateFormat(w, h, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
  druxTarget *quads = druxTargetCreate(w, h, 0), *fused = druxTargetCreate(w, h, 0);
  std::vector<unsigned char> colour = blockColours(w, h), mask((size_t)w * h);
  std::vector<float> depth((size_t)w * h);
  for (size_t i = 0; i < depth.size(); i++) {
    unsigned run = (unsigned)(i / 6) * 2;  // runs of six pixels
    depth[i] = 20.0f + 300.0f * hash01(run + 1000003u);
    mask[i] = (unsigned char)(40 + 215 * hash01(run + 2000003u));
  }
  upload(scene->colour0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());
  upload(scene->colour1, w, h, GL_LUMINANCE, GL_FLOAT, depth.data());
  upload(occlusion->colour0, w, h, GL_ALPHA, GL_UNSIGNED_BYTE, mask.data());

  Texture *grain = druxGreyNoiseTexture(512, 256, 170, 255, 0);
  // Without mipmaps, so the quads are filtered as the pass filters them at
  // every size (the pass drops the gradient's mipmaps).
  Texture *grad = druxLoadTexture("data/grad.jpg", nullptr, TEX_NOMIPMAP);
  Texture *white = druxSolidTexture(1, 1, 255, 255, 255, 255, TEX_NOMIPMAP);
  ASSERT_TRUE(grain && grad && white);

  struct Case {
    const char *name;
    int halves;
    float low[3], high[3], up[3], down[3];
  } cases[] = {
    {"two gradients", 0, {0.3f, 0.1f, 0.05f}, {0.05f, 0.2f, 0.4f}, {}, {}},
    {"four, clipping", 1, {0.9f, 0.6f, 0.3f}, {0.4f, 0.8f, 1.0f}, {0.8f, 0.3f, 0.5f}, {0.5f, 0.7f, 0.2f}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    CompositeOverlays o = {};
    o.grain = grain;
    o.grainScale[0] = w / 512.0f;
    o.grainScale[1] = h / 256.0f;
    o.grainShift[0] = 0.3137f;
    o.grainShift[1] = 0.7071f;
    o.grad = grad;
    o.gradHalves = c.halves;
    for (int k = 0; k < 3; k++) {
      o.gradLow[k] = c.low[k];
      o.gradHigh[k] = c.high[k];
      o.gradMidUp[k] = c.up[k];
      o.gradMidDown[k] = c.down[k];
    }
    // The bare combine: a white grain and no gradients.
    CompositeOverlays bare = {};
    bare.grain = white;
    bare.grainScale[0] = bare.grainScale[1] = 1.0f;
    bare.grad = grad;

    druxTargetPush(quads);
    postSsaoCombine(scene, occlusion, &bare);
    drawOverlayQuads(o);
    druxTargetPop();
    druxTargetPush(fused);
    postSsaoCombine(scene, occlusion, &o);
    druxTargetPop();

    std::vector<unsigned char> a = readAll(quads), b = readAll(fused);
    Difference d = compareRGB(a, b, w, h);
    EXPECT_LE(d.pixel, 3);
    EXPECT_LE(d.region, 0.5);
    // Not a blank picture either way: the layers are there.
    int lit = 0;
    for (size_t i = 0; i < b.size(); i += 4) lit += b[i] > 40;
    EXPECT_GT(lit, w * h / 4);
  }
  EXPECT_EQ(druxTargetTop, 0);
}

// The glow's last pass matches the steps it replaces: each level blurred
// into a full-size target (the column path), tinted by a multiplied colour
// quad and added to the sharper layer with a brightness. Tints above 1 are
// clamped as the colour quads clamp them. The levels are now blurred at
// their own rows and stretched bilinearly rather than blurred at every row
// of the full-size target: on sharp 8-pixel blocks that moves a pixel a few
// levels, the less the larger the radius (the demo's radii at 1280, 640 and
// 320 pixels wide come first); the regions stay within a level.
TEST_F(Fused, GlowPassMatchesTheStepsItReplaces)
{
  druxTarget *composite = druxTargetCreate(W, H, 0);
  druxTarget *half1 = druxTargetCreate(W / 2, H / 2, 0), *half2 = druxTargetCreate(W / 2, H / 2, 0);
  druxTarget *quarter1 = druxTargetCreate(W / 4, H / 4, 0), *quarter2 = druxTargetCreate(W / 4, H / 4, 0);
  druxTarget *glow = druxTargetCreate(W, H, 0);
  druxTarget *steps = druxTargetCreate(W, H, 0), *fused = druxTargetCreate(W, H, 0);
  std::vector<unsigned char> colour = blockColours(W, H);
  upload(composite->colour0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, colour.data());

  struct Case {
    float tint1[3], sharp, tint2[3], weight;
    int radius1, radius2, pixelTolerance;
  } cases[] = {
    {{0.9f, 0.675f, 0.5f}, 0.8f, {0.3f, 0.4f, 0.55f}, 0.9f, 10, 20, 6},
    {{0.9f, 0.675f, 0.5f}, 0.8f, {0.3f, 0.4f, 0.55f}, 0.9f, 5, 10, 12},
    {{0.9f, 0.675f, 0.5f}, 0.8f, {0.3f, 0.4f, 0.55f}, 0.9f, 2, 5, 12},
    {{1.6f, 1.2f, 0.9f}, 1.0f, {1.3f, 0.9f, 1.4f}, 1.0f, 4, 10, 14},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "radii " << c.radius1 << ", " << c.radius2);
    druxTargetPush(half1);
    postDown(composite, 0.0f, 1.0f);
    druxTargetPop();
    druxTargetPush(glow);
    postBlur(half1, half2, 1.0f, c.radius1, 0.0f);
    druxColorQuad(c.tint1[0], c.tint1[1], c.tint1[2], 1.0f, DRUX_MUL | DRUX_NODEPTH);
    druxTargetDraw(composite, c.sharp, DRUX_ADD);
    druxTargetPop();
    druxTargetPush(quarter1);
    postDown(half1, 0.0f, 1.0f);
    druxTargetPop();
    druxTargetPush(steps);
    postBlur(quarter1, quarter2, 1.0f, c.radius2, 0.0f);
    druxColorQuad(c.tint2[0], c.tint2[1], c.tint2[2], 1.0f, DRUX_MUL | DRUX_NODEPTH);
    druxTargetDraw(glow, c.weight, DRUX_ADD);
    druxTargetPop();

    // As the timeline does it now: each level blurred in place.
    druxTargetPush(half1);
    postDown(composite, 0.0f, 1.0f);
    druxTargetPop();
    druxTargetPush(quarter1);
    postDown(half1, 0.0f, 1.0f);
    druxTargetPop();
    druxTargetPush(half1);
    postBlur(half1, half2, 1.0f, c.radius1, 0.0f);
    druxTargetPop();
    druxTargetPush(quarter1);
    postBlur(quarter1, quarter2, 1.0f, c.radius2, 0.0f);
    druxTargetPop();
    druxTargetPush(fused);
    postGlow(composite, half1, quarter1, c.tint1, c.sharp, c.tint2, c.weight);
    druxTargetPop();

    std::vector<unsigned char> a = readAll(steps), b = readAll(fused);
    Difference d = compareRGB(a, b, W, H);
    EXPECT_LE(d.pixel, c.pixelTolerance);
    EXPECT_LE(d.region, 1.0);
  }
  EXPECT_EQ(druxTargetTop, 0);
}

}  // namespace
