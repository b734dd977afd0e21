// Render-state presets read back from a real context: druxState per flag
// word, druxState2D, druxReset with its clears, push/pop of every saved
// group, the colour quad, the cameras and the textured quad.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>
#include <vector>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_state.h"
#include "drux_target.h"
#include "drux_window.h"
#include "gl_context.h"

namespace {

constexpr int W = 64, H = 64;

class State : public testing::Test {
protected:
  // One context serves the whole suite, so state and screen contents carry over from test to test.
  static void SetUpTestSuite() { ASSERT_TRUE(testOpenGL(W, H)); }
  void SetUp() override
  {
    druxLoadingDone = 1;
    // Gives each test the same starting state but, with a null record, clears nothing. A test that
    // reads pixels has to fill or clear the screen itself.
    druxReset(nullptr);
  }
};

bool on(GLenum e) { return glIsEnabled(e) == GL_TRUE; }

// One flag word and the state expected after it. Fields that do not apply, such as the blend
// factors with blending off, hold 0 and are not compared.
struct StateCase {
  unsigned flags;
  bool cull;
  GLint cullMode;       // checked when culling
  bool depthTest;
  GLint depthFunc;
  bool depthWrite;
  bool blend;
  GLint src, dst;       // checked when blending
  bool alphaTest;
};

// The rows run in order on one context with no reset between them, so each word must also undo
// what the row before it set. Moving the plain 0 rows away from the blending rows they follow
// would lose that check.
TEST_F(State, FlagWordsTable)
{
  // Depth function goes with blending: LESS for opaque words, LEQUAL as soon as a blend bit is
  // set. DRUX_NODEPTH turns off the depth write along with the test, while DRUX_NODEPTHWRITE
  // leaves the test on.
  const StateCase cases[] = {
    {0, true, GL_BACK, true, GL_LESS, true, false, 0, 0, false},
    {DRUX_NOCULL, false, 0, true, GL_LESS, true, false, 0, 0, false},
    {DRUX_CULLFRONT, true, GL_FRONT, true, GL_LESS, true, false, 0, 0, false},
    {DRUX_NOCULL | DRUX_CULLFRONT, false, 0, true, GL_LESS, true, false, 0, 0, false},
    {DRUX_NODEPTH, true, GL_BACK, false, GL_LESS, false, false, 0, 0, false},
    {DRUX_NODEPTHWRITE, true, GL_BACK, true, GL_LESS, false, false, 0, 0, false},
    {DRUX_ADD, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ONE, GL_ONE, false},
    {0, true, GL_BACK, true, GL_LESS, true, false, 0, 0, false},   // blending and LEQUAL undone
    {DRUX_INVMUL, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ZERO, GL_ONE_MINUS_SRC_COLOR, false},
    {DRUX_SCREENDST, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ONE_MINUS_DST_COLOR, GL_ONE, false},
    {DRUX_MUL, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ZERO, GL_SRC_COLOR, false},
    {DRUX_ALPHA, true, GL_BACK, true, GL_LEQUAL, true, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, true},
    {0, true, GL_BACK, true, GL_LESS, true, false, 0, 0, false},   // alpha test undone
    {DRUX_ALPHAADD, true, GL_BACK, true, GL_LEQUAL, true, true, GL_SRC_ALPHA, GL_ONE, true},
    {DRUX_ALPHAINV, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, false},
    {DRUX_DSTALPHAINV, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA, false},
    {DRUX_DSTALPHA, true, GL_BACK, true, GL_LEQUAL, true, true, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, false},
    {DRUX_SCREEN, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ONE, GL_ONE_MINUS_SRC_COLOR, false},
    {DRUX_EXCLUSION, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR,
     false},
    // Several blend bits: the first in priority order wins.
    {DRUX_ADD | DRUX_ALPHA, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ONE, GL_ONE, false},
    {DRUX_MUL | DRUX_ALPHA, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ZERO, GL_SRC_COLOR, false},
    {DRUX_ALPHA | DRUX_ALPHAADD, true, GL_BACK, true, GL_LEQUAL, true, true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
     true},
    {DRUX_SCREEN | DRUX_DSTALPHA, true, GL_BACK, true, GL_LEQUAL, true, true, GL_DST_ALPHA,
     GL_ONE_MINUS_DST_ALPHA, false},
    {DRUX_EXCLUSION | DRUX_SCREENDST, true, GL_BACK, true, GL_LEQUAL, true, true, GL_ONE_MINUS_DST_COLOR, GL_ONE,
     false},
    // Texture bits change nothing here.
    {TEX_NEAREST | TEX_CLAMP | TEX_NOMIPMAP | TEX_REFLECTION, true, GL_BACK, true, GL_LESS, true, false, 0, 0,
     false},
  };
  for (const StateCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
    druxState(c.flags);
    EXPECT_EQ(on(GL_CULL_FACE), c.cull);
    // With culling off the mode may still be the one an earlier row set, so it is compared just
    // for rows that cull.
    if (c.cull) {
      EXPECT_EQ(testGetInt(GL_CULL_FACE_MODE), c.cullMode);
    }
    EXPECT_EQ(on(GL_DEPTH_TEST), c.depthTest);
    EXPECT_EQ(testGetInt(GL_DEPTH_FUNC), c.depthFunc);
    EXPECT_EQ(testGetInt(GL_DEPTH_WRITEMASK), c.depthWrite ? GL_TRUE : GL_FALSE);
    EXPECT_EQ(on(GL_BLEND), c.blend);
    if (c.blend) {
      EXPECT_EQ(testGetInt(GL_BLEND_SRC), c.src);
      EXPECT_EQ(testGetInt(GL_BLEND_DST), c.dst);
    }
    EXPECT_EQ(on(GL_ALPHA_TEST), c.alphaTest);
    if (c.alphaTest) {
      EXPECT_EQ(testGetInt(GL_ALPHA_TEST_FUNC), GL_GREATER);
      // Starts at a value the check rejects, so a query that writes nothing cannot pass as a
      // reference of 0. GREATER with 0 drops the fully transparent pixels and keeps the rest.
      GLfloat ref = -1;
      glGetFloatv(GL_ALPHA_TEST_REF, &ref);
      EXPECT_EQ(ref, 0.0f);
    }
    EXPECT_EQ(testGetInt(GL_SHADE_MODEL), GL_SMOOTH);
  }
}

TEST_F(State, StencilDecrementOnlyWhenAsked)
{
  // The reset in SetUp has turned the stencil test off, and a plain word must not turn it on.
  druxState(0);
  EXPECT_FALSE(on(GL_STENCIL_TEST));
  druxState(DRUX_STENCILDEC);
  EXPECT_TRUE(on(GL_STENCIL_TEST));
  EXPECT_EQ(testGetInt(GL_STENCIL_FUNC), GL_ALWAYS);
  // (The reference and mask read back clamped: the screen has no stencil bits.)
  EXPECT_EQ(testGetInt(GL_STENCIL_FAIL), GL_KEEP);
  EXPECT_EQ(testGetInt(GL_STENCIL_PASS_DEPTH_FAIL), GL_KEEP);
  EXPECT_EQ(testGetInt(GL_STENCIL_PASS_DEPTH_PASS), GL_DECR);
  druxState(0);   // left as it was: only the bit turns it on
  EXPECT_TRUE(on(GL_STENCIL_TEST));
}

void expectIdentity(GLenum which)
{
  GLfloat m[16];
  glGetFloatv(which, m);
  // The diagonal of a 4 x 4 matrix in 16 consecutive floats is at 0, 5, 10 and 15, the multiples
  // of 5.
  for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "element " << i;
}

TEST_F(State, State2DNeverCullsOrDepthTests)
{
  const unsigned flagWords[] = {0, DRUX_CULLFRONT, DRUX_ADD, DRUX_ALPHA, DRUX_NODEPTHWRITE, TEX_SPHEREMAP};
  for (unsigned flags : flagWords) {
    SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << flags);
    // Dirtied again for each word, so no word can pass on what the previous call cleaned up. The
    // two translations do the same for the matrices.
    glEnable(GL_LIGHTING);
    glEnable(GL_FOG);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_Q);
    glEnable(GL_AUTO_NORMAL);
    glMatrixMode(GL_PROJECTION);
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    druxState2D(flags);
    EXPECT_FALSE(on(GL_CULL_FACE));
    EXPECT_FALSE(on(GL_DEPTH_TEST));
    EXPECT_EQ(testGetInt(GL_DEPTH_WRITEMASK), GL_FALSE);
    // Of the words tried, DRUX_ADD and DRUX_ALPHA are the two that carry a blend bit, so this mask
    // is enough here. A new word with another blend bit would need it added.
    EXPECT_EQ(on(GL_BLEND), (flags & (DRUX_ADD | DRUX_ALPHA)) != 0);
    for (GLenum e : {GL_LIGHTING, GL_FOG, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q,
                     GL_AUTO_NORMAL})
      EXPECT_FALSE(on(e)) << std::hex << e;
    // The orthographic -1..1 camera with near 1 and far -1 is the identity.
    expectIdentity(GL_PROJECTION_MATRIX);
    expectIdentity(GL_MODELVIEW_MATRIX);
    EXPECT_EQ(testGetInt(GL_MATRIX_MODE), GL_MODELVIEW);
  }
}

