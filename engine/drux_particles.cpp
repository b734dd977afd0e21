// Points scattered uniformly over a mesh's triangles, and the float texture
// that holds their positions for vertex texture fetch.
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include "drux_core.h"
#include "drux_loadbar.h"
#include "drux_gl.h"
#include "drux_math.h"
#include "drux_mesh.h"
#include "drux_particles.h"
#include "drux_report.h"
#include "drux_rng.h"
#include "drux_target.h"

// Scatters random points over a mesh's triangles and packs them into a square float texture, one
// texel per particle. druxSampleSurface fills two arrays that growPoints enlarges and hands them
// to the caller; druxParticleTexels turns positions into texels and texture coordinates, and
// druxParticleTarget uploads those texels and frees them. The first two make no GL calls here and
// take their random state and report as arguments, while the last needs a current GL context.
// sampleMeshSurface and makeParticleTexture run the same steps on the shared druxRandState with a
// null report.
static float distance3(const float *a, const float *b)
{
  float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return sqrtf(dx * dx + dy * dy + dz * dz);
}

// Room for `needed` points in both arrays, grown by half again; 0 after
// "malloc fail" (the arrays stay as they were).
static int growPoints(float **positions, float **normals, int *capacity, int needed, druxReport *report)
{
  if (needed <= *capacity) return 1;
  // Growth by half covers `needed` because the caller asks for one point more than it has: 4096
  // becomes 6144, then 9216. The clamp is enough only because the caller tests the cap first.
  int grown = *capacity < 4096 ? 4096 : *capacity + *capacity / 2;
  if (grown > DRUX_MAX_PARTICLES) grown = DRUX_MAX_PARTICLES;
  size_t bytes = (size_t)grown * 3 * sizeof(float);
  float *p = (float *)realloc(*positions, bytes);
  // Each successful realloc is stored at once, since the old block may be gone. If only the
  // normals fail, positions is just larger than *capacity says.
  if (p) *positions = p;
  float *n = p ? (float *)realloc(*normals, bytes) : nullptr;
  if (n) *normals = n;
  if (!p || !n) {
    druxReportFatal(report, "malloc fail");
    return 0;
  }
  *capacity = grown;
  return 1;
}

int sampleMeshSurface(const Mesh *mesh, float density, int fixedCount, float **positions, float **normals,
                      int *count, float normalOffset, int centreFlag, float scale)
{
  return druxSampleSurface(mesh, density, fixedCount, positions, normals, count, normalOffset, centreFlag, scale,
                           &druxRandState, nullptr);
}

int druxSampleSurface(const Mesh *mesh, float density, int fixedCount, float **positions, float **normals,
                      int *count, float normalOffset, int centreFlag, float scale, unsigned *rng,
                      druxReport *report)
{
  // The points go straight into arrays that grow with them, so the memory
  // follows the mesh instead of the cap.
  float *outPositions = nullptr, *outNormals = nullptr;
  int total = 0, full = 0, capacity = 0;
  for (int t = 0; mesh && t < mesh->triangleCount && !full; t++) {
    const unsigned *tri = mesh->triangles + (size_t)t * 3;
    const float *A = mesh->positions + tri[0] * 3, *B = mesh->positions + tri[1] * 3,
                *C = mesh->positions + tri[2] * 3;
    const float *NA = mesh->normals + tri[0] * 3, *NB = mesh->normals + tri[1] * 3,
                *NC = mesh->normals + tri[2] * 3;
    // The squared perimeter stands in for the area, as both grow with the square of the size. A
    // 3-4-5 triangle at density 0.5 gets 12 * 12 * 0.5 + 1 = 73 points. A non-zero fixedCount is a
    // count per triangle, not for the mesh.
    float perimeter = distance3(A, B) + distance3(B, C) + distance3(C, A);
    // Counts beyond the cap end the run anyway; clamping keeps the conversion defined.
    double wanted = fixedCount ? (double)fixedCount : (double)(perimeter * perimeter * density + 1.0f);
    // One more than the cap is enough to reach the cap test below and report; exactly the cap
    // still fits.
    int points = wanted > DRUX_MAX_PARTICLES + 1.0 ? DRUX_MAX_PARTICLES + 1 : (int)wanted;
    for (int k = 0; k < points; k++) {
      float u = druxRandfOn(rng), v = druxRandfOn(rng);
      // Pairs beyond the diagonal are mirrored back into the triangle, so no draw is rejected:
      // (0.75, 0.5) becomes (0.25, 0.5).
      if (u + v > 1.0f) {
        u = 1.0f - u;
        v = 1.0f - v;
      }
      if (total == DRUX_MAX_PARTICLES) {
        // The count grows with the surface: say where it ran out, in which mesh, and of what.
        druxReportFatalf(report,
                         "oh shite, ran out of bling: more than %d points at triangle %d of %d in %s "
                         "(the points grow with the surface area; a smaller or simpler mesh fits)",
                         DRUX_MAX_PARTICLES, t + 1, mesh->triangleCount, druxMeshSource(mesh));
        full = 1;   // override: the run stops at the cap
        break;
      }
      if (!growPoints(&outPositions, &outNormals, &capacity, total + 1, report)) {
        full = 1;   // override: the points so far are kept
        break;
      }
      float *p = outPositions + (size_t)total * 3, *m = outNormals + (size_t)total * 3;
      for (int c = 0; c < 3; c++) {
        p[c] = A[c] + u * (B[c] - A[c]) + v * (C[c] - A[c]);
        m[c] = NA[c] + u * (NB[c] - NA[c]) + v * (NC[c] - NA[c]);
      }
      for (int c = 0; c < 3; c++) {
        // The offset comes before the scale and so is scaled too: a coordinate of 5 with normal 1,
        // offset 0.5, centre 2 and scale 2 goes 5.5, 3.5, 7. The interpolated normal is not
        // renormalised, so its length affects the offset.
        p[c] = p[c] + normalOffset * m[c];
        if (centreFlag) p[c] = p[c] - mesh->centre[c];
        p[c] = p[c] * scale;
      }
      total++;
    }
  }
  // Trimmed to the points made (an empty run still gets two buffers).
  if (total == 0) {
    free(outPositions);
    free(outNormals);
    outPositions = (float *)druxReportMalloc(report, 1);
    outNormals = (float *)druxReportMalloc(report, 1);
  } else if (total < capacity) {
    size_t bytes = (size_t)total * 3 * sizeof(float);
    // A failed shrink leaves the old block valid, so the old pointer is kept.
    float *p = (float *)realloc(outPositions, bytes);
    if (p) outPositions = p;
    float *n = (float *)realloc(outNormals, bytes);
    if (n) outNormals = n;
  }
  *positions = outPositions;
  *normals = outNormals;
  *count = total;
  return total;
}

