// Render targets and the target stack on a real context: the viewport rule
// through push/pop, two draw buffers, drawing a target, the completeness
// texts and the stack's limits (fatal, and bounded under the override).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include "override.h"
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_shader.h"
#include "drux_state.h"
#include "drux_target.h"
#include "drux_window.h"
#include "gl_context.h"

namespace {

// Drives the render target stack on a real GL context and judges it by what GL reports afterwards:
// bindings, viewports, draw buffers, texture contents and screen pixels. The fixture puts the
// shared globals and the stack top back before a test, so a test that stopped between push and pop
// does not spoil the next one. A push makes a target current, and a pop goes back to the entry
// below, down to the screen in slot 0. Fatal misuse is run in child processes that open their own
// context, while the override lets the same errors return so that the stack can be inspected after
// them.
constexpr int W = 64, H = 48;

class Targets : public testing::Test {
protected:
  // One context serves the whole suite. GL state therefore carries over from test to test unless
  // SetUp or the test itself puts it back.
  static void SetUpTestSuite() { ASSERT_TRUE(testOpenGL(W, H)); }
  void SetUp() override
  {
    druxLoadingDone = 1;
    clearOverride();
    // The viewport test overwrites these three globals and leaves them changed. Later tests expect
    // the screen viewport to be the full W by H again.
    druxScreenWidth = W;
    druxScreenHeight = H;
    druxAspectFactor = 1.0f;
    // The top index and the GL binding are separate state and must be reset together, or the stack
    // would claim the screen while GL still draws into a target.
    druxTargetTop = 0;
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    druxReset(nullptr);
  }
  // Some tests switch the override on and never off themselves. Clearing it here keeps it from
  // reaching tests outside this fixture.
  void TearDown() override { clearOverride(); }
};

// Groups the four values so that one EXPECT_EQ compares the whole rectangle.
struct Viewport {
  int x, y, w, h;
  bool operator==(const Viewport &o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// Lets a failed EXPECT_EQ print the rectangle as numbers. It has to sit in the namespace of
// Viewport for the test library to find it.
std::ostream &operator<<(std::ostream &os, const Viewport &v)
{
  return os << "(" << v.x << ", " << v.y << ", " << v.w << ", " << v.h << ")";
}

Viewport viewport(void)
{
  GLint v[4];
  glGetIntegerv(GL_VIEWPORT, v);
  return {v[0], v[1], v[2], v[3]};
}

GLint boundFramebuffer(void)
{
  // Starts at -1, so a query that writes nothing cannot pass for 0, the screen.
  GLint fb = -1;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &fb);
  return fb;
}

TEST_F(Targets, PushPushPopPopFollowsTheViewportRule)
{
  // The factor scales the height and the rest is split into equal bars above and below. For 1024 x
  // 768, 768 * 0.75 = 576 and (768 - 576) / 2 = 96. For 1680 x 1050 the height is 945 and half of
  // the remaining 105 is cut from 52.5 to 52.
  struct Screen {
    int width, height;
    float factor;
    Viewport expected;
  } screens[] = {
    {1024, 768, 0.75f, {0, 96, 1024, 576}},          // 4:3
    {1680, 1050, 0.90000004f, {0, 52, 1680, 945}},   // 16:10
    {800, 600, 0.75f, {0, 75, 800, 450}},
    {1280, 720, 1.0f, {0, 0, 1280, 720}},            // 16:9
  };
  // The two targets differ in size from each other and from the screens, so a pop that restored
  // the wrong entry would show in the viewport.
  druxTarget *a = druxTargetCreate(32, 16, 0);
  druxTarget *b = druxTargetCreate(8, 4, TEX_NOMIPMAP);
  for (const Screen &s : screens) {
    SCOPED_TRACE(testing::Message() << s.width << " x " << s.height);
    druxScreenWidth = s.width;
    druxScreenHeight = s.height;
    druxAspectFactor = s.factor;
    // Changing the globals does not touch GL, so the screen viewport has to be applied once before
    // the pushes.
    druxViewport();
    EXPECT_EQ(viewport(), s.expected);
    druxTargetPush(a);
    EXPECT_EQ(viewport(), (Viewport{0, 0, 32, 16}));
    EXPECT_EQ(boundFramebuffer(), (GLint)a->framebuffer);
    druxTargetPush(b);
    EXPECT_EQ(viewport(), (Viewport{0, 0, 8, 4}));
    EXPECT_EQ(boundFramebuffer(), (GLint)b->framebuffer);
    druxTargetPop();
    EXPECT_EQ(viewport(), (Viewport{0, 0, 32, 16}));
    EXPECT_EQ(boundFramebuffer(), (GLint)a->framebuffer);
    // The last pop must bring back the letterboxed rectangle, not the full window.
    druxTargetPop();
    EXPECT_EQ(viewport(), s.expected);
    EXPECT_EQ(boundFramebuffer(), 0);
    EXPECT_EQ(druxTargetTop, 0);
  }
}

TEST_F(Targets, CreationRecordsAndLoadingStep)
{
  // Loading is reopened for this one creation only, to see it count as a single step.
  druxLoadingDone = 0;
  // Compared as a difference, because the counter is global and may already have a value.
  int before = druxLoadingCount;
  druxTarget *t = druxTargetCreate(64, 64, 0);
  EXPECT_EQ(druxLoadingCount, before + 1);
  druxLoadingDone = 1;
  // An assertion rather than an expectation: the lines below read through the pointer.
  ASSERT_NE(t, nullptr);
  EXPECT_NE(t->framebuffer, 0u);
  EXPECT_NE(t->depthbuffer, 0u);
  EXPECT_NE(t->colour0, 0u);
  // A plain target has one colour texture and a depth buffer, so the second colour and the depth
  // texture stay 0.
  EXPECT_EQ(t->colour1, 0u);
  EXPECT_EQ(t->depthtexture, 0u);
  EXPECT_EQ(t->width, 64);
  EXPECT_EQ(t->height, 64);
  EXPECT_EQ(boundFramebuffer(), 0);   // creation leaves the screen bound
  // Nearest filters at creation; mipmaps exist unless TEX_NOMIPMAP.
  GLint filter = 0, w1 = 0;
  glBindTexture(GL_TEXTURE_2D, t->colour0);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_NEAREST);
  // Level 1 of a 64 texel texture is 64 / 2 = 32 wide. A level that was never allocated would
  // report 0.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &w1);
  EXPECT_EQ(w1, 32);
  druxTarget *f = druxTargetCreateFormat(W, H, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
  GLint wrap = 0, format = 0;
  glBindTexture(GL_TEXTURE_2D, f->colour0);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_EQ(wrap, GL_REPEAT);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  EXPECT_EQ(format, GL_ALPHA8);
}

// Bypasses the matrix stacks: the quad's own coordinates go out as clip coordinates.
const char *mrtVertex = "void main() { gl_Position = gl_Vertex; }\n";
const char *mrtFragment =
    "void main() { gl_FragData[0] = vec4(1.0, 0.5, 0.0, 1.0); gl_FragData[1] = vec4(0.75); }\n";

TEST_F(Targets, MrtWritesBothAttachmentsSingleOnlyTheFirst)
{
  // The second attachment is a float texture, so its 0.75 can be compared without the rounding
  // that 8-bit channels bring.
  druxTarget *mrt = druxTargetCreateFormatMRT(16, 16, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LUMINANCE32F_ARB,
                                              GL_LUMINANCE, GL_FLOAT);
  druxTarget *single = druxTargetCreate(16, 16, TEX_NOMIPMAP);
  GLhandleARB program = druxBuildProgram("mrt", mrtVertex, mrtFragment, "");
  ASSERT_NE(program, 0u);

  druxTargetPush(mrt);
  GLint b0 = 0, b1 = 0;
  glGetIntegerv(GL_DRAW_BUFFER0_ARB, &b0);
  glGetIntegerv(GL_DRAW_BUFFER1_ARB, &b1);
  EXPECT_EQ(b0, GL_COLOR_ATTACHMENT0_EXT);
  EXPECT_EQ(b1, GL_COLOR_ATTACHMENT1_EXT);
  druxReset(&druxBlack);
  druxState2D(0);
  glUseProgramObjectARB(program);
  druxQuad();
  glUseProgramObjectARB(0);

  // Pushed on top of the two-buffer target, to show that its second draw buffer does not leak into
  // a target with one attachment.
  druxTargetPush(single);
  glGetIntegerv(GL_DRAW_BUFFER0_ARB, &b0);
  glGetIntegerv(GL_DRAW_BUFFER1_ARB, &b1);
  EXPECT_EQ(b0, GL_COLOR_ATTACHMENT0_EXT);
  EXPECT_EQ(b1, GL_NONE);
  druxTargetPop();
  // The draw buffers come back with the binding.
  glGetIntegerv(GL_DRAW_BUFFER1_ARB, &b1);
  EXPECT_EQ(b1, GL_COLOR_ATTACHMENT1_EXT);
  druxTargetPop();

  static unsigned char colour[16 * 16 * 4];
  static float channel[16 * 16];
  // Read back after both pops, when neither texture belongs to the bound framebuffer any more.
  glBindTexture(GL_TEXTURE_2D, mrt->colour0);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, colour);
  glBindTexture(GL_TEXTURE_2D, mrt->colour1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_FLOAT, channel);
  // First texel, one inside (row 7, column 9, index 121) and the last, so a quad that misses a
  // corner is noticed.
  for (int i : {0, 7 * 16 + 9, 255}) {
    EXPECT_EQ(colour[i * 4 + 0], 255) << i;
    // 0.5 * 255 is 127.5, which may be stored as 127 or 128.
    EXPECT_NEAR(colour[i * 4 + 1], 128, 1) << i;
    EXPECT_EQ(colour[i * 4 + 2], 0) << i;
    EXPECT_FLOAT_EQ(channel[i], 0.75f) << i;
  }
}

// Fills a target with one colour.
void fillTarget(druxTarget *t, float r, float g, float b, float a)
{
  druxTargetPush(t);
  glClearColor(r, g, b, a);
  glClear(GL_COLOR_BUFFER_BIT);
  druxTargetPop();
}

// The target holds (204, 102, 51, 255) in bytes and is drawn at 0.5. Half of that is (102, 51,
// 25.5), the base of the expected colours. In the additive case the grey 0.2 adds 51 to the
// colours and alpha is clamped at 255. In the alpha case the stored alpha is 0.5 * 0.5 + 1 * 0.5 =
// 0.75, or 191.
TEST_F(Targets, DrawBrightnessBlendingAndFiltersAfter)
{
  druxTarget *t = druxTargetCreate(8, 8, 0);
  fillTarget(t, 0.8f, 0.4f, 0.2f, 1.0f);
  unsigned char p[4];

  struct Case {
    unsigned flags;
    float background;   // grey the screen holds before
    int r, g, b, a;     // expected screen pixel
  } cases[] = {
    {0, 0.5f, 102, 51, 26, 128},                          // (a, a, a, a) times the texel, no blending
    {DRUX_ADD, 0.2f, 51 + 102, 51 + 51, 51 + 26, 255},    // added at half brightness
    {DRUX_ALPHA, 0.0f, 102, 51, 26, 191},                 // (1, 1, 1, a): the texel at half opacity
    {TEX_NEAREST | TEX_TRILINEAR, 0.5f, 102, 51, 26, 128},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
    druxReset(nullptr);
    glClearColor(c.background, c.background, c.background, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, t->colour0);
    // Linear filters are set first so that finding nearest ones after the draw proves that the
    // draw changed them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    // Unbound before the draw: the texture group saved by the push holds the
    // parameters of the textures bound at that moment.
    glBindTexture(GL_TEXTURE_2D, 0);
    druxTargetDraw(t, 0.5f, c.flags);
    // Left edge, centre and right edge: the 8 x 8 target has to be stretched over the full screen
    // width.
    for (int x : {0, W / 2, W - 1}) {
      testReadPixels(x, H / 2, 1, 1, p);
      EXPECT_NEAR(p[0], c.r, 2) << x;
      EXPECT_NEAR(p[1], c.g, 2) << x;
      EXPECT_NEAR(p[2], c.b, 2) << x;
      EXPECT_NEAR(p[3], c.a, 2) << x;
    }
    GLint mag = 0, min = 0;
    glBindTexture(GL_TEXTURE_2D, t->colour0);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &mag);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min);
    EXPECT_EQ(mag, GL_NEAREST);
    EXPECT_EQ(min, GL_NEAREST);
    // The caller's state comes back.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
  }
}

