// Mesh constructors, smooth normals across seams, display lists, box and sphere.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_mesh.h"
#include "gl_context.h"

namespace {

// The static local makes testOpenGL run once per process, whichever test comes first; later calls
// only check the stored result again.
void ensureGL()
{
  static int ok = testOpenGL(64, 64);
  ASSERT_TRUE(ok);
}

// Hands the mesh constructors malloc'd arrays instead of locals because a mesh can keep the
// pointer it is given, as the check that m->normals equals normals shows. The bytes are copied
// raw, so T must be a plain type such as float or unsigned.
template <typename T> T *copyOf(std::initializer_list<T> values)
{
  T *p = (T *)malloc(sizeof(T) * values.size());
  memcpy(p, values.begin(), sizeof(T) * values.size());
  return p;
}

float length3(const float *v) { return sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

TEST(MeshNormals, FaceNormalIsUnitAndOutwardForCounterClockwise)
{
  const float a[3] = {0, 0, 0}, b[3] = {2, 0, 0}, c[3] = {0, 3, 0};
  float n[3];
  // The edges (2, 0, 0) and (0, 3, 0) have the cross product (0, 0, 6), which shows both the
  // direction and the scaling to length 1.
  druxFaceNormal(a, b, c, n);
  EXPECT_FLOAT_EQ(n[0], 0);
  EXPECT_FLOAT_EQ(n[1], 0);
  EXPECT_FLOAT_EQ(n[2], 1);
  // One edge is zero here, so the cross product has no length to divide by; the result must be a
  // zero vector and not NaN.
  druxFaceNormal(a, a, c, n);   // two corners at one position
  EXPECT_EQ(n[0], 0);
  EXPECT_EQ(n[1], 0);
  EXPECT_EQ(n[2], 0);
}

// A roof of two faces whose shared edge was split into two vertex pairs.
TEST(MeshNormals, SeamVerticesShareOneSmoothNormal)
{
  ensureGL();
  // The same roof is built first without seam data, then with it, so the two results differ only
  // by what the seam arrays do.
  for (int withSeams = 0; withSeams < 2; withSeams++) {
    float *positions = copyOf<float>({-1, 0, 1, 0, 1, 1, 0, 1, -1,    // left face: 0, 1, 2
                                      0, 1, 1, 0, 1, -1, 1, 0, 1});    // right face: 3 = 1, 4 = 2, 5
    // The right face is wound 3, 5, 4 so that it also faces up: the face normals are about
    // (-0.707, 0.707, 0) and (0.707, 0.707, 0).
    unsigned *triangles = copyOf<unsigned>({0, 1, 2, 3, 5, 4});
    // The same faces with 3 replaced by 1 and 4 by 2, so both faces add their normals to the same
    // ridge vertices.
    unsigned *positionTriangles = withSeams ? copyOf<unsigned>({0, 1, 2, 1, 5, 2}) : nullptr;
    // Each pair names the split vertex first, then the one whose normal it shares; four entries
    // make the two pairs passed below.
    unsigned *seams = withSeams ? copyOf<unsigned>({3, 1, 4, 2}) : nullptr;
    Mesh *m = druxCreateObjMesh(triangles, positions, nullptr, nullptr, positionTriangles, seams, 6, 2,
                                withSeams ? 2 : 0, 0);
    const float *n = m->normals;
    if (withSeams) {
      for (int k = 0; k < 3; k++) {
        EXPECT_EQ(n[3 * 3 + k], n[1 * 3 + k]);
        EXPECT_EQ(n[4 * 3 + k], n[2 * 3 + k]);
      }
      // The ridge normal is the mean of both faces: straight up.
      EXPECT_NEAR(n[1 * 3 + 0], 0, 1e-6);
      EXPECT_NEAR(n[1 * 3 + 1], 1, 1e-6);
    } else {
      EXPECT_NEAR(n[1 * 3 + 0], -n[3 * 3 + 0], 1e-6) << "each side keeps its own face normal";
      // Two zero components would also pass the opposite-sign check above, so the slope itself is
      // checked: about 0.707 here.
      EXPECT_GT(fabsf(n[1 * 3 + 0]), 0.5f);
    }
    for (int v = 0; v < 6; v++) EXPECT_NEAR(length3(n + v * 3), 1.0f, 1e-6) << v;
  }
}

TEST(MeshNormals, GivenNormalsArePassedThroughUnnormalised)
{
  ensureGL();
  float *positions = copyOf<float>({0, 0, 0, 1, 0, 0, 0, 1, 0});
  // Lengths 2, 0.5 and 3, so any normalising would change the values.
  float *normals = copyOf<float>({0, 0, 2, 0, 0.5f, 0, 3, 0, 0});
  unsigned *triangles = copyOf<unsigned>({0, 1, 2});
  Mesh *m = druxCreateObjMesh(triangles, positions, nullptr, normals, nullptr, nullptr, 3, 1, 0, 0);
  EXPECT_EQ(m->normals, normals);
  const float expected[9] = {0, 0, 2, 0, 0.5f, 0, 3, 0, 0};
  for (int i = 0; i < 9; i++) EXPECT_EQ(m->normals[i], expected[i]);
}

TEST(MeshNormals, DegenerateFacesAddNothing)
{
  ensureGL();
  // Triangle 1 is a proper face; triangle 0 has two corners at one position;
  // vertex 3 belongs to no proper face.
  float *positions = copyOf<float>({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0});
  // The face without area comes first: a NaN from it would already be in the sums of vertices 1
  // and 2 when the proper face adds its normal.
  unsigned *triangles = copyOf<unsigned>({1, 3, 2, 0, 1, 2});
  Mesh *m = druxCreateMesh(triangles, positions, nullptr, 4, 2, 0);
  for (int v = 0; v < 3; v++) {
    EXPECT_FLOAT_EQ(m->normals[v * 3 + 2], 1.0f) << v;
    EXPECT_FALSE(std::isnan(m->normals[v * 3 + 0])) << v;
  }
  for (int k = 0; k < 3; k++) EXPECT_EQ(m->normals[3 * 3 + k], 0.0f);
}

TEST(Meshes, ConstructorComputesCentreCountsAndOneLoadingStep)
{
  ensureGL();
  // The counter is global and other meshes may have raised it, so only the increase is checked.
  int steps = druxLoadingCount;
  Mesh *box = druxBox(2.0f, 0);
  EXPECT_EQ(druxLoadingCount, steps + 1);
  // Six faces with four corners of their own: corners are not shared between faces, since each
  // needs a different flat normal. Two triangles per face give 12.
  EXPECT_EQ(box->vertexCount, 24);
  EXPECT_EQ(box->triangleCount, 12);
  EXPECT_NE(box->list, 0u);
  EXPECT_EQ(box->positionTriangles, nullptr);
  EXPECT_EQ(box->seamPairCount, 0);
  for (int k = 0; k < 3; k++) EXPECT_FLOAT_EQ(box->centre[k], 0.0f);
}

TEST(Meshes, BoxFacesAreFlatOutwardAndSpanTheHalfSize)
{
  ensureGL();
  Mesh *box = druxBox(2.0f, 0);
  for (int face = 0; face < 6; face++) {
    const float *n0 = box->normals + face * 4 * 3;
    // A flat box normal has one component of 1 or -1 and two zeros, so 0.5 separates them and
    // finds the axis the face looks along.
    int axis = fabsf(n0[0]) > 0.5f ? 0 : fabsf(n0[1]) > 0.5f ? 1 : 2;
    EXPECT_FLOAT_EQ(fabsf(n0[axis]), 1.0f) << face;
    for (int c = 0; c < 4; c++) {
      int v = face * 4 + c;
      const float *p = box->positions + v * 3, *n = box->normals + v * 3;
      for (int k = 0; k < 3; k++) {
        EXPECT_EQ(n[k], n0[k]) << "flat face " << face;
        EXPECT_FLOAT_EQ(fabsf(p[k]), 2.0f);
      }
      // On the face at -2 the normal is -1 and the product is still 2; a normal pointing inward
      // would give -2.
      EXPECT_FLOAT_EQ(p[axis] * n[axis], 2.0f) << "normal points outward on face " << face;
      const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
      EXPECT_EQ(box->texcoords[v * 3 + 0], uv[c][0]);
      EXPECT_EQ(box->texcoords[v * 3 + 1], uv[c][1]);
      EXPECT_EQ(box->texcoords[v * 3 + 2], 0.0f);
    }
  }
}

TEST(Meshes, SphereCountsPolesSeamAndNormals)
{
  ensureGL();
  Mesh *s = druxSphere(64, 64, 0);
  // 64 steps each way need 65 x 65 = 4225 vertices, as the last column repeats the first position
  // with texture coordinate 1. The faces number 64 x 64 x 2 = 8192, including those squeezed flat
  // at the pole.
  ASSERT_EQ(s->vertexCount, 4225);
  ASSERT_EQ(s->triangleCount, 8192);
  for (int k = 0; k <= 64; k++) {
    EXPECT_FLOAT_EQ(s->positions[k * 3 + 1], 1.0f);
    EXPECT_NEAR(s->positions[k * 3 + 0], 0.0f, 1e-6);
  }
  for (int i = 0; i <= 64; i++) {
    // Row i starts at vertex 65 * i and ends 64 later, so row 1 runs from 65 to 129.
    const float *first = s->positions + (i * 65) * 3, *last = s->positions + (i * 65 + 64) * 3;
    float d[3] = {first[0] - last[0], first[1] - last[1], first[2] - last[2]};
    EXPECT_LT(length3(d), 3e-5f) << "row " << i;
    EXPECT_EQ(s->texcoords[(i * 65) * 3], 0.0f);
    EXPECT_EQ(s->texcoords[(i * 65 + 64) * 3], 1.0f);
    EXPECT_FLOAT_EQ(s->texcoords[(i * 65) * 3 + 1], i / 64.0f);
  }
  // The engine's PI leaves the bottom row a tiny ring instead of a point.
  const float *bottom = s->positions + 64 * 65 * 3 + 16 * 3;
  EXPECT_GT(sqrtf(bottom[0] * bottom[0] + bottom[2] * bottom[2]), 5e-6f);
  EXPECT_NEAR(bottom[1], -1.0f, 1e-6);
  // Smooth normals point outward and are defined even at the poles. The
  // last vertex of the top row touches only faces with two corners at the
  // pole, so nothing is added to it and it keeps a zero normal.
  for (int k = 0; k < 3; k++) EXPECT_EQ(s->normals[64 * 3 + k], 0.0f);
  for (int v = 0; v < s->vertexCount; v++) {
    if (v == 64) continue;
    const float *p = s->positions + v * 3, *n = s->normals + v * 3;
    ASSERT_NEAR(length3(n), 1.0f, 1e-5) << v;
    // On a unit sphere around the origin the position is also the ideal normal, so their dot
    // product is close to 1.
    ASSERT_GT(p[0] * n[0] + p[1] * n[1] + p[2] * n[2], 0.99f) << v;
  }
  // The seam columns each see only their own faces.
  const float *n0 = s->normals + (32 * 65) * 3, *n64 = s->normals + (32 * 65 + 64) * 3;
  // Row 32 is the equator. The sphere leaves its seam unmerged, so the two normals differ although
  // the positions meet.
  EXPECT_NE(memcmp(n0, n64, sizeof(float) * 3), 0);
}

TEST(Meshes, DisplayListHoldsItsOwnCopy)
{
  ensureGL();
  Mesh *box = druxBox(0.5f, 0);
  // With identity matrices the half size of 0.5 covers pixels 16 to 48 of the 64, so (32, 32)
  // falls inside the box and (2, 2) outside. Depth test, culling, lighting and texturing are off
  // so that only the geometry and the white colour decide the pixels.
  auto draw = [&](unsigned char *centre, unsigned char *corner) {
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    glViewport(0, 0, 64, 64);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    druxCallMesh(box);
    glFinish();
    testReadPixels(32, 32, 1, 1, centre);
    testReadPixels(2, 2, 1, 1, corner);
  };
  unsigned char centre[4], corner[4];
  draw(centre, corner);
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(corner[0], 0);
  // Four times larger, the faces lie at 2 and -2, beyond the clip range of -1 to 1. A list that
  // read the live array would draw nothing and leave the centre black.
  for (int i = 0; i < 24 * 3; i++) box->positions[i] *= 4.0f;   // the list keeps the old size
  draw(centre, corner);
  EXPECT_EQ(centre[0], 255);
  EXPECT_EQ(corner[0], 0);
}

TEST(Meshes, ResetClientArraysDisablesEveryArray)
{
  ensureGL();
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  for (int unit : {0, 1, 2, 3, 7}) {
    // The texture coordinate array has a separate switch per unit, reached only through the
    // selected client unit.
    glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  }
  druxResetClientArrays();
  EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
  GLint active = 0;
  glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE_ARB, &active);
  // The loop above left unit 7 selected, so the reset must select unit 0 itself.
  EXPECT_EQ(active, GL_TEXTURE0_ARB);
  for (int unit : {0, 1, 2, 3, 7}) {
    glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY)) << unit;
  }
  // The checking loop moved the selection again; later tests share this context and expect unit 0.
  glClientActiveTextureARB(GL_TEXTURE0_ARB);
}

TEST(Meshes, DrawMeshAppliesThePresetAndRestoresState)
{
  ensureGL();
  Mesh *box = druxBox(0.5f, 0);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  glViewport(0, 0, 64, 64);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4f(1, 1, 1, 1);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT_AND_BACK);   // would hide everything if the preset did not set culling
  glDisable(GL_DEPTH_TEST);
  druxDrawMesh(box, DRUX_NOCULL | DRUX_NODEPTH);
  glFinish();
  unsigned char centre[4];
  testReadPixels(32, 32, 1, 1, centre);
  EXPECT_EQ(centre[0], 255);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << "state comes back after the draw";
  GLint cull = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &cull);
  EXPECT_EQ(cull, GL_FRONT_AND_BACK);
  // Culling goes back to the GL defaults, or later tests in the shared context would inherit a
  // mode that hides all faces.
  glDisable(GL_CULL_FACE);
  glCullFace(GL_BACK);
}