druxTarget *makeParticleTexture(const float *positions, int count, float **texcoords)
{
  int n = 1;
  float *texels = druxParticleTexels(positions, count, &n, texcoords, &druxRandState, nullptr);
  return druxParticleTarget(n, texels);
}

float *druxParticleTexels(const float *positions, int count, int *side, float **texcoords, unsigned *rng,
                          druxReport *report)
{
  // The smallest square that holds them: 5 points give n = 3, with 4 texels left at zero.
  int n = (int)ceil(sqrt((double)count));
  if (n < 1) n = 1;   // no points still makes a valid 1 x 1 texture
  *side = n;
  size_t texels = (size_t)n * n;
  float *data = (float *)druxReportMalloc(report, texels * 4 * sizeof(float));
  if (data) {
    memset(data, 0, texels * 4 * sizeof(float));
    for (int k = 0; k < count; k++) {
      data[k * 4 + 0] = positions[k * 3 + 0];
      data[k * 4 + 1] = positions[k * 3 + 1];
      data[k * 4 + 2] = positions[k * 3 + 2];
      data[k * 4 + 3] = druxRandfOn(rng);
    }
  }
  float *coords = (float *)druxReportMalloc(report, (size_t)count * 3 * sizeof(float));
  if (coords) {
    // Half a texel moves each coordinate to its texel's centre, away from edges where rounding
    // could pick a neighbour. With n = 4, particle 6 is row 1, column 2, so (0.625, 0.375).
    float half = (float)(0.5 / n);
    for (int k = 0; k < count; k++) {
      int i = k / n, j = k % n;
      coords[k * 3 + 0] = half + (float)j / n;
      coords[k * 3 + 1] = half + (float)i / n;
      coords[k * 3 + 2] = 0.0f;
    }
  }
  *texcoords = coords;
  return data;
}

druxTarget *druxParticleTarget(int n, float *texels)
{
  druxTarget *target = (druxTarget *)druxMalloc(sizeof(druxTarget));
  if (!target) {
    free(texels);
    return nullptr;
  }
  memset(target, 0, sizeof(druxTarget));
  target->width = n;
  target->height = n;
  float *data = texels;
  glGenFramebuffersEXT(1, &target->framebuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->framebuffer);
  glGenRenderbuffersEXT(1, &target->depthbuffer);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, target->depthbuffer);
  glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, n, n);
  glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                               target->depthbuffer);
  glGenTextures(1, &target->colour0);
  glBindTexture(GL_TEXTURE_2D, target->colour0);
  // Blending texels would mix the positions of unrelated particles. The default minifying filter
  // would also need mipmaps, and only level 0 is uploaded.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  // The float format keeps coordinates outside 0..1 unclamped. Null texels, after a failed
  // allocation, still reserve the storage.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, n, n, 0, GL_RGBA, GL_FLOAT, data);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target->colour0, 0);
  druxTargetCheckStatus();
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  druxLoadingStep();
  free(data);
  return target;
}
