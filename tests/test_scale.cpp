// The render scale: the arithmetic of the parts of targets, their sampling
// and the letter-box, then the engine's hooks on a real context (viewport,
// scissor, clears, the texture matrix of a drawn target, a pass reading a
// part and the last pass stretching it over the screen), and scale 1 after
// scaled frames drawing exactly what it drew before them.
#include <math.h>
#include <gtest/gtest.h>
#include <vector>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_scale.h"
#include "drux_shader.h"    // druxBuildProgram, druxBindSampler
#include "drux_state.h"
#include "drux_target.h"
#include "drux_texture.h"   // druxBindTargetTexture
#include "drux_window.h"
#include "gl_context.h"

// Beside druxRect, where the test macros look for them.
static bool operator==(const druxRect &a, const druxRect &b)
{
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

static std::ostream &operator<<(std::ostream &os, const druxRect &r)
{
  return os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

namespace {

// ---- arithmetic ---------------------------------------------------------------

TEST(ScaleSteps, FromFullSizeDownToAQuarterInEighths)
{
  EXPECT_EQ(druxScaleSteps[0], 1.0f);
  EXPECT_EQ(druxScaleSteps[DRUX_SCALE_STEPS - 1], DRUX_SCALE_MIN);
  EXPECT_EQ(DRUX_SCALE_MIN, 0.25f);
  for (int i = 0; i < DRUX_SCALE_STEPS; i++) EXPECT_EQ(druxScaleSteps[i], (8 - i) / 8.0f) << i;
}

TEST(ScaleSteps, SetClampsIntoTheRange)
{
  const struct {
    float in, out;
  } cases[] = {{1.0f, 1.0f}, {0.5f, 0.5f}, {0.3f, 0.3f}, {2.0f, 1.0f}, {0.1f, 0.25f}, {-1.0f, 0.25f}, {NAN, 1.0f}};
  for (const auto &c : cases) {
    druxScaleSet(c.in);
    EXPECT_EQ(druxScaleGet(), c.out) << c.in;
  }
  druxScaleSet(1.0f);
}

// The demo's targets at 1280 x 720: full, half and quarter size, at every step.
TEST(ScaleRect, EveryStepOfTheDemosTargets)
{
  const int full[DRUX_SCALE_STEPS][2] = {{1280, 720}, {1120, 630}, {960, 540}, {800, 450},
                                         {640, 360},  {480, 270},  {320, 180}};
  const int half[DRUX_SCALE_STEPS][2] = {{640, 360}, {560, 315}, {480, 270}, {400, 225},
                                         {320, 180}, {240, 135}, {160, 90}};
  // Halves of a pixel round up.
  const int quarter[DRUX_SCALE_STEPS][2] = {{320, 180}, {280, 158}, {240, 135}, {200, 113},
                                            {160, 90},  {120, 68},  {80, 45}};
  for (int i = 0; i < DRUX_SCALE_STEPS; i++) {
    float s = druxScaleSteps[i];
    SCOPED_TRACE(s);
    EXPECT_EQ(druxScaleRect(1280, 720, s), (druxRect{0, 0, full[i][0], full[i][1]}));
    EXPECT_EQ(druxScaleRect(640, 360, s), (druxRect{0, 0, half[i][0], half[i][1]}));
    EXPECT_EQ(druxScaleRect(320, 180, s), (druxRect{0, 0, quarter[i][0], quarter[i][1]}));
  }
}

// Any size and scale: whole pixels, at least one, never more than the
// target, within half a pixel of the exact fraction, so targets of
// different sizes hold the picture in the same fraction of themselves.
TEST(ScaleRect, SameFractionOfEverySizeToHalfAPixel)
{
  const int sizes[][2] = {{1, 1}, {3, 2}, {17, 9}, {160, 90}, {641, 361}, {1366, 768}, {1920, 1080}, {8192, 8192}};
  const float scales[] = {1.0f, 0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.3f, 0.999f};
  for (const auto &size : sizes)
    for (float s : scales) {
      SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1] << " at " << s);
      druxRect r = druxScaleRect(size[0], size[1], s);
      EXPECT_EQ(r.x, 0);
      EXPECT_EQ(r.y, 0);
      EXPECT_GE(r.width, 1);
      EXPECT_GE(r.height, 1);
      EXPECT_LE(r.width, size[0]);
      EXPECT_LE(r.height, size[1]);
      if (r.width > 1) {
        EXPECT_LE(fabs(r.width - size[0] * (double)s), 0.5);
      }
      if (r.height > 1) {
        EXPECT_LE(fabs(r.height - size[1] * (double)s), 0.5);
      }
      if (s == 1.0f) {
        EXPECT_EQ(r, (druxRect{0, 0, size[0], size[1]}));
      }
    }
}

TEST(ScaleRect, TextureCoordinatesOfAPart)
{
  druxTarget t = {};
  t.width = 64;
  t.height = 48;
  const struct {
    float scale;
    float s, t, edgeS, edgeT;
  } cases[] = {
    {1.0f, 1.0f, 1.0f, 1.0f, 1.0f},   // the whole texture: clamp-to-edge does the rest
    {0.5f, 0.5f, 0.5f, 31.5f / 64.0f, 23.5f / 48.0f},
    {0.25f, 0.25f, 0.25f, 15.5f / 64.0f, 11.5f / 48.0f},
    {0.375f, 24.0f / 64.0f, 18.0f / 48.0f, 23.5f / 64.0f, 17.5f / 48.0f},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.scale);
    druxScaleSet(c.scale);
    druxTexArea a = druxTargetTexArea(&t);
    druxRect r = druxTargetArea(&t);
    EXPECT_EQ(a.scaleS, c.s);
    EXPECT_EQ(a.scaleT, c.t);
    EXPECT_FLOAT_EQ(a.edgeS, c.edgeS);
    EXPECT_FLOAT_EQ(a.edgeT, c.edgeT);
    // Exactly the part's size over the texture's.
    EXPECT_EQ(a.scaleS, (float)r.width / 64.0f);
    EXPECT_EQ(a.scaleT, (float)r.height / 48.0f);
  }
  druxScaleSet(1.0f);
  EXPECT_EQ(druxTargetTexArea(nullptr).scaleS, 1.0f);
}

