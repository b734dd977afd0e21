// Points scattered over a mesh's surface and their float position texture.
#pragma once
#include "drux_types.h"

constexpr int DRUX_MAX_PARTICLES = 1048576;

// Returns the point count; positions and normals are druxMalloc'ed count * 3 floats.
int sampleMeshSurface(const Mesh *mesh, float density, int fixedCount, float **positions, float **normals,
                      int *count, float normalOffset, int centreFlag, float scale);
// n x n RGBA32F texture of (x, y, z, random); texcoords gets count * 3 floats.
druxTarget *makeParticleTexture(const float *positions, int count, float **texcoords);

// The same in parts, so the arithmetic can run on a loader thread: random
// draws from *rng, messages to `report` (null: at once).
struct druxReport;
int druxSampleSurface(const Mesh *mesh, float density, int fixedCount, float **positions, float **normals,
                      int *count, float normalOffset, int centreFlag, float scale, unsigned *rng,
                      druxReport *report);
// The texels of the particle texture (n * n * 4 floats, n in *side) and the texcoords.
float *druxParticleTexels(const float *positions, int count, int *side, float **texcoords, unsigned *rng,
                          druxReport *report);
// Main thread: the n x n target from those texels (freed here), one loading step.
druxTarget *druxParticleTarget(int n, float *texels);
