// Loader-thread tasks: no GL, no boxes, no loading steps; every message is
// recorded in the task's own report. Sizes and order are those of the
// sequential preparation, so the same random draws land in the same places.
#include <stdlib.h>
#include "drux_obj.h"
#include "drux_particles.h"
#include "drux_proctex.h"
#include "drux_rng.h"
#include "resource_work.h"

int modelHasTriangles(const ObjModel *model)
{
  return model && model->groupCount >= 1 && model->groups[0] && model->groups[0]->triangleCount >= 1;
}

// Grey level and alpha of each particle, and its texture coordinate pair.
static void makeFieldData(LogoWork *w)
{
  int count = w->count;
  w->colours = (float *)druxReportMalloc(&w->fieldReport, (size_t)count * 16);
  if (!w->colours) return;
  w->fieldTexcoords = (float *)druxReportMalloc(&w->fieldReport, (size_t)count * 8);
  if (!w->fieldTexcoords) {
    free(w->colours);
    w->colours = nullptr;
    return;
  }
  for (int k = 0; k < count; k++) {
    float g = (float)(0.75 + 0.25 * druxRandfOn(&w->rng));
    float a = druxRandfOn(&w->rng);
    w->colours[4 * k + 0] = g;
    w->colours[4 * k + 1] = g;
    w->colours[4 * k + 2] = g;
    w->colours[4 * k + 3] = a;
  }
  for (int k = 0; k < count; k++) {
    w->fieldTexcoords[2 * k + 0] = w->texcoords[3 * k + 0];
    w->fieldTexcoords[2 * k + 1] = w->texcoords[3 * k + 1];
  }
}

void runLogoWork(void *logo)
{
  LogoWork *w = (LogoWork *)logo;
  w->model = druxParseOBJ(w->path, 0, &w->objReport);
  w->hasTriangles = modelHasTriangles(w->model);
  if (!w->hasTriangles) return;   // refused on the main thread; nothing drawn
  float *normals = nullptr;
  druxSampleSurface(w->model->groups[0], 4096.0f, 0, &w->positions, &normals, &w->count, 0.0f, 0, 1.0f, &w->rng,
                    &w->sampleReport);
  free(normals);
  w->texels = druxParticleTexels(w->positions, w->count, &w->side, &w->texcoords, &w->rng, &w->sampleReport);
  if (w->positions && w->texcoords && w->count > 0) makeFieldData(w);
}

void runNoiseWork(void *noise)
{
  NoiseWork *w = (NoiseWork *)noise;
  w->rng = w->logo->rng;
  w->noise = druxNoiseTexels(256, 256, &w->rng, &w->report[0]);
  w->grain = druxGreyNoiseTexels(512, 256, 170, 255, &w->rng, &w->report[1]);
  w->volume = druxNoiseVolumeTexels(64, 64, 64, &w->rng, &w->report[2]);
}

void runImageWork(void *image)
{
  ImageWork *w = (ImageWork *)image;
  w->image = druxTextureImage(w->colourPath, w->alphaPath, &w->report);
}

void runFontWork(void *font)
{
  FontWork *w = (FontWork *)font;
  druxPrepareFont(w->imagePath, w->alphaPath, w->map, &w->work);
}