TEST_F(State, ResetSetsTheKnownState)
{
  // Each state is first put opposite to what the reset should leave; otherwise the checks could
  // pass on values that were already right. The list has to match the one checked after the reset.
  for (GLenum e : {GL_LIGHTING, GL_BLEND, GL_FOG, GL_TEXTURE_GEN_R, GL_COLOR_MATERIAL, GL_DITHER, GL_LINE_SMOOTH,
                   GL_POLYGON_SMOOTH, GL_POINT_SMOOTH, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_LINE_STIPPLE,
                   GL_COLOR_LOGIC_OP, GL_CLIP_PLANE0, GL_CLIP_PLANE5, GL_AUTO_NORMAL})
    glEnable(e);
  glDisable(GL_NORMALIZE);
  glFrontFace(GL_CW);
  glDepthMask(GL_FALSE);
  // Green stays writable and the other channels do not, so a reset that restored just part of the
  // mask would show.
  glColorMask(GL_FALSE, GL_TRUE, GL_FALSE, GL_FALSE);
  glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
  glActiveTextureARB(GL_TEXTURE2_ARB);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_TEXTURE_3D);
  glActiveTextureARB(GL_TEXTURE0_ARB);   // coordinate generation is reset on the active unit
  druxReset(nullptr);
  EXPECT_EQ(testGetInt(GL_FRONT_FACE), GL_CCW);
  EXPECT_TRUE(on(GL_CULL_FACE));
  EXPECT_EQ(testGetInt(GL_CULL_FACE_MODE), GL_BACK);
  EXPECT_TRUE(on(GL_DEPTH_TEST));
  // LEQUAL here, while druxState(0) sets LESS: the reset is not the same as the plain flag word.
  EXPECT_EQ(testGetInt(GL_DEPTH_FUNC), GL_LEQUAL);
  EXPECT_TRUE(on(GL_NORMALIZE));
  // The alpha test is left enabled but with ALWAYS, which lets every fragment through.
  EXPECT_TRUE(on(GL_ALPHA_TEST));
  EXPECT_EQ(testGetInt(GL_ALPHA_TEST_FUNC), GL_ALWAYS);
  for (GLenum e : {GL_LIGHTING, GL_BLEND, GL_FOG, GL_TEXTURE_GEN_R, GL_COLOR_MATERIAL, GL_DITHER, GL_LINE_SMOOTH,
                   GL_POLYGON_SMOOTH, GL_POINT_SMOOTH, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_LINE_STIPPLE,
                   GL_COLOR_LOGIC_OP, GL_CLIP_PLANE0, GL_CLIP_PLANE5, GL_AUTO_NORMAL})
    EXPECT_FALSE(on(e)) << std::hex << e;
  EXPECT_EQ(testGetInt(GL_PERSPECTIVE_CORRECTION_HINT), GL_NICEST);
  EXPECT_EQ(testGetInt(GL_DEPTH_WRITEMASK), GL_TRUE);
  GLboolean mask[4];
  glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  for (GLboolean b : mask) EXPECT_EQ(b, GL_TRUE);
  GLfloat colour[4], diffuse[4], shininess = -1;
  glGetFloatv(GL_CURRENT_COLOR, colour);
  for (GLfloat c : colour) EXPECT_EQ(c, 1.0f);
  glGetMaterialfv(GL_BACK, GL_DIFFUSE, diffuse);
  // 0.8 with an alpha of 1 is OpenGL's initial diffuse material. Front and back are each sampled
  // once, through different properties.
  EXPECT_FLOAT_EQ(diffuse[0], 0.8f);
  EXPECT_FLOAT_EQ(diffuse[3], 1.0f);
  glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
  EXPECT_EQ(shininess, 0.0f);
  // Texturing off on every unit, unit 0 active.
  for (int unit = 0; unit < 4; unit++) {
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    EXPECT_FALSE(on(GL_TEXTURE_2D)) << unit;
    EXPECT_FALSE(on(GL_TEXTURE_3D)) << unit;
  }
  // The loop above left unit 3 active, so this second reset has to bring unit 0 back by itself.
  druxReset(nullptr);
  EXPECT_EQ(testGetInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
}

