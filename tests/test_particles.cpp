// Surface sampling of a mesh and the float texture of particle positions.
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <stdio.h>
#include <unistd.h>  // rmdir
#include <string>
#include <vector>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_math.h"
#include "drux_obj.h"
#include "drux_particles.h"
#include "gl_context.h"
#include "override.h"

namespace {

// A hand-made mesh record: sampling reads only its arrays and centre.
struct TestMesh {
  // The vectors own the storage and mesh only points into it, so the pointers hold while this
  // object lives and its vectors are not resized.
  std::vector<float> positions, normals;
  std::vector<unsigned> triangles;
  Mesh mesh{};
  TestMesh(std::vector<float> p, std::vector<float> n, std::vector<unsigned> t)
      : positions(p), normals(n), triangles(t)
  {
    // Three floats make a vertex and three indices a triangle: nine position floats give a
    // vertexCount of 3.
    mesh.vertexCount = (int)positions.size() / 3;
    mesh.triangleCount = (int)triangles.size() / 3;
    mesh.positions = positions.data();
    mesh.normals = normals.data();
    mesh.triangles = triangles.data();
  }
};

}  // namespace

TEST(SurfaceSampling, PointsPerTriangleFollowThePerimeter)
{
  const float side = 0.05f / 3.0f;   // equilateral, perimeter 0.05
  // The height of an equilateral triangle is its side times half the square root of 3.
  const float h = side * 0.8660254f;
  struct Case { const char *name; std::vector<float> positions; int fixedCount; int expected; };
  // The first expectation squares the perimeter, 0.05 * 0.05 = 0.0025; times the density 4096 that
  // is 10.24, plus 1 is 11.24, cut to 11. A degenerate triangle has perimeter 0 and still gets the
  // one point. The last triangle is large, so its 5 can come only from the fixed count.
  const Case cases[] = {
      {"perimeter 0.05", {0, 0, 0, side, 0, 0, side / 2, h, 0}, 0, 11},   // trunc(0.0025 * 4096 + 1)
      {"degenerate", {1, 2, 3, 1, 2, 3, 1, 2, 3}, 0, 1},
      {"fixed count", {0, 0, 0, 10, 0, 0, 0, 10, 0}, 5, 5},
  };
  for (const Case &c : cases) {
    TestMesh m(c.positions, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2});
    float *positions = nullptr, *normals = nullptr;
    int count = -1;
    // Seeding inside the loop gives each case the same random sequence, whatever ran before it.
    druxRandState = 7;
    // No offset, no centring and a scale of 1 keep the points in mesh coordinates, so they can be
    // compared with the corners directly.
    int result = sampleMeshSurface(&m.mesh, 4096, c.fixedCount, &positions, &normals, &count, 0, 0, 1);
    EXPECT_EQ(result, c.expected) << c.name;
    EXPECT_EQ(count, c.expected) << c.name;
    for (int k = 0; k < count; k++) {
      // Inside the triangle: non-negative barycentric weights (up to the generator's overshoot).
      const float *p = positions + k * 3;
      const float *a = &c.positions[0], *b = &c.positions[3], *d = &c.positions[6];
      float ex = b[0] - a[0], ey = b[1] - a[1], fx = d[0] - a[0], fy = d[1] - a[1];
      // Twice the signed area in the xy plane; it is zero for the degenerate case, which must not
      // reach the divisions below.
      float det = ex * fy - ey * fx;
      if (det != 0) {
        // Cramer's rule solves p - a = u * (b - a) + v * (d - a); the weight of corner a is what
        // remains, 1 - u - v.
        float u = ((p[0] - a[0]) * fy - (p[1] - a[1]) * fx) / det;
        float v = (ex * (p[1] - a[1]) - ey * (p[0] - a[0])) / det;
        EXPECT_GE(u, -1e-3f) << c.name;
        EXPECT_GE(v, -1e-3f) << c.name;
        EXPECT_LE(u + v, 1.0f + 1e-3f) << c.name;
      } else {
        EXPECT_EQ(p[0], 1.0f);
        EXPECT_EQ(p[1], 2.0f);
        EXPECT_EQ(p[2], 3.0f);
      }
      EXPECT_FLOAT_EQ(normals[k * 3 + 2], 1.0f);
    }
    // The sampler hands over new arrays on each call, and the caller frees them.
    free(positions);
    free(normals);
  }
}

