// The layer's matrix stacks and GLU's matrix calls against desktop GL's
// results for the same calls: the same floats, bit for bit (the picture's
// depth comparisons between coplanar faces depend on the last bit).
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include "gles_matrix.h"
#include "gles_reference_lines.h"
#include "gles_test_context.h"
#include "matrix_cases.h"

namespace {

// Runs the shared matrix cases through the gles calls and compares every resulting float with the
// reference by its bit pattern, then checks the combined product, the serials, the normal matrix
// and the stack limits. The adapter given to runMatrixCase holds no state of its own: its calls
// act on the current context, so the matrix mode and active unit carry over from one call to the
// next. That context is opened once for the suite, and SetUp brings its stacks back to the
// identity before each test and, where a test calls it by hand, between table rows.
struct Layer {
  // A mode that is neither projection nor texture falls through to the model-view stack.
  void matrixMode(int m) { glesMatrixMode(m == MODE_PROJECTION ? GL_PROJECTION : m == MODE_TEXTURE ? GL_TEXTURE : GL_MODELVIEW); }
  void loadIdentity() { glesLoadIdentity(); }
  void pushMatrix() { glesPushMatrix(); }
  void popMatrix() { glesPopMatrix(); }
  void translatef(float x, float y, float z) { glesTranslatef(x, y, z); }
  void rotatef(float a, float x, float y, float z) { glesRotatef(a, x, y, z); }
  void scalef(float x, float y, float z) { glesScalef(x, y, z); }
  void ortho(double l, double r, double b, double t, double n, double f) { glesOrtho(l, r, b, t, n, f); }
  void ortho2D(double l, double r, double b, double t) { glesOrtho2D(l, r, b, t); }
  void perspective(double f, double a, double n, double z) { glesPerspective(f, a, n, z); }
  void lookAt(double a, double b, double c, double d, double e, double f, double g, double h, double i)
  {
    glesLookAt(a, b, c, d, e, f, g, h, i);
  }
  void activeUnit(int u) { glesActiveTexture(GL_TEXTURE0 + (GLenum)u); }
};

class GlesMatrixStack : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(glesTestOpen(64, 64)); }
  static void TearDownTestSuite() { glesTestClose(); }
  void SetUp() override
  {
    // Every stack back to one identity matrix.
    for (int u = 0; u < 4; u++) {
      glesActiveTexture(GL_TEXTURE0 + (GLenum)u);
      // The texture stack belongs to the active unit, so the unit is chosen first. Popping alone
      // is not enough: the bottom matrix may itself have been changed, hence the identity loaded
      // after it.
      glesMatrixMode(GL_TEXTURE);
      while (glesMatrixDepth(GL_TEXTURE) > 1) glesPopMatrix();
      glesLoadIdentity();
    }
    glesActiveTexture(GL_TEXTURE0);
    // Model-view comes last, so a test starts with that stack selected and unit 0 active.
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW}) {
      glesMatrixMode(mode);
      while (glesMatrixDepth(mode) > 1) glesPopMatrix();
      glesLoadIdentity();
    }
    // Takes out an error an earlier test or the loops above may have left, so a test sees its own.
    glesGetError();
  }
};

// The float's bits as eight hex digits, for comparison with the reference's text: 1.0f gives
// "3f800000". Unlike ==, this tells -0 from 0.
std::string bits(float v)
{
  unsigned u;
  memcpy(&u, &v, sizeof(u));
  char text[12];
  snprintf(text, sizeof(text), "%08x", u);
  return text;
}