// Colour (RGBA bytes) and depth at a pixel of the screen.
void pixel(int x, int y, unsigned char rgba[4], float *depth = nullptr)
{
  testReadPixels(x, y, 1, 1, rgba);
  if (depth) glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, depth);
}

// glClear obeys the colour and depth write masks, so this counts on both being open, as druxReset
// leaves them. The clear values stay set in the context afterwards.
void fillScreen(float r, float g, float b, float depth)
{
  glClearColor(r, g, b, 1);
  glClearDepth(depth);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

TEST_F(State, ResetClearsOnlyWithARecord)
{
  unsigned char p[4];
  float depth;
  // Blue at depth 0.25 differs from what a clear would leave in both buffers, so the reads below
  // tell a clear from no clear.
  fillScreen(0, 0, 1, 0.25f);
  druxReset(nullptr);
  pixel(10, 10, p, &depth);
  EXPECT_EQ(p[2], 255);
  // A depth buffer holds 0.25 rounded to its nearest step, hence the tolerance. The cleared 1.0 is
  // exact.
  EXPECT_NEAR(depth, 0.25f, 1e-3);

  druxReset(&druxBlack);
  pixel(10, 10, p, &depth);
  EXPECT_EQ(p[0] + p[1] + p[2] + p[3], 0);   // cleared to (0, 0, 0, 0), no flash drawn
  EXPECT_FLOAT_EQ(depth, 1.0f);

  // A record with black's values but another address still flashes (its
  // alpha of 1 lands in the frame), the engine's black does not.
  const druxColor otherBlack = {0, 0, 0, 1};
  druxReset(&otherBlack);
  pixel(10, 10, p);
  EXPECT_EQ(p[3], 255);

  fillScreen(0, 0, 1, 0.25f);
  const druxColor red = {1, 0, 0, 1};
  druxReset(&red);
  pixel(10, 10, p, &depth);
  EXPECT_EQ(p[0], 255);
  EXPECT_EQ(p[1], 0);
  EXPECT_EQ(p[2], 0);
  EXPECT_FLOAT_EQ(depth, 1.0f);
  // The flash leaves the state as it found it.
  EXPECT_FALSE(on(GL_BLEND));
  EXPECT_TRUE(on(GL_DEPTH_TEST));
}

TEST_F(State, PushPopRestoresMostButNotTheBlendFunction)
{
  // This pair appears in no row of the flag table, so it cannot be mistaken for factors that
  // druxState set.
  glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
  glViewport(1, 2, 30, 40);
  // Unit 1 is current for the push and for the texture matrix with the 0.5 shift. The block below
  // moves to unit 0, so the pop has to restore the active unit as well.
  glActiveTextureARB(GL_TEXTURE1_ARB);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glTranslatef(0.5f, 0, 0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScalef(2, 2, 2);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, 3, 0);

  druxPushAll();
  EXPECT_EQ(testGetInt(GL_MATRIX_MODE), GL_MODELVIEW);
  druxState(DRUX_ADD | DRUX_NOCULL);
  glActiveTextureARB(GL_TEXTURE0_ARB);
  druxOrtho();   // viewport, projection and model-view all change
  // The matrix mode is left on the texture stack on purpose: the pop must work from any mode and
  // give back model-view.
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  druxPopAll();

  EXPECT_EQ(testGetInt(GL_MATRIX_MODE), GL_MODELVIEW);
  EXPECT_FALSE(on(GL_BLEND));
  EXPECT_TRUE(on(GL_CULL_FACE));
  EXPECT_EQ(testGetInt(GL_DEPTH_FUNC), GL_LEQUAL);
  // The exception the test is named for: the factors are still the ONE, ONE that DRUX_ADD set
  // between push and pop, not the pair from before the push.
  EXPECT_EQ(testGetInt(GL_BLEND_SRC), GL_ONE);
  EXPECT_EQ(testGetInt(GL_BLEND_DST), GL_ONE);
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[0], 1);
  EXPECT_EQ(vp[3], 40);
  EXPECT_EQ(testGetInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE1_ARB);
  GLfloat m[16];
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  // Read with unit 1 active again, so this is the matrix shifted before the push: element 12 is
  // its x translation.
  EXPECT_FLOAT_EQ(m[12], 0.5f);
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  EXPECT_FLOAT_EQ(m[0], 2.0f);
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_FLOAT_EQ(m[13], 3.0f);
  glActiveTextureARB(GL_TEXTURE0_ARB);
}