TEST(ScaleRect, TheLetterBoxAtEachAspect)
{
  const struct {
    int width, height;
    float factor;
    druxRect expected;
  } cases[] = {
    {1024, 768, 0.75f, {0, 96, 1024, 576}},          // 4:3
    {1680, 1050, 0.90000004f, {0, 52, 1680, 945}},   // 16:10
    {1280, 720, 1.0f, {0, 0, 1280, 720}},            // 16:9
    {800, 600, 0.75f, {0, 75, 800, 450}},
    {1920, 1080, 0.90000004f, {0, 53, 1920, 972}},   // the float factor rounds the bar down
  };
  for (const auto &c : cases) EXPECT_EQ(druxScreenViewport(c.width, c.height, c.factor), c.expected) << c.width;
}

// ---- on a real context ------------------------------------------------------------

constexpr int W = 64, H = 48;

class ScaleGL : public testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(testOpenGL(W, H)); }
  void SetUp() override
  {
    druxLoadingDone = 1;
    druxScaleSet(1.0f);
    druxScreenWidth = W;
    druxScreenHeight = H;
    druxAspectFactor = 0.75f;   // 4:3: the screen's viewport is (0, 6, 64, 36)
    druxTargetTop = 0;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    druxReset(nullptr);
  }
  void TearDown() override { druxScaleSet(1.0f); }
};

druxRect viewport(void)
{
  GLint v[4];
  glGetIntegerv(GL_VIEWPORT, v);
  return {v[0], v[1], v[2], v[3]};
}

druxRect scissor(void)
{
  GLint v[4];
  glGetIntegerv(GL_SCISSOR_BOX, v);
  return {v[0], v[1], v[2], v[3]};
}