TEST_F(GlesMatrixStack, EveryCaseGivesDesktopGLsMatricesBitForBit)
{
  auto reference = glesReferenceLines("matrix");
  const size_t cases = sizeof(MATRIX_CASES) / sizeof(MATRIX_CASES[0]);
  // Cases and reference lines are paired by index alone, so a difference in number would compare
  // the wrong rows.
  ASSERT_EQ(reference.size(), cases) << "gles_reference did not run";
  for (size_t i = 0; i < cases; i++) {
    // One test body runs all the cases, so the fixture's reset is repeated by hand before each.
    SetUp();
    Layer gl;
    runMatrixCase(gl, MATRIX_CASES[i]);
    ASSERT_EQ(glesGetError(), (GLenum)GL_NO_ERROR) << MATRIX_CASES[i].name;
    const GLenum queries[3] = {GL_MODELVIEW_MATRIX, GL_PROJECTION_MATRIX, GL_TEXTURE_MATRIX};
    const char *names[3] = {"model-view", "projection", "texture"};
    // Two leading fields, then three matrices of 16 floats. Element 0 of the projection (q = 1) is
    // therefore field 2 + 16 = 18.
    ASSERT_EQ(reference[i].size(), 2u + 48u);
    for (int q = 0; q < 3; q++) {
      float m[16];
      glesGetFloatv(queries[q], m);
      for (int k = 0; k < 16; k++)
        EXPECT_EQ(bits(m[k]), reference[i][2 + (size_t)(q * 16 + k)])
            << MATRIX_CASES[i].name << ": " << names[q] << " element " << k << " = " << m[k];
    }
  }
}

TEST_F(GlesMatrixStack, ProjectionTimesModelviewIsWhatProgramsGet)
{
  glesMatrixMode(GL_PROJECTION);
  glesPerspective(40, 1.5, 1, 100);
  glesMatrixMode(GL_MODELVIEW);
  glesTranslatef(1, 2, -10);
  glesRotatef(25, 0, 1, 0);
  float p[16], mv[16], want[16];
  glesGetFloatv(GL_PROJECTION_MATRIX, p);
  glesGetFloatv(GL_MODELVIEW_MATRIX, mv);
  // The projection stands on the left, so a vertex meets the model-view matrix first. The floats
  // must match exactly, not just closely.
  glesMatrixMultiply(want, p, mv);
  const GlesMatrix *got = glesModelviewProjection();
  for (int k = 0; k < 16; k++) EXPECT_EQ(got->m[k], want[k]) << k;
  // A change gives a new product, a push and pop gives the old one back.
  uint32_t before = got->serial;
  glesPushMatrix();
  glesScalef(2, 2, 2);
  // The scale doubles the model-view matrix's first column, so element 0 of the product goes from
  // about 1.66 to about 3.32 and cannot match by chance.
  EXPECT_NE(glesModelviewProjection()->serial, before);
  EXPECT_NE(glesModelviewProjection()->m[0], want[0]);
  glesPopMatrix();
  for (int k = 0; k < 16; k++) EXPECT_EQ(glesModelviewProjection()->m[k], want[k]) << k;
}

TEST_F(GlesMatrixStack, OnlyCallsThatChangeTheTopGiveItANewSerial)
{
  // A new serial sends the matrix to the program again at the next draw;
  // the engine loads the identity and scales by 1 at every texture bind.
  const struct {
    const char *name;
    void (*before)();   // from the identity
    void (*call)();
    bool changes;
  } cases[] = {
    {"the identity loaded on the identity", [] {}, [] { glesLoadIdentity(); }, false},
    {"a translation by 0 of the identity", [] {}, [] { glesTranslatef(0, 0, -0.0f); }, false},
    {"a scale by 1 of the identity", [] {}, [] { glesScalef(1, 1, 1); }, false},
    {"a texture bind's identity and scale by 1", [] {},
     [] {
       glesLoadIdentity();
       glesScalef(1, 1, 1);
     },
     false},
    {"the identity loaded on a translation", [] { glesTranslatef(1, 0, 0); }, [] { glesLoadIdentity(); }, true},
    {"the identity loaded on a pushed identity", [] { glesPushMatrix(); }, [] { glesLoadIdentity(); }, false},
    {"a translation of the identity", [] {}, [] { glesTranslatef(0, 0.5f, 0); }, true},
    {"a scale of the identity", [] {}, [] { glesScalef(1, 1, 2); }, true},
    {"a rotation of the identity", [] {}, [] { glesRotatef(10, 0, 0, 1); }, true},
  };
  const struct {
    GLenum mode;
    const GlesMatrix *(*top)();
  } stacks[] = {
    {GL_MODELVIEW, glesModelview},
    {GL_PROJECTION, glesProjection},
    {GL_TEXTURE, [] { return glesTextureMatrix(1); }},
  };
  // Nine cases on three stacks. The reset also pops the matrix that the pushed-identity case
  // leaves behind.
  for (const auto &s : stacks)
    for (const auto &c : cases) {
      SetUp();
      // Unit 1 is made active because the texture row reads its top through glesTextureMatrix(1).
      glesActiveTexture(GL_TEXTURE1);
      glesMatrixMode(s.mode);
      c.before();
      // Read after the preparation, so that only the call under test can account for a new serial.
      uint32_t before = s.top()->serial;
      c.call();
      EXPECT_EQ(s.top()->serial != before, c.changes) << c.name << " (mode " << s.mode << ")";
      glesActiveTexture(GL_TEXTURE0);
    }
}