// What each group druxPushAll saves: a state of it is pushed, another is
// set, and the pop gives the first back. A group left out of the push
// keeps the second state.
struct SavedGroup {
  const char *name;
  void (*set)(int k);   // two different states, k = 0 or 1
  // Enums, booleans and integers are all read as floats, so one vector comparison serves every
  // group.
  std::vector<float> (*read)();
};

// Four slots for each name, with -7 in those the query does not fill: a point size of 2 gives 2,
// -7, -7, -7. A name with more than four values, such as a matrix, would overrun the array.
std::vector<float> floats(std::initializer_list<GLenum> names)
{
  std::vector<float> out;
  for (GLenum n : names) {
    GLfloat v[4] = {-7, -7, -7, -7};
    glGetFloatv(n, v);
    out.insert(out.end(), v, v + 4);
  }
  return out;
}

// The lambdas capture nothing, which is what lets them convert to the plain function pointers of
// SavedGroup. Each set must change a value its read returns.
const SavedGroup savedGroups[] = {
  {"current", [](int k) { glColor4f(k ? 0.25f : 1.0f, 0.5f, 0.0f, 1.0f); },
   [] { return floats({GL_CURRENT_COLOR}); }},
  {"point", [](int k) { glPointSize(k ? 7.0f : 2.0f); }, [] { return floats({GL_POINT_SIZE}); }},
  {"polygon",
   [](int k) {
     glFrontFace(k ? GL_CW : GL_CCW);
     glPolygonOffset(k ? 2.0f : 0.0f, 1.0f);
   },
   [] { return floats({GL_FRONT_FACE, GL_POLYGON_OFFSET_FACTOR}); }},
  {"polygon stipple",
   [](int k) {
     GLubyte pattern[128];
     memset(pattern, k ? 0x55 : 0xFF, sizeof(pattern));
     glPolygonStipple(pattern);
   },
   [] {
     GLubyte pattern[128] = {};
     glGetPolygonStipple(pattern);
     // Every byte of the 128 is set to the same value, so the first four stand for the whole
     // pattern.
     return std::vector<float>(pattern, pattern + 4);
   }},
  {"pixel mode", [](int k) { glPixelTransferf(GL_RED_SCALE, k ? 0.5f : 1.0f); },
   [] { return floats({GL_RED_SCALE}); }},
  {"lighting",
   [](int k) {
     glShadeModel(k ? GL_FLAT : GL_SMOOTH);
     const GLfloat diffuse[4] = {k ? 0.25f : 1.0f, 1, 1, 1};
     glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
   },
   [] {
     // The shade model comes through the general query, but light values need glGetLightfv, so
     // they are appended as four more floats.
     std::vector<float> v = floats({GL_SHADE_MODEL});
     GLfloat diffuse[4];
     glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
     v.insert(v.end(), diffuse, diffuse + 4);
     return v;
   }},
  {"fog",
   [](int k) {
     glFogf(GL_FOG_DENSITY, k ? 0.125f : 1.0f);
     glFogi(GL_FOG_MODE, k ? GL_LINEAR : GL_EXP);
     const GLfloat colour[4] = {k ? 1.0f : 0.0f, 0, 0, 0};
     glFogfv(GL_FOG_COLOR, colour);
   },
   [] { return floats({GL_FOG_DENSITY, GL_FOG_MODE, GL_FOG_COLOR}); }},
  {"depth buffer",
   [](int k) {
     glDepthFunc(k ? GL_GREATER : GL_LEQUAL);
     glDepthMask(k ? GL_FALSE : GL_TRUE);
     glClearDepth(k ? 0.5 : 1.0);
   },
   [] { return floats({GL_DEPTH_FUNC, GL_DEPTH_WRITEMASK, GL_DEPTH_CLEAR_VALUE}); }},
  {"accumulation buffer", [](int k) { glClearAccum(k ? 0.5f : 0.0f, 0, 0, 0); },
   [] { return floats({GL_ACCUM_CLEAR_VALUE}); }},
  {"stencil buffer",
   [](int k) {
     glStencilFunc(k ? GL_EQUAL : GL_ALWAYS, 0, 0xFF);
     glClearStencil(k ? 1 : 0);
   },
   [] { return floats({GL_STENCIL_FUNC, GL_STENCIL_CLEAR_VALUE}); }},
  {"viewport",
   [](int k) {
     glViewport(k ? 3 : 0, 0, k ? 20 : W, H);
     glDepthRange(k ? 0.25 : 0.0, 1.0);
   },
   [] { return floats({GL_VIEWPORT, GL_DEPTH_RANGE}); }},
  {"enable",
   [](int k) {
     for (GLenum e : {GL_LIGHTING, GL_FOG, GL_SCISSOR_TEST, GL_NORMALIZE}) (k ? glEnable : glDisable)(e);
   },
   [] {
     std::vector<float> v;
     for (GLenum e : {GL_LIGHTING, GL_FOG, GL_SCISSOR_TEST, GL_NORMALIZE}) v.push_back(glIsEnabled(e));
     return v;
   }},
  {"hint", [](int k) { glHint(GL_FOG_HINT, k ? GL_NICEST : GL_FASTEST); }, [] { return floats({GL_FOG_HINT}); }},
  {"list", [](int k) { glListBase(k ? 40 : 0); }, [] { return floats({GL_LIST_BASE}); }},
  {"texture",
   [](int k) {
     // Static, so both states and every later call use the same two textures. A generated name is
     // not 0, which makes names[0] the mark of the first call.
     static GLuint names[2];
     if (!names[0]) glGenTextures(2, names);
     glBindTexture(GL_TEXTURE_2D, names[k]);
     glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, k ? GL_SPHERE_MAP : GL_OBJECT_LINEAR);
   },
   [] {
     std::vector<float> v = floats({GL_TEXTURE_BINDING_2D});
     GLint mode = 0;
     glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &mode);
     v.push_back((float)mode);
     return v;
   }},
};

