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

void prepareResources(void);