TEST_F(GlesMatrixStack, NormalMatrixIsTheInverseTransposeAndIdentityWhenSingular)
{
  glesMatrixMode(GL_MODELVIEW);
  glesRotatef(30, 0, 0, 1);
  glesScalef(2, 4, 8);
  // (R S)^-T = R S^-1 for a rotation R and a scale S.
  const float c = cosf((float)(30 * M_PI / 180)), s = sinf((float)(30 * M_PI / 180));
  // Stored column by column: each column of R is divided by its own scale, so the first is (c, s,
  // 0) / 2, about (0.433, 0.25, 0).
  const float want[9] = {c / 2, s / 2, 0, -s / 4, c / 4, 0, 0, 0, 1.0f / 8};
  const float *n = glesNormalMatrix();
  for (int k = 0; k < 9; k++) EXPECT_NEAR(n[k], want[k], 1e-6) << k;
  // Scaled flat: GL has no inverse and takes the identity.
  glesScalef(1, 1, 0);
  // Fetched again after the scale, which has made the determinant 0.
  n = glesNormalMatrix();
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int k = 0; k < 9; k++) EXPECT_EQ(n[k], identity[k]) << k;
}

// Relies on SetUp leaving each stack at depth 1. A refused call must raise the error and leave the
// depth as it was.
TEST_F(GlesMatrixStack, StacksOverflowAndUnderflowAsGLDoes)
{
  const struct {
    GLenum mode, depthQuery;
    int depth;
  } stacks[] = {{GL_MODELVIEW, GL_MODELVIEW_STACK_DEPTH, 32},
                {GL_PROJECTION, GL_PROJECTION_STACK_DEPTH, 32},
                {GL_TEXTURE, GL_TEXTURE_STACK_DEPTH, 10}};
  for (const auto &s : stacks) {
    glesMatrixMode(s.mode);
    glesPopMatrix();
    EXPECT_EQ(glesGetError(), (GLenum)GL_STACK_UNDERFLOW);
    // Starts at 1 because the stack already holds one matrix: 31 pushes fill a stack of 32, and
    // the next one overflows.
    for (int i = 1; i < s.depth; i++) glesPushMatrix();
    EXPECT_EQ(glesGetError(), (GLenum)GL_NO_ERROR);
    GLint depth = 0;
    glesGetIntegerv(s.depthQuery, &depth);
    EXPECT_EQ(depth, s.depth);
    glesPushMatrix();
    EXPECT_EQ(glesGetError(), (GLenum)GL_STACK_OVERFLOW);
    // As many pops as successful pushes. They end at depth 1 only if the overflowing push added
    // nothing.
    for (int i = 1; i < s.depth; i++) glesPopMatrix();
    glesGetIntegerv(s.depthQuery, &depth);
    EXPECT_EQ(depth, 1);
  }
}

}  // namespace