TEST_F(ScaleGL, ViewportAndScissorFollowTheScale)
{
  druxTarget *a = druxTargetCreate(32, 16, TEX_NOMIPMAP);
  druxTarget *b = druxTargetCreate(8, 4, TEX_NOMIPMAP);
  const druxRect screen = {0, 6, 64, 36};
  const struct {
    float scale;
    druxRect a, b;
  } cases[] = {
    {1.0f, {0, 0, 32, 16}, {0, 0, 8, 4}},
    {0.5f, {0, 0, 16, 8}, {0, 0, 4, 2}},
    {0.375f, {0, 0, 12, 6}, {0, 0, 3, 2}},
    {0.25f, {0, 0, 8, 4}, {0, 0, 2, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.scale);
    druxScaleSet(c.scale);
    bool scaled = c.scale < 1.0f;
    // At 1 the scissor is the caller's business, as it always was.
    const druxRect own = {1, 2, 3, 4};
    glEnable(GL_SCISSOR_TEST);
    glScissor(own.x, own.y, own.width, own.height);
    druxViewport();
    EXPECT_EQ(viewport(), screen);
    druxTargetPush(a);
    EXPECT_EQ(viewport(), c.a);
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_EQ(scissor(), scaled ? c.a : own);
    druxTargetPush(b);
    EXPECT_EQ(viewport(), c.b);
    EXPECT_EQ(scissor(), scaled ? c.b : own);
    druxTargetPop();
    EXPECT_EQ(viewport(), c.a);
    EXPECT_EQ(scissor(), scaled ? c.a : own);
    druxTargetPop();
    EXPECT_EQ(viewport(), screen) << "the letter-box does not change with the scale";
    EXPECT_EQ((bool)glIsEnabled(GL_SCISSOR_TEST), !scaled);
    glDisable(GL_SCISSOR_TEST);
  }
}

std::vector<unsigned char> texels(const druxTarget *t)
{
  std::vector<unsigned char> p((size_t)t->width * t->height * 4);
  glBindTexture(GL_TEXTURE_2D, t->colour0);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return p;
}

void fill(druxTarget *t, float r, float g, float b)
{
  druxTargetPush(t);
  glClearColor(r, g, b, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  druxTargetPop();
}

TEST_F(ScaleGL, ClearsAndQuadsKeepToThePart)
{
  druxTarget *t = druxTargetCreate(16, 16, TEX_NOMIPMAP);
  fill(t, 1, 0, 0);
  druxScaleSet(0.5f);
  druxTargetPush(t);
  druxReset(&druxBlack);
  druxColorQuad(0, 0, 1, 1, DRUX_NODEPTH);
  druxTargetPop();
  std::vector<unsigned char> p = texels(t);
  for (int y = 0; y < 16; y++)
    for (int x = 0; x < 16; x++) {
      const unsigned char *q = &p[(size_t)(y * 16 + x) * 4];
      bool inside = x < 8 && y < 8;
      ASSERT_EQ(q[0], inside ? 0 : 255) << x << ", " << y;
      ASSERT_EQ(q[2], inside ? 255 : 0) << x << ", " << y;
    }
}

const char *passVertex =
    "varying vec2 uv;\n"
    "void main() { uv = gl_MultiTexCoord0.xy; gl_Position = ftransform(); }\n";
// The picture coordinate as colour.
const char *rampFragment =
    "varying vec2 uv;\n"
    "void main() { gl_FragColor = vec4(uv, 0.0, 1.0); }\n";
// A pass reading the part of its source in use, as the post passes will.
const char *readFragment =
    "uniform sampler2D source;\n"
    "uniform vec4 area;\n"
    "varying vec2 uv;\n"
    "void main() { gl_FragColor = texture2D(source, min(uv * area.xy, area.zw)); }\n";

class ScalePasses : public ScaleGL {
public:
  GLhandleARB ramp = 0, reader = 0;
  void SetUp() override
  {
    ScaleGL::SetUp();
    ramp = druxBuildProgram("ramp", passVertex, rampFragment, "");
    reader = druxBuildProgram("reader", passVertex, readFragment, "");
    ASSERT_NE(ramp, 0u);
    ASSERT_NE(reader, 0u);
  }
  void drawRamp(druxTarget *t)
  {
    druxTargetPush(t);
    druxReset(&druxBlack);
    druxState2D(DRUX_NODEPTH);
    glUseProgramObjectARB(ramp);
    druxQuad();
    glUseProgramObjectARB(0);
    druxTargetPop();
  }
  // source read into the current target through `area` (the source's
  // own, or one given), bilinear and clamped as the post passes read.
  void read(const druxTarget *source, const druxTexArea *area)
  {
    druxState2D(DRUX_NODEPTH);
    glUseProgramObjectARB(reader);
    druxBindSampler(reader, "source", source->colour0, 0, GL_TEXTURE_2D, TEX_CLAMP | TEX_NOMIPMAP);
    if (area)
      glUniform4fARB(glGetUniformLocationARB(reader, "area"), area->scaleS, area->scaleT, area->edgeS, area->edgeT);
    else
      druxUniformTargetArea(reader, "area", source);
    druxQuad();
    glUseProgramObjectARB(0);
  }
  std::vector<unsigned char> screen(void)
  {
    std::vector<unsigned char> p(W * H * 4);
    testReadPixels(0, 0, W, H, p.data());
    return p;
  }
};

// The last pass stretches the part over the letter-box: each screen pixel
// shows the picture coordinate it stands for, to the part's resolution.
TEST_F(ScalePasses, TheLastPassStretchesThePartOverTheScreen)
{
  druxTarget *source = druxTargetCreate(W, H, TEX_NOMIPMAP);
  for (float s : {1.0f, 0.75f, 0.5f, 0.25f}) {
    SCOPED_TRACE(s);
    druxScaleSet(s);
    drawRamp(source);
    druxRect part = druxTargetArea(source);
    druxReset(nullptr);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    read(source, nullptr);
    std::vector<unsigned char> p = screen();
    // Half a texel of the part, plus rounding.
    double tolS = 255.0 * 0.5 / part.width + 2.0, tolT = 255.0 * 0.5 / part.height + 2.0;
    const druxRect v = {0, 6, 64, 36};
    for (int y = v.y; y < v.y + v.height; y++)
      for (int x = 0; x < W; x++) {
        const unsigned char *q = &p[(size_t)(y * W + x) * 4];
        ASSERT_NEAR(q[0], 255.0 * (x + 0.5) / v.width, tolS) << x << ", " << y;
        ASSERT_NEAR(q[1], 255.0 * (y - v.y + 0.5) / v.height, tolT) << x << ", " << y;
      }
    // The bars stay as cleared.
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[(size_t)((H - 1) * W) * 4 + 2], 255);
  }
}

// What lies outside the part (here red, as an earlier full-size frame
// could leave it) never reaches the picture, even magnified: the edge
// clamp keeps the bilinear taps inside. Without the clamp it does.
TEST_F(ScalePasses, NothingOutsideThePartIsRead)
{
  druxTarget *source = druxTargetCreate(W / 2, H / 2, TEX_NOMIPMAP);
  fill(source, 1, 0, 0);
  druxScaleSet(0.5f);
  druxTargetPush(source);
  druxColorQuad(0, 1, 0, 1, DRUX_NODEPTH);
  druxTargetPop();
  for (int clamped = 1; clamped >= 0; clamped--) {
    SCOPED_TRACE(clamped ? "with the edge clamp" : "without it");
    druxReset(nullptr);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    druxTexArea a = druxTargetTexArea(source);
    if (!clamped) a.edgeS = a.edgeT = 1.0f;
    read(source, &a);
    std::vector<unsigned char> p = screen();
    int red = 0;
    for (size_t i = 0; i < p.size(); i += 4) red = red > p[i] ? red : p[i];
    if (clamped)
      EXPECT_EQ(red, 0);
    else
      EXPECT_GT(red, 32) << "the fixture no longer magnifies across the part's edge";
  }
}

// druxTargetDraw magnifies a quarter-size target over a full-size one: the
// part's edge is read as the passes read it, never the red beyond it.
TEST_F(ScalePasses, ADrawnTargetReadsNothingOutsideThePart)
{
  druxTarget *source = druxTargetCreate(W / 4, H / 4, TEX_NOMIPMAP);
  druxTarget *dest = druxTargetCreate(W, H, TEX_NOMIPMAP);
  fill(source, 1, 0, 0);
  druxScaleSet(0.5f);
  druxTargetPush(source);
  druxColorQuad(0, 1, 0, 1, DRUX_NODEPTH);
  druxTargetPop();
  druxTargetPush(dest);
  druxReset(&druxBlack);
  druxTargetDraw(source, 1.0f, 0);
  druxTargetPop();
  std::vector<unsigned char> p = texels(dest);
  druxRect part = druxTargetArea(dest);
  for (int y = 0; y < part.height; y++)
    for (int x = 0; x < part.width; x++) {
      const unsigned char *q = &p[(size_t)(y * W + x) * 4];
      ASSERT_EQ(q[0], 0) << x << ", " << y;
      ASSERT_EQ(q[1], 255) << x << ", " << y;
    }
}

TEST_F(ScalePasses, ADrawnTargetCarriesTheScaleInItsTextureMatrix)
{
  druxTarget *t = druxTargetCreate(W, H, TEX_NOMIPMAP);
  for (float s : {1.0f, 0.5f, 0.375f}) {
    SCOPED_TRACE(s);
    druxScaleSet(s);
    druxBindTargetTexture(t, GL_TEXTURE2_ARB, TEX_CLAMP | TEX_NOMIPMAP);
    GLfloat m[16];
    glActiveTextureARB(GL_TEXTURE2_ARB);
    glGetFloatv(GL_TEXTURE_MATRIX, m);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    druxTexArea a = druxTargetTexArea(t);
    const GLfloat want[16] = {a.scaleS, 0, 0, 0, 0, a.scaleT, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; i++) EXPECT_EQ(m[i], want[i]) << i;
  }
  druxDisableTextureUnits();

  // Drawn into a target of its size, the part lands on the part.
  druxTarget *dest = druxTargetCreate(W, H, TEX_NOMIPMAP);
  druxScaleSet(0.5f);
  drawRamp(t);
  druxTargetPush(dest);
  druxReset(&druxBlack);
  druxTargetDraw(t, 1.0f, 0);
  druxTargetPop();
  std::vector<unsigned char> from = texels(t), to = texels(dest);
  for (int y = 0; y < H / 2; y++)
    for (int x = 0; x < W / 2; x++)
      for (int k = 0; k < 3; k++) {
        size_t i = (size_t)(y * W + x) * 4 + k;
        ASSERT_NEAR(to[i], from[i], 1) << x << ", " << y << " channel " << k;
      }
}

// A frame's worth of targets and passes, read back from the screen.
std::vector<unsigned char> miniFrame(ScalePasses *f, druxTarget *a, druxTarget *b)
{
  f->drawRamp(a);
  druxTargetPush(b);
  druxReset(&druxBlack);
  druxColorQuad(0.1f, 0.2f, 0.3f, 1.0f, DRUX_NODEPTH);
  druxTargetDraw(a, 0.5f, DRUX_ADD);
  druxTargetPop();
  druxReset(&druxBlack);
  f->read(b, nullptr);
  return f->screen();
}

TEST_F(ScalePasses, ScaleOneAfterScaledFramesDrawsExactlyAsBefore)
{
  druxTarget *a = druxTargetCreate(W, H, TEX_NOMIPMAP);
  druxTarget *b = druxTargetCreate(W, H, TEX_NOMIPMAP);
  std::vector<unsigned char> before = miniFrame(this, a, b);
  druxScaleSet(0.625f);
  std::vector<unsigned char> scaled = miniFrame(this, a, b);
  EXPECT_NE(scaled, before) << "the fixture does not show the scale";
  druxScaleSet(1.0f);
  std::vector<unsigned char> after = miniFrame(this, a, b);
  EXPECT_TRUE(after == before) << "state of the scaled frames leaks into scale 1";
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

}  // namespace