TEST_F(State, PushPopGivesBackEverySavedGroup)
{
  for (const SavedGroup &g : savedGroups) {
    SCOPED_TRACE(g.name);
    g.set(0);
    const std::vector<float> pushed = g.read();
    g.set(1);
    // Guards the test itself: if the two states read the same, the comparison after the pop would
    // hold even for a group that was not saved.
    ASSERT_NE(g.read(), pushed) << "the two states read alike";
    // The check above left the second state set, so the first has to be set again before the push.
    g.set(0);
    druxPushAll();
    g.set(1);
    druxPopAll();
    EXPECT_EQ(g.read(), pushed);
    // An error recorded by this group's calls is caught here and not blamed on a later group.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  }
}

TEST_F(State, ColorQuadIsDepthTestedUnlessNoDepth)
{
  unsigned char p[4];
  druxReset(&druxBlack);
  // A "scene" in the left half at depth 0.25, nearer than the quad's 0.5.
  druxState2D(0);
  // druxState2D has just turned off the depth test and depth writes. Both have to be on again, or
  // the scene would leave no depth for the quad to be tested against.
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glColor4f(0, 1, 0, 1);
  // With identity matrices z = -0.5 lands at depth (-0.5 + 1) / 2 = 0.25. The half from x = -1 to
  // 0 covers the pixel at W / 4 and not the one at 3 * W / 4.
  glBegin(GL_QUADS);
  glVertex3f(-1, -1, -0.5f);
  glVertex3f(0, -1, -0.5f);
  glVertex3f(0, 1, -0.5f);
  glVertex3f(-1, 1, -0.5f);
  glEnd();
  druxColorQuad(1, 0, 0, 1, 0);
  pixel(W / 4, H / 2, p);
  EXPECT_EQ(p[1], 255) << "the scene hides the quad";
  EXPECT_EQ(p[0], 0);
  pixel(3 * W / 4, H / 2, p);
  EXPECT_EQ(p[0], 255);
  // The same quad without the depth test covers the scene too, so the left pixel turns from green
  // to blue.
  druxColorQuad(0, 0, 1, 1, DRUX_NODEPTH);
  pixel(W / 4, H / 2, p);
  EXPECT_EQ(p[2], 255);
  EXPECT_EQ(p[1], 0);
}

TEST_F(State, DefaultCameraShowsPositiveXOnTheLeft)
{
  druxReset(&druxBlack);
  druxCamera cam = druxCameraDefault(5);
  EXPECT_EQ(cam.eye[2], -5.0f);
  EXPECT_EQ(cam.up[1], 1.0f);
  EXPECT_FLOAT_EQ(cam.znear, 0.1f);
  EXPECT_EQ(cam.zfar, 1000.0f);
  EXPECT_EQ(cam.fov, 90.0f);
  druxCameraApply(&cam);
  // The eye is on the negative z side, from where the square's corners run clockwise. That makes
  // it a back face, which culling would remove.
  druxState(DRUX_NOCULL);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);   // a square around (2, 0, 0)
  glVertex3f(1.5f, -0.5f, 0);
  glVertex3f(2.5f, -0.5f, 0);
  glVertex3f(2.5f, 0.5f, 0);
  glVertex3f(1.5f, 0.5f, 0);
  glEnd();
  // Lit pixels are counted on each side of the middle column, so the test depends on the side and
  // not on the exact place or size of the square.
  int left = 0, right = 0;
  static unsigned char frame[W * H * 4];
  testReadPixels(0, 0, W, H, frame);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      if (frame[(y * W + x) * 4] == 255) (x < W / 2 ? left : right)++;
  EXPECT_GT(left, 0);
  EXPECT_EQ(right, 0);
}

