// The part of resource preparation that runs on the loader thread: reading
// the logo mesh and sampling its particle cloud, the noise texels, the
// decoded images and the font. Each record belongs to the loader thread
// from druxWorkerStart until druxWorkerWait returns for its task; after
// that only the main thread touches it. Messages wait in the records'
// reports until the main thread reaches the resource.
#pragma once
#include "drux_font.h"    // druxFontWork
#include "drux_image.h"   // druxImage
#include "drux_report.h"
#include "drux_types.h"
#include "drux_worker.h"  // druxTask

// The logo, its particles and the field buffers' data. The random draws
// come from rng, in the order the engine's generator would give them.
struct LogoWork {
  const char *path;
  unsigned rng;              // in: druxRandState at the start; out: after the last draw
  ObjModel *model;
  druxReport objReport;      // the loader's messages, a mark for each finished group
  int hasTriangles;          // the first group has faces: the cloud was sampled
  druxReport sampleReport;   // sampling and the particle texels
  float *positions, *texcoords;   // count * 3 each
  int count;
  float *texels;             // side * side * 4
  int side;
  druxReport fieldReport;    // the field buffers' data
  float *colours;            // count * 4, null when not made
  float *fieldTexcoords;     // count * 2
};

// The three noise textures' texels, drawn after the logo's.
struct NoiseWork {
  const LogoWork *logo;      // its final generator state is this one's start
  unsigned rng;              // out: after the last draw
  druxReport report[3];
  unsigned char *noise, *grain, *volume;
};

struct ImageWork {
  const char *colourPath, *alphaPath;
  druxImage image;
  druxReport report;
};

struct FontWork {
  const char *imagePath, *alphaPath;
  const unsigned char *map;
  druxFontWork work;
};

// druxTask functions for the records above.
void runLogoWork(void *logo);
void runNoiseWork(void *noise);
void runImageWork(void *image);
void runFontWork(void *font);

// The first group of a model has triangles (the logo and its cloud need them).
int modelHasTriangles(const ObjModel *model);
