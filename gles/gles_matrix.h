// The matrix stacks: model-view, projection and one texture stack per unit.
// Matrices are column-major floats, as GL keeps them. Every change gives
// the top a new serial, so a program knows whether its copy is current.
#pragma once
#include <stdint.h>
#include "gles_es.h"

struct GlesMatrix {
  float m[16];
  uint32_t serial;
  uint8_t identity;
};

// The tops of the stacks.
const GlesMatrix *glesModelview(void);
const GlesMatrix *glesProjection(void);
const GlesMatrix *glesTextureMatrix(int unit);
// Projection times model-view, and the normal matrix (the inverse transpose
// of model-view's upper 3 x 3, column-major 3 x 3), kept until either
// changes. The serial of the normal matrix is model-view's.
const GlesMatrix *glesModelviewProjection(void);
const float *glesNormalMatrix(void);
// The inverse of model-view (texture generation's eye planes).
void glesModelviewInverse(float out[16]);

// p = a * b (column-major), as Mesa multiplies: the same float operations.
void glesMatrixMultiply(float p[16], const float a[16], const float b[16]);

// Stack depths for queries (1 with nothing pushed).
int glesMatrixDepth(GLenum mode);
// Back to identity matrices and empty stacks.
void glesMatrixReset(void);