TEST_F(Targets, CompletenessTexts)
{
  // With the override on, a reported error returns, so the whole table can run in one process.
  setOverride();
  // Static because the replacement below must convert to a plain function pointer, which a lambda
  // with captures cannot do.
  static GLenum status;
  PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC real = glCheckFramebufferStatusEXT;
  glCheckFramebufferStatusEXT = [](GLenum) -> GLenum { return status; };
  const struct {
    GLenum status;
    const char *text;
  } cases[] = {
    {GL_FRAMEBUFFER_COMPLETE_EXT, ""},
    {0x8CD6, "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT\n"},
    {0x8CD7, "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT\n"},
    {0x8CD8, "UNKNWON\n"},
    {0x8CD9, "GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT\n"},
    {0x8CDA, "GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT\n"},
    {0x8CDB, "GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT\n"},
    {0x8CDC, "GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT\n"},
    {0x8CDD, "GL_FRAMEBUFFER_UNSUPPORTED_EXT\n"},
    {0, "UNKNWON\n"},
  };
  for (const auto &c : cases) {
    status = c.status;
    testing::internal::CaptureStderr();
    druxTargetCheckStatus();
    std::string out = testing::internal::GetCapturedStderr();
    // An empty text means that nothing may be printed. The other texts already end in a newline
    // and the error report adds one more, so the output ends in two.
    EXPECT_EQ(out, *c.text ? std::string("DRUX error: ") + c.text + "\n" : std::string()) << std::hex << c.status;
  }
  // The pointer is global to the process. Left replaced, later checks would get the last faked
  // status.
  glCheckFramebufferStatusEXT = real;
}