TEST_F(State, PerspectiveShiftRollAndAspect)
{
  druxAspect = 1.3333334f;
  druxAspectFactor = 0.75f;   // the 16:9 picture letter-boxed on 4:3: the aspect stays 16/9
  // Shifts the texture matrix first, so the identity check after the call shows that
  // druxPerspective resets it.
  glMatrixMode(GL_TEXTURE);
  glTranslatef(1, 1, 1);
  druxPerspective(90, 0.5f, 0.25f, 7, 1, 100, 0);
  GLfloat m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  // The aspect is 1.3333 / 0.75 = 16/9. With a 90 degree field of view 1 / tan(45) is 1, so the x
  // scale is 9/16 = 0.5625 and the y scale stays 1.
  EXPECT_NEAR(m[0], 9.0 / 16.0, 1e-6);
  EXPECT_NEAR(m[5], 1.0, 1e-6);
  // T(shift) * P: the shift times w = -z lands in the third column.
  EXPECT_NEAR(m[8], -0.5, 1e-6);
  EXPECT_NEAR(m[9], -0.25, 1e-6);
  EXPECT_EQ(m[12], 0.0f);   // shift z is not read
  expectIdentity(GL_TEXTURE_MATRIX);
  expectIdentity(GL_MODELVIEW_MATRIX);
  GLint vp[4];
  glGetIntegerv(GL_VIEWPORT, vp);
  // The factor 0.75 leaves a quarter of the height for two bars: 8 rows below, 48 of picture and 8
  // above make 64.
  EXPECT_EQ(vp[1], 8);    // 64 * 0.125
  EXPECT_EQ(vp[3], 48);

  // P * Rz(90): x turns into y before projection.
  druxPerspective(90, 0, 0, 0, 1, 100, 90);
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  // The turn sends x to y and y to -x. The first column then carries the y scale 1 in its second
  // element, and the second column carries -9/16 in its first.
  EXPECT_NEAR(m[0], 0.0, 1e-6);
  EXPECT_NEAR(m[1], 1.0, 1e-6);
  EXPECT_NEAR(m[4], -9.0 / 16.0, 1e-6);
  // These globals outlive the test, so they go back to a 16:9 picture without bars for whatever
  // runs next.
  druxAspect = 1.7777778f;
  druxAspectFactor = 1.0f;
}

