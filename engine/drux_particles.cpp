// Points scattered uniformly over a mesh's triangles, and the float texture
// that holds their positions for vertex texture fetch.
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_math.h"
#include "drux_particles.h"
#include "drux_target.h"

static float workPositions[DRUX_MAX_PARTICLES * 3];
static float workNormals[DRUX_MAX_PARTICLES * 3];

static float distance3(const float *a, const float *b)
{
  float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return sqrtf(dx * dx + dy * dy + dz * dz);
}

int sampleMeshSurface(const Mesh *mesh, float density, int fixedCount, float **positions, float **normals,
                      int *count, float normalOffset, int centreFlag, float scale)
{
  int total = 0, full = 0;
  for (int t = 0; mesh && t < mesh->triangleCount && !full; t++) {
    const unsigned *tri = mesh->triangles + (size_t)t * 3;
    const float *A = mesh->positions + tri[0] * 3, *B = mesh->positions + tri[1] * 3,
                *C = mesh->positions + tri[2] * 3;
    const float *NA = mesh->normals + tri[0] * 3, *NB = mesh->normals + tri[1] * 3,
                *NC = mesh->normals + tri[2] * 3;
    float perimeter = distance3(A, B) + distance3(B, C) + distance3(C, A);
    // Counts beyond the cap end the run anyway; clamping keeps the conversion defined.
    double wanted = fixedCount ? (double)fixedCount : (double)(perimeter * perimeter * density + 1.0f);
    int points = wanted > DRUX_MAX_PARTICLES + 1.0 ? DRUX_MAX_PARTICLES + 1 : (int)wanted;
    for (int k = 0; k < points; k++) {
      float u = druxRandf(), v = druxRandf();
      if (u + v > 1.0f) {
        u = 1.0f - u;
        v = 1.0f - v;
      }
      if (total == DRUX_MAX_PARTICLES) {
        druxFatal("oh shite, ran out of bling");
        full = 1;   // override: the run stops at the cap
        break;
      }
      float *p = workPositions + (size_t)total * 3, *m = workNormals + (size_t)total * 3;
      for (int c = 0; c < 3; c++) {
        p[c] = A[c] + u * (B[c] - A[c]) + v * (C[c] - A[c]);
        m[c] = NA[c] + u * (NB[c] - NA[c]) + v * (NC[c] - NA[c]);
      }
      for (int c = 0; c < 3; c++) {
        p[c] = p[c] + normalOffset * m[c];
        if (centreFlag) p[c] = p[c] - mesh->centre[c];
        p[c] = p[c] * scale;
      }
      total++;
    }
  }
  size_t bytes = (size_t)total * 3 * sizeof(float);
  *positions = (float *)druxMalloc(bytes);
  *normals = (float *)druxMalloc(bytes);
  if (*positions) memcpy(*positions, workPositions, bytes);
  if (*normals) memcpy(*normals, workNormals, bytes);
  *count = total;
  return total;
}

druxTarget *makeParticleTexture(const float *positions, int count, float **texcoords)
{
  int n = (int)ceil(sqrt((double)count));
  if (n < 1) n = 1;   // no points still makes a valid 1 x 1 texture
  druxTarget *target = (druxTarget *)druxMalloc(sizeof(druxTarget));
  if (!target) return nullptr;
  memset(target, 0, sizeof(druxTarget));
  target->width = n;
  target->height = n;

  size_t texels = (size_t)n * n;
  float *data = (float *)druxMalloc(texels * 4 * sizeof(float));
  if (data) {
    memset(data, 0, texels * 4 * sizeof(float));
    for (int k = 0; k < count; k++) {
      data[k * 4 + 0] = positions[k * 3 + 0];
      data[k * 4 + 1] = positions[k * 3 + 1];
      data[k * 4 + 2] = positions[k * 3 + 2];
      data[k * 4 + 3] = druxRandf();
    }
  }
  float *coords = (float *)druxMalloc((size_t)count * 3 * sizeof(float));
  if (coords) {
    float half = (float)(0.5 / n);
    for (int k = 0; k < count; k++) {
      int i = k / n, j = k % n;
      coords[k * 3 + 0] = half + (float)j / n;
      coords[k * 3 + 1] = half + (float)i / n;
      coords[k * 3 + 2] = 0.0f;
    }
  }
  *texcoords = coords;

  glGenFramebuffersEXT(1, &target->framebuffer);
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, target->framebuffer);
  glGenRenderbuffersEXT(1, &target->depthbuffer);
  glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, target->depthbuffer);
  glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, n, n);
  glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                               target->depthbuffer);
  glGenTextures(1, &target->colour0);
  glBindTexture(GL_TEXTURE_2D, target->colour0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F_ARB, n, n, 0, GL_RGBA, GL_FLOAT, data);
  glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, target->colour0, 0);
  druxTargetCheckStatus();
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
  druxLoadingStep();
  free(data);
  return target;
}
