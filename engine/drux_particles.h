// Points scattered over a mesh's surface and their float position texture.
#pragma once
#include "drux_types.h"

constexpr int DRUX_MAX_PARTICLES = 1048576;

// Returns the point count; positions and normals are druxMalloc'ed count * 3 floats.
int sampleMeshSurface(const Mesh *mesh, float density, int fixedCount, float **positions, float **normals,
                      int *count, float normalOffset, int centreFlag, float scale);
// n x n RGBA32F texture of (x, y, z, random); texcoords gets count * 3 floats.
druxTarget *makeParticleTexture(const float *positions, int count, float **texcoords);