TEST_F(State, TexturedQuadScaledMovedAndMirrored)
{
  // A 2 x 1 texture: red on the left, green on the right.
  static const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255};
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // The name is 0 until glGenTextures fills it in. Nearest filtering keeps the two texels from
  // mixing, so the sampled pixels are pure red or pure green, and no mipmaps are needed for the
  // single level uploaded.
  Texture tex = {0, {1, 1, 1}, 2, 1, TEX_NOMIPMAP | TEX_NEAREST};
  glGenTextures(1, &tex.name);
  glBindTexture(GL_TEXTURE_2D, tex.name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  druxReset(&druxBlack);
  glColor4f(1, 1, 1, 1);
  // Upper half, mirrored left to right.
  const druxQuadPlace upperMirrored = {{-1, 0.5f, 0}, {0, 0.5f, 0}, 0, {0, 0, 0}};
  // Added to a black screen, the texture's colours arrive unchanged.
  druxDrawTexturedQuad(&tex, &upperMirrored, DRUX_ADD);
  unsigned char p[4];
  // Pixel (16, 48) is in the upper left quarter. Green, the right-hand texel, shows there because
  // the quad is mirrored.
  pixel(W / 4, 3 * H / 4, p);
  EXPECT_EQ(p[1], 255);
  EXPECT_EQ(p[0], 0);
  pixel(3 * W / 4, 3 * H / 4, p);
  EXPECT_EQ(p[0], 255);
  pixel(W / 4, H / 4, p);
  EXPECT_EQ(p[0] + p[1] + p[2], 0) << "lower half untouched";
  // The caller's state survives.
  EXPECT_TRUE(on(GL_DEPTH_TEST));
  EXPECT_FALSE(on(GL_BLEND));
  expectIdentity(GL_MODELVIEW_MATRIX);
  glDeleteTextures(1, &tex.name);
}

}  // namespace
