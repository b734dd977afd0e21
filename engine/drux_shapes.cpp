// The engine's primitive meshes: a flat-shaded textured box and a UV sphere.
#include <math.h>
#include "drux_core.h"
#include "drux_mesh.h"

// Fills position, texture coordinate and index arrays for a box or a sphere and passes them with
// their counts to druxCreateMesh. The box comes from fixed tables and spans -s to s on each axis;
// the sphere has radius 1 and is computed from two angles. Both return null when an array is
// missing.
Mesh *druxBox(float s, unsigned flags)
{
  // Four corners per face; triangles counter-clockwise seen from outside.
  static const signed char corners[24][3] = {
      {-1, 1, -1}, {1, 1, -1},  {1, 1, 1},   {-1, 1, 1},    // top
      {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1},   // bottom
      {-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},   // back
      {-1, -1, 1}, {1, -1, 1},  {1, 1, 1},   {-1, 1, 1},    // front
      {1, -1, -1}, {1, -1, 1},  {1, 1, 1},   {1, 1, -1},    // right
      {-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1},   // left
  };
  // Opposite faces list their corners in the same order, so one of each pair swaps its last two
  // indices to keep facing outward.
  static const unsigned faces[12][3] = {
      {0, 2, 1},    {0, 3, 2},    {4, 5, 6},    {4, 6, 7},    {8, 10, 9},   {8, 11, 10},
      {12, 13, 14}, {12, 14, 15}, {16, 18, 17}, {16, 19, 18}, {20, 21, 22}, {20, 22, 23},
  };
  static const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  float *positions = (float *)druxMalloc(sizeof(float) * 24 * 3);
  float *texcoords = (float *)druxMalloc(sizeof(float) * 24 * 3);
  unsigned *triangles = (unsigned *)druxMalloc(sizeof(unsigned) * 12 * 3);
  if (!positions || !texcoords || !triangles) return nullptr;
  for (int v = 0; v < 24; v++) {
    for (int k = 0; k < 3; k++) positions[v * 3 + k] = corners[v][k] * s;
    // The remainder gives every face the whole texture: vertex 6 is its face's corner 2, at (1,
    // 1).
    texcoords[v * 3 + 0] = uv[v % 4][0];
    texcoords[v * 3 + 1] = uv[v % 4][1];
    texcoords[v * 3 + 2] = 0.0f;
  }
  for (int t = 0; t < 12; t++)
    for (int k = 0; k < 3; k++) triangles[t * 3 + k] = faces[t][k];
  return druxCreateMesh(triangles, positions, texcoords, 24, 12, flags);
}

Mesh *druxSphere(int n, int m, unsigned flags)
{
  if (n < 1 || m < 1) {
    druxFatalf("sphere needs at least 1 slice and 1 stack (%d, %d)", n, m);
    return nullptr;
  }
  // The extra column repeats the first position with texture coordinate 1 instead of 0, so the
  // texture closes at the seam. For n = 4 and m = 2 this makes 15 vertices and 16 triangles.
  int vertexCount = (n + 1) * (m + 1), triangleCount = 2 * n * m;
  float *positions = (float *)druxMalloc(sizeof(float) * 3 * (size_t)vertexCount);
  float *texcoords = (float *)druxMalloc(sizeof(float) * 3 * (size_t)vertexCount);
  unsigned *triangles = (unsigned *)druxMalloc(sizeof(unsigned) * 3 * (size_t)triangleCount);
  if (!positions || !texcoords || !triangles) return nullptr;
  for (int i = 0; i <= m; i++)
    for (int k = 0; k <= n; k++) {
      int v = i * (n + 1) + k;
      float theta = (float)(2 * k * PI / (float)n);
      // Rows run from the top pole down to the bottom one, where all vertices of a row meet in a
      // point.
      float phi = (float)(i * PI / m);
      positions[v * 3 + 0] = (float)(sin((double)theta) * sin((double)phi));
      positions[v * 3 + 1] = (float)cos((double)phi);
      positions[v * 3 + 2] = (float)(sin((double)phi) * cos((double)theta));
      texcoords[v * 3 + 0] = (float)k / n;
      texcoords[v * 3 + 1] = (float)i / m;
      texcoords[v * 3 + 2] = 0.0f;
    }
  unsigned *t = triangles;
  for (int i = 0; i < m; i++)
    for (int k = 0; k < n; k++) {
      // d is a cell's upper corner and d + row the one below it. With n = 4, i = 1 and k = 2, d is
      // 7 and the triangles are 7, 12, 13 and 7, 13, 8.
      unsigned d = (unsigned)(i * (n + 1) + k), row = (unsigned)(n + 1);
      *t++ = d;
      *t++ = d + row;
      *t++ = d + row + 1;
      *t++ = d;
      *t++ = d + row + 1;
      *t++ = d + 1;
    }
  return druxCreateMesh(triangles, positions, texcoords, vertexCount, triangleCount, flags);
}
