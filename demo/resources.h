// Everything the demo draws with, created once before the music starts.
#pragma once
#include "drux_gl.h"
#include "drux_types.h"

extern druxTarget *aoTarget, *sceneTarget, *compositeTarget, *glowTarget, *finalTarget;
extern druxTarget *spareHalfTarget, *warmupTarget;
extern druxTarget *halfTarget1, *halfTarget2, *quarterTarget1, *quarterTarget2;
extern druxTarget *particleTarget;

extern ObjModel *logoModel;
extern Mesh *sphereMesh, *cubeMesh;

extern int particleCount;
extern GLuint particlePositionBuffer, particleColourBuffer, particleTexcoordBuffer;

extern Texture *noiseTexture, *grainTexture, *noise3dTexture;
extern Texture *starsTexture, *sufTexture, *gradTexture, *flareTexture, *spriteTexture;
extern Texture *stoneTexture, *enviTexture;
extern Font *demoFont;

// Loading steps the resources make: targets, meshes (one per group of a
// logo file of one group), the particle texture, textures and the font.
constexpr int RESOURCE_LOADING_STEPS = 26;
// Makes the next resource in the fixed order (the loading bar grows in this
// order, and the random draws depend on it); 1 while more are to come.
// The first call checks the capabilities the resources need and starts the
// loader thread; the last compiles the programs.
int prepareResources(void);