TEST(SurfaceSampling, OffsetCentreAndScaleApplyInOrder)
{
  // All corners lie at the origin, so the random position inside the triangle cannot affect the
  // result. The normals have length 2 to show that the offset uses them as they are.
  TestMesh m({0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 2, 0, 0, 2, 0, 0, 2}, {0, 1, 2});
  m.mesh.centre[0] = 1;
  m.mesh.centre[1] = 2;
  m.mesh.centre[2] = 3;
  float *positions, *normals;
  int count;
  // In z the steps give 0 + 0.5 * 2 = 1, then 1 - 3 = -2, then -2 * 3 = -6. Scaling before
  // centring would give 3 - 3 = 0 instead.
  sampleMeshSurface(&m.mesh, 1, 1, &positions, &normals, &count, 0.5f, 1, 3.0f);
  ASSERT_EQ(count, 1);
  // ((0 + 0.5 * (0, 0, 2)) - (1, 2, 3)) * 3
  EXPECT_FLOAT_EQ(positions[0], -3.0f);
  EXPECT_FLOAT_EQ(positions[1], -6.0f);
  EXPECT_FLOAT_EQ(positions[2], -6.0f);
  EXPECT_FLOAT_EQ(normals[2], 2.0f) << "normals are not normalised";
  free(positions);
  free(normals);
}

