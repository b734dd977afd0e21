// Texture binding on a real context: the parameters each flag word gives,
// the units the binds touch, the texture-matrix operations and target
// textures.
#include <gtest/gtest.h>
#include <stdlib.h>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_state.h"
#include "drux_target.h"
#include "drux_texture.h"
#include "gl_context.h"
#include "override.h"

namespace {

// Binds textures and target textures, then reads the resulting GL state back: filters, wrapping,
// coordinate generation, enabled units and the texture matrix. One context serves the suite, so
// tests often set the opposite state first to prove that a bind changes it. Most of the queried
// state belongs to the active texture unit or to the texture bound there, which is why a query has
// to follow the right unit selection. A null record ends the process, so that case runs in a
// child.
class Textures : public testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(testOpenGL(32, 32)); }
  void SetUp() override
  {
    druxLoadingDone = 1;
    druxReset(nullptr);
  }
};

// Asks the texture bound on the active unit, so it must be called before another bind or a unit
// change.
GLint texParam(GLenum e)
{
  GLint v = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, e, &v);
  return v;
}

// Leaves the new texture bound on whichever unit is active. The flags are only stored in the
// record; GL keeps its default parameters until druxBindTexture applies them. The caller deletes
// the name.
Texture makeTexture(unsigned flags)
{
  static const unsigned char texel[4] = {255, 255, 255, 255};
  Texture t = {0, {1, 1, 1}, 1, 1, flags};
  glGenTextures(1, &t.name);
  glBindTexture(GL_TEXTURE_2D, t.name);
  // At 1 x 1 this single level is already the full mipmap chain, so the mipmapped filters are
  // valid too.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
  return t;
}

// One row: the flags of the texture, those of the caller, and the GL state expected from the two
// together.
struct ParamCase {
  unsigned textureFlags, callerFlags;
  GLint minFilter, magFilter, wrap;
  GLint gen;       // generation mode of S and T, 0: none
  bool genR;
};

// The order of the rows matters. Filters and wrapping live in the texture, which is new for each
// row, but coordinate generation belongs to the unit and carries over. The last row therefore
// follows the reflection row, to show that a bind without such flags switches generation off.
TEST_F(Textures, ParametersPerFlagWord)
{
  const ParamCase cases[] = {
    {0, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, 0, false},
    {0, TEX_NEAREST | TEX_NOMIPMAP | TEX_CLAMP, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, 0, false},
    {0, TEX_NEAREST, GL_NEAREST_MIPMAP_NEAREST, GL_NEAREST, GL_REPEAT, 0, false},
    {0, TEX_NEAREST | TEX_TRILINEAR, GL_NEAREST_MIPMAP_LINEAR, GL_NEAREST, GL_REPEAT, 0, false},
    {0, TEX_TRILINEAR, GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR, GL_REPEAT, 0, false},
    {0, TEX_TRILINEAR | TEX_NOMIPMAP, GL_LINEAR, GL_LINEAR, GL_REPEAT, 0, false},
    // The texture's own flags are ORed in: a non-mipmapped texture stays so.
    {TEX_NOMIPMAP, TEX_TRILINEAR, GL_LINEAR, GL_LINEAR, GL_REPEAT, 0, false},
    {TEX_CLAMP, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_CLAMP_TO_EDGE, 0, false},
    // Generation modes in their fixed order: sphere, object, eye, reflection.
    {0, TEX_SPHEREMAP | TEX_EYELINEAR, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, GL_SPHERE_MAP, false},
    {0, TEX_OBJECTLINEAR | TEX_EYELINEAR | TEX_REFLECTION, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT,
     GL_OBJECT_LINEAR, false},
    {0, TEX_EYELINEAR | TEX_REFLECTION, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, GL_EYE_LINEAR, false},
    {TEX_REFLECTION, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, GL_REFLECTION_MAP, true},
    {0, 0, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR, GL_REPEAT, 0, false},   // generation off again
  };
  for (const ParamCase &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "texture 0x" << c.textureFlags << " caller 0x" << c.callerFlags);
    Texture t = makeTexture(c.textureFlags);
    // Switched on so that the check below proves that the bind turns it off, whatever the flags.
    glEnable(GL_TEXTURE_GEN_Q);
    druxBindTexture(&t, c.callerFlags);
    EXPECT_EQ(testGetInt(GL_TEXTURE_BINDING_2D), (GLint)t.name);
    EXPECT_EQ(texParam(GL_TEXTURE_MIN_FILTER), c.minFilter);
    EXPECT_EQ(texParam(GL_TEXTURE_MAG_FILTER), c.magFilter);
    EXPECT_EQ(texParam(GL_TEXTURE_WRAP_S), c.wrap);
    EXPECT_EQ(texParam(GL_TEXTURE_WRAP_T), c.wrap);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_S), c.gen != 0);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_T), c.gen != 0);
    EXPECT_EQ(glIsEnabled(GL_TEXTURE_GEN_R), c.genR);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_Q));
    if (c.gen) {
      GLint modeS = 0, modeT = 0;
      glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &modeS);
      glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &modeT);
      EXPECT_EQ(modeS, c.gen);
      EXPECT_EQ(modeT, c.gen);
    }
    // The planes make S the object's x and T its z: a vertex at (2, 5, 7) gets the coordinates (2,
    // 7).
    if (c.gen == GL_OBJECT_LINEAR) {
      GLfloat s[4], t4[4];
      glGetTexGenfv(GL_S, GL_OBJECT_PLANE, s);
      glGetTexGenfv(GL_T, GL_OBJECT_PLANE, t4);
      EXPECT_EQ(s[0], 1.0f);
      EXPECT_EQ(s[1] + s[2] + s[3], 0.0f);
      EXPECT_EQ(t4[2], 1.0f);
      EXPECT_EQ(t4[0] + t4[1] + t4[3], 0.0f);
    }
    // R is generated only when reflection is the chosen mode. The row that also carries the object
    // and eye flags picks object first and expects R to be off.
    if (c.genR) {
      GLint modeR = 0;
      glGetTexGeniv(GL_R, GL_TEXTURE_GEN_MODE, &modeR);
      EXPECT_EQ(modeR, GL_REFLECTION_MAP);
    }
    glDeleteTextures(1, &t.name);
  }
}