// Runs in a child process. Exit code 3 means no context and 2 means that the last push returned;
// both have to differ from DRUX_FATAL_EXIT_CODE to count as failures.
void pushTooMany(void)
{
  if (!testOpenGL(W, H)) exit(3);
  druxLoadingDone = 1;
  druxTarget *t = druxTargetCreate(4, 4, TEX_NOMIPMAP);
  // Slot 0 belongs to the screen, so 255 pushes fill slots 1 to 255. The same target may be stored
  // repeatedly.
  for (int i = 0; i < 255; i++) druxTargetPush(t);
  // This marker is part of the expected output and proves that the error came from push 256, not
  // from an earlier one.
  fprintf(stderr, "255 pushed\n");
  druxTargetPush(t);
  exit(2);
}

void popTooMany(void)
{
  if (!testOpenGL(W, H)) exit(3);
  druxLoadingDone = 1;
  druxTarget *t = druxTargetCreate(4, 4, TEX_NOMIPMAP);
  druxTargetPush(t);
  druxTargetPush(t);
  druxTargetPop();
  druxTargetPop();
  // Marks that two pushes and two pops passed, so the error belongs to the third pop.
  fprintf(stderr, "balanced\n");
  druxTargetPop();
  exit(2);
}

void pushNull(void)
{
  if (!testOpenGL(W, H)) exit(3);
  druxTargetPush(nullptr);
  exit(2);
}

