// Drawing without programs of the engine's: immediate mode with quads and
// polygons split into triangles, fixed-function texturing, texture
// matrices, coordinate generation and the alpha test, display lists
// replayed from their own buffers, and array draws from client memory and
// from buffer objects.
#include <gtest/gtest.h>
#include <string.h>
#include <vector>
#include "gles_primitive.h"
#include "gles_suite.h"
#include "gles_test_context.h"

namespace {

constexpr int SIZE = 32;

class GlesDraw : public GlesSuite<SIZE> {
protected:
  void SetUp() override
  {
    GlesSuite::SetUp();
    for (int u = 3; u >= 0; u--) {
      glesActiveTexture(GL_TEXTURE0 + (GLenum)u);
      glesDisable(GL_TEXTURE_2D);
      glesDisable(GL_TEXTURE_3D);
      glesDisable(GL_TEXTURE_GEN_S);
      glesDisable(GL_TEXTURE_GEN_T);
      glesMatrixMode(GL_TEXTURE);
      glesLoadIdentity();
    }
    glesMatrixMode(GL_MODELVIEW);
    glesGetError();
  }
  void TearDown() override { EXPECT_EQ(glesGetError(), (GLenum)GL_NO_ERROR); }
};

// Pixel centre of the picture point (x, y) in -1..1.
GlesPixel at(float x, float y)
{
  return glesTestPixel((int)((x + 1) / 2 * SIZE), (int)((y + 1) / 2 * SIZE));
}

int lit(const GlesPixel &p) { return p.r > 128 || p.g > 128 || p.b > 128; }

TEST(GlesPrimitive, QuadsAndPolygonsSplitAsTheDesktopPathSplitsThem)
{
  const struct {
    GLenum mode;
    int count;
    std::vector<int> order;
  } cases[] = {
    {GL_QUADS, 4, {0, 1, 3, 1, 2, 3}},
    {GL_QUADS, 9, {0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7}},   // a trailing part is dropped
    {GL_POLYGON, 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
    {GL_POLYGON, 2, {}},
  };
  for (const auto &c : cases) {
    int n = glesPrimitiveTriangleCount(c.mode, c.count);
    ASSERT_EQ(n, (int)c.order.size()) << c.mode << " " << c.count;
    std::vector<int> order((size_t)n);
    glesPrimitiveTriangles(c.mode, c.count, order.data());
    EXPECT_EQ(order, c.order);
  }
}

TEST_F(GlesDraw, QuadsAndAPolygonCoverWhatTheyShould)
{
  // Two quads in one primitive: the left and the right quarter.
  glesColor3f(1, 0, 0);
  glesBegin(GL_QUADS);
  glesVertex2f(-1, -1);
  glesVertex2f(-0.5f, -1);
  glesVertex2f(-0.5f, 1);
  glesVertex2f(-1, 1);
  glesVertex2f(0.5f, -1);
  glesVertex2f(1, -1);
  glesVertex2f(1, 1);
  glesVertex2f(0.5f, 1);
  glesEnd();
  EXPECT_TRUE(lit(at(-0.8f, 0.9f)));
  EXPECT_TRUE(lit(at(0.8f, -0.9f)));
  EXPECT_FALSE(lit(at(0, 0)));
  // A diamond as GL_POLYGON in the middle.
  glesColor3f(0, 1, 0);
  glesBegin(GL_POLYGON);
  glesVertex2f(0, -0.4f);
  glesVertex2f(0.4f, 0);
  glesVertex2f(0, 0.4f);
  glesVertex2f(-0.4f, 0);
  glesEnd();
  GlesPixel centre = at(0, 0);
  EXPECT_EQ(centre.g, 255);
  EXPECT_FALSE(lit(at(0.35f, 0.35f)));   // beyond the diamond's edge
}

TEST_F(GlesDraw, VertexColoursAreClampedBeforeTheTextureModulatesThem)
{
  // A colour of 2 times a half-grey texel: 0.5 after GL's clamp, not 1.
  const unsigned char grey[4] = {128, 128, 128, 255};
  glesActiveTexture(GL_TEXTURE0);
  glesTestTexture(1, 1, grey);
  glesEnable(GL_TEXTURE_2D);
  glesColor4f(2, -1, 2, 1);
  glesTestSquare();
  GlesPixel p = at(0, 0);
  EXPECT_NEAR(p.r, 128, 1);
  EXPECT_EQ(p.g, 0);
  EXPECT_NEAR(p.b, 128, 1);
}

TEST_F(GlesDraw, TexturesModulateTheColourThroughTheTextureMatrix)
{
  // 2 x 2 texels: red, green / blue, white.
  const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  glesActiveTexture(GL_TEXTURE0);
  glesTestTexture(2, 2, texels);
  glesEnable(GL_TEXTURE_2D);
  glesColor4f(1, 0.5f, 1, 1);
  glesTestSquare();
  EXPECT_EQ(at(-0.5f, -0.5f).r, 255);
  EXPECT_NEAR(at(0.5f, -0.5f).g, 128, 1);   // green times 0.5
  EXPECT_EQ(at(-0.5f, 0.5f).b, 255);
  GlesPixel white = at(0.5f, 0.5f);
  EXPECT_EQ(white.r, 255);
  EXPECT_NEAR(white.g, 128, 1);
  // A texture matrix scaling by a half reads the first texel everywhere.
  glesMatrixMode(GL_TEXTURE);
  glesScalef(0.5f, 0.5f, 1);
  glesMatrixMode(GL_MODELVIEW);
  glesTestSquare();
  GlesPixel p = at(0.5f, 0.5f);
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g, 0);
  EXPECT_EQ(p.b, 0);
}

TEST_F(GlesDraw, AnIncompleteTextureTurnsItsUnitOffAsInGL)
{
  const unsigned char texels[16] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
  glesActiveTexture(GL_TEXTURE0);
  glesTestTexture(2, 2, texels);
  // Mipmapped filtering without level 1: incomplete.
  glesTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glesEnable(GL_TEXTURE_2D);
  glesColor3f(1, 1, 0);
  glesTestSquare();
  GlesPixel p = at(0, 0);
  EXPECT_EQ(p.r, 255);
  EXPECT_EQ(p.g, 255);
  EXPECT_EQ(p.b, 0);
}

TEST_F(GlesDraw, AlphaTestDropsFragmentsAtOrBelowTheReference)
{
  glesEnable(GL_ALPHA_TEST);
  glesAlphaFunc(GL_GREATER, 0.5f);
  glesBegin(GL_QUADS);
  glesColor4f(1, 1, 1, 0);
  glesVertex2f(-1, -1);
  glesColor4f(1, 1, 1, 1);
  glesVertex2f(1, -1);
  glesVertex2f(1, 1);
  glesColor4f(1, 1, 1, 0);
  glesVertex2f(-1, 1);
  glesEnd();
  glesDisable(GL_ALPHA_TEST);
  EXPECT_FALSE(lit(at(-0.9f, 0)));
  EXPECT_TRUE(lit(at(0.9f, 0)));
}

TEST_F(GlesDraw, ObjectLinearGenerationTakesTheCoordinateFromThePosition)
{
  // The engine's planes: s from x, t from z. A 2 x 1 texture, red left.
  const unsigned char texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
  glesActiveTexture(GL_TEXTURE0);
  glesTestTexture(2, 1, texels);
  glesEnable(GL_TEXTURE_2D);
  const float planeS[4] = {0.5f, 0, 0, 0.5f}, planeT[4] = {0, 0, 1, 0};
  glesTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glesTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
  glesTexGenfv(GL_S, GL_OBJECT_PLANE, planeS);
  glesTexGenfv(GL_T, GL_OBJECT_PLANE, planeT);
  glesEnable(GL_TEXTURE_GEN_S);
  glesEnable(GL_TEXTURE_GEN_T);
  glesBegin(GL_QUADS);   // no texture coordinates sent
  glesVertex2f(-1, -1);
  glesVertex2f(1, -1);
  glesVertex2f(1, 1);
  glesVertex2f(-1, 1);
  glesEnd();
  EXPECT_EQ(at(-0.5f, 0).r, 255);
  EXPECT_EQ(at(0.5f, 0).g, 255);
}

TEST_F(GlesDraw, ThreeDimensionalTexturesReadTheSliceOfR)
{
  // 1 x 1 x 2: slice 0 red, slice 1 blue, read at r = 0.75.
  const unsigned char texels[8] = {255, 0, 0, 255, 0, 0, 255, 255};
  GLuint t = 0;
  glesActiveTexture(GL_TEXTURE1);
  glesGenTextures(1, &t);
  glesBindTexture(GL_TEXTURE_3D, t);
  glesTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glesTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glesTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, 1, 1, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glesEnable(GL_TEXTURE_3D);
  glesBegin(GL_QUADS);
  glesMultiTexCoord3f(GL_TEXTURE1, 0.5f, 0.5f, 0.75f);
  glesVertex2f(-1, -1);
  glesVertex2f(1, -1);
  glesVertex2f(1, 1);
  glesVertex2f(-1, 1);
  glesEnd();
  glesDisable(GL_TEXTURE_3D);
  glesActiveTexture(GL_TEXTURE0);
  GlesPixel p = at(0, 0);
  EXPECT_EQ(p.r, 0);
  EXPECT_EQ(p.b, 255);
}

// A unit square of two triangles with texture coordinates on two units
// from one array, as the engine's meshes share theirs.
const float SQUARE_POSITIONS[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
const float SQUARE_TEXCOORDS[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
const unsigned SQUARE_TRIANGLES[6] = {0, 1, 2, 0, 2, 3};

GLuint compileSquare(std::vector<float> &positions)
{
  GLuint list = glesGenLists(1);
  glesEnableClientState(GL_VERTEX_ARRAY);
  glesVertexPointer(3, GL_FLOAT, 0, positions.data());
  for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
    glesClientActiveTexture(unit);
    glesEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glesTexCoordPointer(3, GL_FLOAT, 0, SQUARE_TEXCOORDS);
  }
  glesNewList(list, GL_COMPILE);
  glesDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, SQUARE_TRIANGLES);
  glesEndList();
  glesDisableClientState(GL_VERTEX_ARRAY);
  for (GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
    glesClientActiveTexture(unit);
    glesDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  return list;
}

TEST_F(GlesDraw, DisplayListsReplayTheirOwnCopyUnderTheCurrentMatrixAndColour)
{
  std::vector<float> positions(SQUARE_POSITIONS, SQUARE_POSITIONS + 12);
  GLuint list = compileSquare(positions);
  // Nothing was drawn while compiling, and the arrays can go.
  EXPECT_FALSE(lit(at(0.5f, 0.5f)));
  std::fill(positions.begin(), positions.end(), 0.0f);
  // The unit square at the upper right quarter, then moved to the lower left.
  glesColor3f(1, 0, 0);
  glesCallList(list);
  glesPushMatrix();
  glesTranslatef(-1, -1, 0);
  glesColor3f(0, 0, 1);
  glesCallList(list);
  glesPopMatrix();
  EXPECT_EQ(at(0.5f, 0.5f).r, 255);
  EXPECT_EQ(at(-0.5f, -0.5f).b, 255);
  EXPECT_FALSE(lit(at(-0.5f, 0.5f)));
  // GL leaves the current texture coordinates at the last vertex's.
  float tc[4];
  glesActiveTexture(GL_TEXTURE1);
  glesGetFloatv(GL_CURRENT_TEXTURE_COORDS, tc);
  glesActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(tc[0], 0.0f);
  EXPECT_EQ(tc[1], 1.0f);
  // A list never defined draws nothing and is no error.
  glesCallList(list + 100);
}

TEST_F(GlesDraw, ListsCarryTheirTextureCoordinatesToTheFixedFunction)
{
  std::vector<float> positions(SQUARE_POSITIONS, SQUARE_POSITIONS + 12);
  GLuint list = compileSquare(positions);
  const unsigned char texels[8] = {255, 0, 0, 255, 0, 255, 0, 255};
  glesActiveTexture(GL_TEXTURE0);
  glesTestTexture(2, 1, texels);
  glesEnable(GL_TEXTURE_2D);
  glesColor3f(1, 1, 1);
  glesCallList(list);
  EXPECT_EQ(at(0.2f, 0.5f).r, 255);
  EXPECT_EQ(at(0.8f, 0.5f).g, 255);
}

TEST_F(GlesDraw, ArrayDrawsFromClientMemoryAndFromBufferObjects)
{
  // Client memory, drawn from a first vertex past 0.
  const float positions[12] = {9, 9, -1, -1, 0, -1, 0, 0, -1, 0, 0, 0};
  const float colours[24] = {0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
  glesEnableClientState(GL_VERTEX_ARRAY);
  glesEnableClientState(GL_COLOR_ARRAY);
  glesVertexPointer(2, GL_FLOAT, 0, positions);
  glesColorPointer(4, GL_FLOAT, 0, colours);
  glesDrawArrays(GL_TRIANGLE_FAN, 1, 4);
  EXPECT_EQ(at(-0.5f, -0.5f).r, 255);
  // The same from a buffer object, moved right, in green.
  GLuint buffer = 0;
  glesGenBuffers(1, &buffer);
  glesBindBuffer(GL_ARRAY_BUFFER, buffer);
  glesBufferData(GL_ARRAY_BUFFER, sizeof(positions), positions, GL_STATIC_DRAW);
  glesVertexPointer(2, GL_FLOAT, 0, nullptr);
  glesBindBuffer(GL_ARRAY_BUFFER, 0);
  glesDisableClientState(GL_COLOR_ARRAY);
  glesColor3f(0, 1, 0);
  glesTranslatef(1, 0, 0);
  glesDrawArrays(GL_TRIANGLE_FAN, 1, 4);
  glesLoadIdentity();
  glesDisableClientState(GL_VERTEX_ARRAY);
  EXPECT_EQ(at(0.5f, -0.5f).g, 255);
  EXPECT_EQ(at(-0.5f, -0.5f).r, 255);
  glesDeleteBuffers(1, &buffer);
}

TEST_F(GlesDraw, SamplingTheTextureDrawnIntoIsReportedAsWebGLRefusesIt)
{
  GLuint fb = 0;
  glesGenFramebuffers(1, &fb);
  glesBindFramebuffer(GL_FRAMEBUFFER, fb);
  GLuint texture = glesTestTexture(4, 4, nullptr);
  glesFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
  glesEnable(GL_TEXTURE_2D);
  glesTestSquare();
  EXPECT_EQ(glesGetError(), (GLenum)GL_INVALID_OPERATION);
  // The same texture on a unit that is off is no loop.
  glesDisable(GL_TEXTURE_2D);
  glesTestSquare();
  EXPECT_EQ(glesGetError(), (GLenum)GL_NO_ERROR);
  glesBindFramebuffer(GL_FRAMEBUFFER, 0);
  glesDeleteFramebuffers(1, &fb);
}

}  // namespace
