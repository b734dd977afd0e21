// Resource preparation: every target, mesh, texture, the font, the particle
// field and the programs, created once in a fixed order (the loading bar
// grows in this order, and the random draws depend on it).
#include <stdlib.h>  // free
#include <string.h>
#include "drux_core.h"       // druxLoadingDone, druxMalloc, druxFatal
#include "drux_ext.h"        // capability checks
#include "drux_font.h"
#include "drux_gl.h"
#include "drux_image.h"      // druxLoadTexture
#include "drux_math.h"       // druxRandf
#include "drux_mesh.h"
#include "drux_obj.h"
#include "drux_particles.h"
#include "drux_proctex.h"
#include "drux_target.h"
#include "drux_window.h"     // druxScreenWidth, druxScreenHeight
#include "font_map.h"        // fontCharMap
#include "programs.h"
#include "resources.h"

druxTarget *aoTarget, *sceneTarget, *compositeTarget, *glowTarget, *finalTarget;
druxTarget *spareHalfTarget, *warmupTarget;
druxTarget *halfTarget1, *halfTarget2, *quarterTarget1, *quarterTarget2;
druxTarget *particleTarget;

ObjModel *logoModel;
Mesh *sphereMesh, *cubeMesh;

int particleCount;
GLuint particlePositionBuffer, particleColourBuffer, particleTexcoordBuffer;

Texture *noiseTexture, *grainTexture, *noise3dTexture;
Texture *starsTexture, *sufTexture, *gradTexture, *flareTexture, *spriteTexture;
Texture *stoneTexture, *enviTexture;
Font *demoFont;

static GLuint uploadBuffer(const void *data, int bytes)
{
  GLuint name = 0;
  glGenBuffersARB(1, &name);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
  glBufferDataARB(GL_ARRAY_BUFFER_ARB, bytes, data, GL_STATIC_DRAW_ARB);
  return name;
}

// Position, colour and texture-coordinate buffers of the particle field.
static void makeFieldBuffers(const float *positions, const float *texcoords, int count)
{
  float *scratch = (float *)druxMalloc((size_t)count * 16);
  if (!scratch) return;
  memcpy(scratch, positions, (size_t)count * 12);
  particlePositionBuffer = uploadBuffer(scratch, count * 12);
  for (int k = 0; k < count; k++) {
    float g = (float)(0.75 + 0.25 * druxRandf());
    float a = druxRandf();
    scratch[4 * k + 0] = g;
    scratch[4 * k + 1] = g;
    scratch[4 * k + 2] = g;
    scratch[4 * k + 3] = a;
  }
  particleColourBuffer = uploadBuffer(scratch, count * 16);
  for (int k = 0; k < count; k++) {
    scratch[2 * k + 0] = texcoords[3 * k + 0];
    scratch[2 * k + 1] = texcoords[3 * k + 1];
  }
  particleTexcoordBuffer = uploadBuffer(scratch, count * 8);
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  free(scratch);
}

void prepareResources(void)
{
  if (druxLoadingDone) {
    loadPrograms();
    return;
  }
  druxInitPointSprites();
  druxInitVBO();
  druxInitFloatTextures();

  int w = druxScreenWidth, h = druxScreenHeight;
  aoTarget = druxTargetCreateFormat(w, h, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
  sceneTarget = druxTargetCreateFormatMRT(w, h, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE,
                                          GL_LUMINANCE32F_ARB, GL_LUMINANCE, GL_FLOAT);
  compositeTarget = druxTargetCreate(w, h, 0);
  glowTarget = druxTargetCreate(w, h, 0);
  finalTarget = druxTargetCreate(w, h, 0);
  spareHalfTarget = druxTargetCreate(w / 2, h / 2, 0);
  warmupTarget = druxTargetCreate(64, 64, 0);
  halfTarget1 = druxTargetCreate(w / 2, h / 2, 0);
  halfTarget2 = druxTargetCreate(w / 2, h / 2, 0);
  quarterTarget1 = druxTargetCreate(w / 4, h / 4, 0);
  quarterTarget2 = druxTargetCreate(w / 4, h / 4, 0);

  logoModel = druxLoadOBJ("data/quenzal-logo-text2.obj", 0);
  sphereMesh = druxSphere(64, 64, 0);
  cubeMesh = druxBox(1.0f, 0);

  // An empty or cut-off file can load as a group without faces; the logo
  // and its particle cloud need triangles.
  if (!logoModel || logoModel->groupCount < 1 || !logoModel->groups[0] || logoModel->groups[0]->triangleCount < 1) {
    druxFatal("data/quenzal-logo-text2.obj holds no triangles");
  } else {
    float *positions = nullptr, *normals = nullptr, *texcoords = nullptr;
    int count = 0;
    sampleMeshSurface(logoModel->groups[0], 4096.0f, 0, &positions, &normals, &count, 0.0f, 0, 1.0f);
    particleTarget = makeParticleTexture(positions, count, &texcoords);
    particleCount = count;
    if (positions && texcoords && count > 0) makeFieldBuffers(positions, texcoords, count);
    // The texture and the buffers hold copies; the samples are done with.
    free(positions);
    free(normals);
    free(texcoords);
  }

  noiseTexture = druxNoiseTexture(256, 256, 0);
  grainTexture = druxGreyNoiseTexture(512, 256, 170, 255, 0);
  noise3dTexture = druxNoiseVolume(64, 64, 64, TEX_NOMIPMAP);

  starsTexture = druxLoadTexture("data/stars_sparse2.jpg", nullptr, 0);
  sufTexture = druxLoadTexture("data/suf.jpg", nullptr, 0);
  gradTexture = druxLoadTexture("data/grad.jpg", nullptr, 0);
  flareTexture = druxLoadTexture("data/flare.jpg", nullptr, 0);
  spriteTexture = druxLoadTexture("data/pallo.jpg", "data/pallo.jpg", 0);

  demoFont = druxCreateFont("data/afont.jpg", "data/afont_a.jpg", fontCharMap);

  stoneTexture = druxLoadTexture("data/stone.jpg", nullptr, 0);
  enviTexture = druxLoadTexture("data/envi.jpg", nullptr, 0);

  loadPrograms();
}