TEST_F(Textures, BindLeavesOnlyUnitZeroEnabled)
{
  // Dirties four units and leaves unit 3 active, so the bind has to select unit 0 by itself.
  for (int unit = 0; unit < 4; unit++) {
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glEnable(GL_TEXTURE_2D);
  }
  // A mode other than modelview, to make the later mode check mean something.
  glMatrixMode(GL_PROJECTION);
  Texture t = makeTexture(0);
  t.scale[0] = 2;
  t.scale[1] = 3;
  druxBindTexture(&t, 0);
  EXPECT_EQ(testGetInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
  EXPECT_EQ(testGetInt(GL_MATRIX_MODE), GL_MODELVIEW);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  GLint env = 0;
  glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
  EXPECT_EQ(env, GL_MODULATE);
  GLfloat m[16];
  // Matrices are stored by column, so the scale of x, y and z sits at 0, 5 and 10. The record's
  // third scale stays 1.
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  EXPECT_EQ(m[0], 2.0f);
  EXPECT_EQ(m[5], 3.0f);
  EXPECT_EQ(m[10], 1.0f);
  for (int unit = 1; unit < 4; unit++) {
    // The enable query answers for the active unit only, so each unit is selected before it is
    // asked.
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << unit;
  }
  glActiveTextureARB(GL_TEXTURE0_ARB);
  glDeleteTextures(1, &t.name);
}

TEST_F(Textures, MatrixOperationsStackAndBindCancels)
{
  Texture t = makeTexture(0);
  druxBindTexture(&t, 0);
  // The matrix operations must work on the texture matrix and then hand this mode back.
  glMatrixMode(GL_PROJECTION);
  druxTexTranslate(0, 0.25f, 0, 0);
  druxTexTranslate(0, 0.5f, 0, 0);
  EXPECT_EQ(testGetInt(GL_MATRIX_MODE), GL_PROJECTION);   // the caller's mode comes back
  EXPECT_EQ(testGetInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE0_ARB);
  GLfloat m[16];
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  // Element 12 is the x translation. The two calls add up, 0.25 + 0.5 = 0.75, so a call does not
  // start from identity.
  EXPECT_FLOAT_EQ(m[12], 0.75f);
  druxTexScale(7, 2, 4, 1);   // not a unit: unit 0
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  EXPECT_FLOAT_EQ(m[0], 2.0f);
  EXPECT_FLOAT_EQ(m[5], 4.0f);
  // The scale is applied to the coordinates before the translation, so the 0.75 stays. In the
  // other order it would have become 0.75 * 2 = 1.5.
  EXPECT_FLOAT_EQ(m[12], 0.75f);
  // Unit 2 gets its own matrix; unit 0 keeps its one.
  druxTexScale(2, 5, 5, 5);
  glActiveTextureARB(GL_TEXTURE2_ARB);
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  EXPECT_FLOAT_EQ(m[0], 5.0f);
  glLoadIdentity();
  glActiveTextureARB(GL_TEXTURE0_ARB);
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  EXPECT_FLOAT_EQ(m[0], 2.0f);
  // The bind reloads the matrix from the record's scale, which is 1 on all axes here, so the
  // result is the identity.
  druxBindTexture(&t, 0);
  glGetFloatv(GL_TEXTURE_MATRIX, m);
  // The diagonal of a 4 x 4 matrix is at 0, 5, 10 and 15, the multiples of 5.
  for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;
  glDeleteTextures(1, &t.name);
}

TEST_F(Textures, TargetTextureOnTheGivenUnit)
{
  druxTarget *target = druxTargetCreate(8, 8, TEX_NOMIPMAP);
  glActiveTextureARB(GL_TEXTURE0_ARB);
  // Enabled beforehand to show the difference from druxBindTexture: binding a target texture does
  // not disable other units.
  glEnable(GL_TEXTURE_2D);
  druxBindTargetTexture(target, GL_TEXTURE2_ARB, TEX_NEAREST | TEX_NOMIPMAP);
  // The given unit stays active afterwards, so a caller that goes on with unit 0 has to select it
  // again, as this test does.
  EXPECT_EQ(testGetInt(GL_ACTIVE_TEXTURE_ARB), GL_TEXTURE2_ARB);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(testGetInt(GL_TEXTURE_BINDING_2D), (GLint)target->colour0);
  EXPECT_EQ(texParam(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
  EXPECT_EQ(testGetInt(GL_MATRIX_MODE), GL_MODELVIEW);
  glActiveTextureARB(GL_TEXTURE0_ARB);
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "other units are left alone";
}

// Runs in a child process: code 3 means no context, and 2 means that the bind returned.
void bindNull(void)
{
  // With the override set the error would not end the process.
  clearOverride();
  if (!testOpenGL(16, 16)) exit(3);
  druxBindTexture(nullptr, 0);
  exit(2);
}

TEST(TextureBind, NullRecordIsFatal)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(bindNull(), testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE), "DRUX error: error: NULL texture\n");
}

}  // namespace