TEST(TargetStack, OverflowUnderflowAndNullAreFatal)
{
  // The threadsafe style starts the test program anew for each death statement, so the child does
  // not inherit a GL context or driver threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Under the override a fatal error returns, and the helpers would then leave with code 2.
  clearOverride();
  EXPECT_EXIT(pushTooMany(), testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE),
              "255 pushed\nDRUX error: fbo stack overflow\n");
  EXPECT_EXIT(popTooMany(), testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE),
              "balanced\nDRUX error: fbo stack underflow\n");
  EXPECT_EXIT(pushNull(), testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE), "DRUX error: ouch fuck shit fbo\n");
}

TEST_F(Targets, OverrideKeepsTheStackInsideItsSlots)
{
  setOverride();
  druxTarget *a = druxTargetCreate(4, 4, TEX_NOMIPMAP);
  druxTarget *b = druxTargetCreate(2, 2, TEX_NOMIPMAP);
  // Kept to check that pushes beyond the last slot do not wrap round and overwrite the screen
  // entry.
  druxTarget *screen = druxTargetStack[0];
  testing::internal::CaptureStderr();
  for (int i = 0; i < 254; i++) druxTargetPush(a);
  druxTargetPush(b);   // slot 255, the last
  // The count goes on to 255 + 45 = 300 while the slots stay as they are, so the caller's later
  // pops still match its pushes.
  for (int i = 0; i < 45; i++) druxTargetPush(a);   // refused: counted, not stored
  std::string out = testing::internal::GetCapturedStderr();
  size_t reports = 0;
  for (size_t at = out.find("fbo stack overflow"); at != std::string::npos; at = out.find("fbo stack overflow", at + 1))
    reports++;
  EXPECT_EQ(reports, 45u);
  EXPECT_EQ(druxTargetStack[255], b);
  EXPECT_EQ(druxTargetStack[0], screen);
  // Past the last slot the current target is the last one stored.
  EXPECT_EQ(druxTargetCurrent(), b);
  EXPECT_FALSE(druxTargetIsScreen(druxTargetCurrent()));
  EXPECT_EQ(boundFramebuffer(), (GLint)b->framebuffer);
  EXPECT_EQ(viewport(), (Viewport{0, 0, 2, 2}));
  // Balanced pops walk back down through the real slots to the screen.
  for (int i = 0; i < 45; i++) druxTargetPop();
  EXPECT_EQ(boundFramebuffer(), (GLint)b->framebuffer);
  druxTargetPop();
  EXPECT_EQ(boundFramebuffer(), (GLint)a->framebuffer);
  EXPECT_EQ(viewport(), (Viewport{0, 0, 4, 4}));
  // With the 45 and the single pop above this makes 300 pops, the number of pushes.
  for (int i = 0; i < 254; i++) druxTargetPop();
  EXPECT_EQ(druxTargetTop, 0);
  EXPECT_EQ(druxTargetCurrent(), screen);
  EXPECT_TRUE(druxTargetIsScreen(druxTargetCurrent()));
  EXPECT_FALSE(druxTargetIsScreen(nullptr));
  EXPECT_EQ(boundFramebuffer(), 0);
  EXPECT_EQ(viewport(), (Viewport{0, 0, W, H}));

  // A refused pop leaves the screen in place; a refused null push keeps
  // the current target, so its pop stays balanced.
  testing::internal::CaptureStderr();
  druxTargetPop();
  EXPECT_EQ(druxTargetTop, 0);
  druxTargetPush(a);
  // The refused push still takes a slot: the current target is repeated in slot 2, and two pops
  // are needed to get back to the screen.
  druxTargetPush(nullptr);
  EXPECT_EQ(druxTargetTop, 2);
  EXPECT_EQ(druxTargetStack[2], a);
  EXPECT_EQ(boundFramebuffer(), (GLint)a->framebuffer);
  druxTargetPop();
  druxTargetPop();
  out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("fbo stack underflow"), std::string::npos);
  EXPECT_NE(out.find("ouch fuck shit fbo"), std::string::npos);
  EXPECT_EQ(druxTargetTop, 0);
  EXPECT_EQ(boundFramebuffer(), 0);
}

}  // namespace
