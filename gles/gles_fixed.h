// Fixed-function drawing as small generated programs: vertex colour times
// the enabled texture units (GL_MODULATE), texture matrices, coordinate
// generation (object and eye linear, sphere and reflection maps), point
// sprite coordinates and the alpha test. One program per combination in
// use, made when first needed.
#pragma once
#include <stdint.h>
#include "gles_draw.h"

struct GlesFixedKey {
  uint8_t target[GLES_UNITS];    // 0 off, 2 a 2D texture, 3 a 3D texture
  uint8_t gen[GLES_UNITS][4];    // GLES_GEN_* per coordinate, 0 from the attribute
  uint8_t alphaFunc;             // 0 no test, else 1 + (func - GL_NEVER)
  uint8_t normalize;             // normals renormalised (sphere and reflection maps)
  uint8_t points;                // points: the vertex stage sets their size
  uint8_t replace;               // units whose coordinates are the point's
};

// The key for the current state and primitive.
void glesFixedKeyOf(GLenum mode, GlesFixedKey *key);
// The program text for a key (tests read it).
void glesFixedSource(const GlesFixedKey *key, char *vertex, size_t vertexRoom, char *fragment, size_t fragmentRoom);
// The program for the current state, made on first use; null if it cannot
// be built (reported).
GlesFeed *glesFixedFeed(GLenum mode);
// 1 when a texture the last program's enabled units sample is attached to
// the bound framebuffer.
int glesFixedSamplesTarget(void);
void glesFixedShutdown(void);