TEST(SurfaceSampling, CapStopsTheRunUnderTheOverride)
{
  TestMesh m({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1}, {0, 1, 2, 0, 1, 2});
  setOverride();
  ::testing::internal::CaptureStderr();
  float *positions, *normals;
  int count;
  // The first triangle takes 1048574 points and leaves room for two, so the second must hit the
  // cap; the call still returns, with count at the cap.
  sampleMeshSurface(&m.mesh, 0, DRUX_MAX_PARTICLES - 2, &positions, &normals, &count, 0, 0, 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  clearOverride();
  EXPECT_EQ(count, DRUX_MAX_PARTICLES);
  // The second triangle's sampling reaches the cap.
  EXPECT_EQ(err, "DRUX error: oh shite, ran out of bling: more than 1048576 points at triangle 2 of 2 in a generated "
                 "mesh (the points grow with the surface area; a smaller or simpler mesh fits)\n");
  free(positions);
  free(normals);
}

// A mesh read from a file names that file when it runs out: any OBJ can
// (a 12-triangle cube of side 20 asks for millions of points at the demo's
// density), and the demo's own logo names its own.
TEST(SurfaceSampling, CapMessageNamesTheMeshFile)
{
  // mkdtemp writes the final name over the X characters, so this must be a writable array.
  char dir[] = "/tmp/quenzal-particles-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string cube = std::string(dir) + "/big-cube.obj";
  FILE *f = fopen(cube.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fputs("g cube\nv 0 0 0\nv 20 0 0\nv 20 20 0\nv 0 20 0\nv 0 0 20\nv 20 0 20\nv 20 20 20\nv 0 20 20\n"
        "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n", f);
  fclose(f);
  struct Case { std::string path; int fixedCount; };
  // Half a cube face has perimeter 20 + 20 + 28.28 = 68.28; squared and times 4096 that is about
  // 19 million points, so the first triangle alone passes the cap. The logo gets there at any
  // size, through a fixed count one above the cap.
  const Case cases[] = {
      {cube, 0},                                       // by its surface, as the demo samples
      {"data/quenzal-logo-text2.obj", DRUX_MAX_PARTICLES + 1},
  };
  setOverride();
  for (const Case &c : cases) {
    ObjModel *model = druxParseOBJ(c.path.c_str(), 0, nullptr);
    const Mesh *mesh = model->groups[0];
    float *positions = nullptr, *normals = nullptr;
    int count = 0;
    ::testing::internal::CaptureStderr();
    sampleMeshSurface(mesh, 4096.0f, c.fixedCount, &positions, &normals, &count, 0, 0, 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(count, DRUX_MAX_PARTICLES) << c.path;
    EXPECT_EQ(err, "DRUX error: oh shite, ran out of bling: more than 1048576 points at triangle 1 of " +
                       std::to_string(mesh->triangleCount) + " in " + c.path +
                       " (the points grow with the surface area; a smaller or simpler mesh fits)\n");
    free(positions);
    free(normals);
  }
  clearOverride();
  // rmdir removes only an empty directory, so the file goes first.
  remove(cube.c_str());
  rmdir(dir);
}

TEST(ParticleTexture, TexelLayoutAndCoordinates)
{
  ASSERT_TRUE(testOpenGL(64, 36));
  std::vector<float> positions(10 * 3);
  // Point k holds 3k, 3k + 1 and 3k + 2, so a swapped component or a misplaced point shows.
  for (int k = 0; k < 30; k++) positions[k] = (float)k;
  druxRandState = 99;
  int steps = druxLoadingCount;
  float *texcoords = nullptr;
  druxTarget *target = makeParticleTexture(positions.data(), 10, &texcoords);
  EXPECT_EQ(druxLoadingCount, steps + 1);
  // Ten points do not fit in 3 by 3 texels; 4 by 4 leaves six spare.
  ASSERT_EQ(target->width, 4);
  ASSERT_EQ(target->height, 4);
  EXPECT_NE(target->framebuffer, 0u);
  EXPECT_NE(target->depthbuffer, 0u);
  // Point 9 sits at column 1, row 2.
  EXPECT_FLOAT_EQ(texcoords[9 * 3 + 0], 0.375f);
  // Coordinates address texel centres: (1 + 0.5) / 4 = 0.375 across and (2 + 0.5) / 4 = 0.625 up.
  EXPECT_FLOAT_EQ(texcoords[9 * 3 + 1], 0.625f);
  EXPECT_EQ(texcoords[9 * 3 + 2], 0.0f);
  EXPECT_FLOAT_EQ(texcoords[0], 0.125f);

  glBindTexture(GL_TEXTURE_2D, target->colour0);
  GLint format = 0, minFilter = 0, wrap = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
  EXPECT_EQ(format, GL_RGBA32F_ARB);
  // Linear filtering would blend the positions of unrelated neighbouring particles.
  EXPECT_EQ(minFilter, GL_NEAREST);
  EXPECT_EQ(wrap, GL_REPEAT);
  std::vector<float> texels(4 * 4 * 4);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
  // The same seed as before the call replays the sequence, so the loop must draw exactly once per
  // point to stay in step.
  druxRandState = 99;
  for (int k = 0; k < 10; k++) {
    // Rows of four texels with four floats each: point 9 starts at float (2 * 4 + 1) * 4 = 36.
    const float *t = &texels[((k / 4) * 4 + k % 4) * 4];
    EXPECT_EQ(t[0], positions[k * 3 + 0]);
    EXPECT_EQ(t[1], positions[k * 3 + 1]);
    EXPECT_EQ(t[2], positions[k * 3 + 2]);
    EXPECT_EQ(t[3], druxRandf()) << "one random value per point, in point order";
  }
  GLint bound = -1;
  // The window's framebuffer must be bound again after the texture is made; starting from -1 keeps
  // a failed query from passing.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
  EXPECT_EQ(bound, 0);
  free(texcoords);
}
