// Resource preparation: every target, mesh, texture, the font, the particle
// field and the programs, created once in a fixed order (the loading bar
// grows in this order, and the random draws depend on it). Reading files,
// decoding and sampling run on the loader thread (resource_work.h) while
// this, the main thread, makes the GL objects; each resource waits here for
// its own task, shows that task's messages and makes its GL object, so the
// steps and the fatal errors come in the same order as they always did.
#include <stdlib.h>  // free, getenv
#include <string.h>
#include "drux_core.h"       // druxLoadingDone, druxMalloc, druxFatal, druxOverride
#include "drux_ext.h"        // capability checks
#include "drux_font.h"
#include "drux_gl.h"
#include "drux_image.h"      // druxLoadTexture
#include "drux_math.h"       // druxRandf
#include "drux_mesh.h"
#include "drux_obj.h"
#include "drux_particles.h"
#include "drux_proctex.h"
#include "drux_target.h"     // druxTargetCreate, the stack
#include "drux_window.h"     // druxScreenWidth, druxScreenHeight
#include "font_map.h"        // fontCharMap
#include "load_trace.h"
#include "plat_memory.h"     // platMemorySetup, platMemoryTrim
#include "programs.h"
#include "resource_work.h"
#include "resources.h"
#include "tables.h"          // expandMusicTables
#include "drux_worker.h"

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

// Without the override a fatal message ends the process: the loader thread
// is stopped first, so nothing of it runs while the process exits.
static void readyToShow(const druxReport *a, const druxReport *b = nullptr)
{
  if ((a->fatals || a->lost || (b && (b->fatals || b->lost))) && !druxOverride()) druxWorkerStop();
}

static void show(druxReport *report)
{
  readyToShow(report);
  druxReportShow(report, nullptr, nullptr);
  druxReportFree(report);
}

// Targets that only full-screen passes draw into never test depth: their
// depth renderbuffer, as large as a colour attachment, goes at once.
static void dropDepth(druxTarget *t)
{
  if (!t || !t->depthbuffer || !glBindFramebufferEXT || !glFramebufferRenderbufferEXT || !glDeleteRenderbuffersEXT)
    return;
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, t->framebuffer);
  glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT, 0);
  glDeleteRenderbuffersEXT(1, &t->depthbuffer);
  t->depthbuffer = 0;
  const druxTarget *top = druxTargetCurrent();
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, top ? top->framebuffer : 0);
}

static druxTarget *flatTarget(int width, int height)
{
  druxTarget *t = druxTargetCreate(width, height, TEX_NOMIPMAP);
  dropDepth(t);
  return t;
}

// The logo's group meshes, then the particle texture and the field buffers.
static void finishLogo(LogoWork *w)
{
  readyToShow(&w->objReport);
  druxUploadOBJ(w->model, &w->objReport);
  druxReportFree(&w->objReport);
  logoModel = w->model;
}

static void finishParticles(LogoWork *w)
{
  show(&w->sampleReport);
  particleTarget = druxParticleTarget(w->side, w->texels);
  particleCount = w->count;
  show(&w->fieldReport);
  if (w->colours) {
    particlePositionBuffer = uploadBuffer(w->positions, w->count * 12);
    particleColourBuffer = uploadBuffer(w->colours, w->count * 16);
    particleTexcoordBuffer = uploadBuffer(w->fieldTexcoords, w->count * 8);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  }
  // The texture and the buffers hold copies; the samples are done with.
  free(w->positions);
  free(w->texcoords);
  free(w->colours);
  free(w->fieldTexcoords);
}

static Texture *finishImage(ImageWork *w)
{
  Texture *texture = (Texture *)druxMalloc(sizeof(Texture));
  if (!texture) {
    free(w->image.rgba);
    return nullptr;
  }
  show(&w->report);
  return druxImageTexture(texture, &w->image, 0);
}

// The loader thread's tasks, in the order the resources are made.
enum { LOGO_TASK, NOISE_TASK, STARS, SUF, GRAD, FLARE, SPRITE, FONT_TASK, STONE, ENVI, TASKS };

struct ImageRow {
  int task;
  const char *colourPath, *alphaPath;
  Texture **slot;
};

static const ImageRow imageRows[] = {
  {STARS, "data/stars_sparse2.jpg", nullptr, &starsTexture},
  {SUF, "data/suf.jpg", nullptr, &sufTexture},
  {GRAD, "data/grad.jpg", nullptr, &gradTexture},
  {FLARE, "data/flare.jpg", nullptr, &flareTexture},
  {SPRITE, "data/pallo.jpg", "data/pallo.jpg", &spriteTexture},
  {STONE, "data/stone.jpg", nullptr, &stoneTexture},
  {ENVI, "data/envi.jpg", nullptr, &enviTexture},
};

void prepareResources(void)
{
  if (druxLoadingDone) {
    loadPrograms();
    return;
  }
  loadTraceStart();
  platMemorySetup();
  druxInitPointSprites();
  druxInitVBO();
  druxInitFloatTextures();

  static LogoWork logo;
  static NoiseWork noise;
  static ImageWork images[TASKS];
  static FontWork font;
  logo = LogoWork{};
  logo.path = "data/quenzal-logo-text2.obj";
  logo.rng = druxRandState;
  noise = NoiseWork{};
  noise.logo = &logo;
  static druxTask tasks[TASKS];
  for (const ImageRow &row : imageRows) {
    images[row.task] = ImageWork{};
    images[row.task].colourPath = row.colourPath;
    images[row.task].alphaPath = row.alphaPath;
    tasks[row.task] = druxTask{runImageWork, &images[row.task]};
  }
  font = FontWork{};
  font.imagePath = "data/afont.jpg";
  font.alphaPath = "data/afont_a.jpg";
  font.map = fontCharMap;
  tasks[LOGO_TASK] = druxTask{runLogoWork, &logo};
  tasks[NOISE_TASK] = druxTask{runNoiseWork, &noise};
  tasks[FONT_TASK] = druxTask{runFontWork, &font};
  druxWorkerInline = getenv("QUENZAL_LOAD_INLINE") != nullptr;
  druxWorkerStart(tasks, TASKS);

  int w = druxScreenWidth, h = druxScreenHeight;
  aoTarget = druxTargetCreateFormat(w, h, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
  dropDepth(aoTarget);
  // The scene alone is drawn in depth.
  sceneTarget = druxTargetCreateFormatMRT(w, h, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE,
                                          GL_LUMINANCE32F_ARB, GL_LUMINANCE, GL_FLOAT);
  // Every read of these targets samples level 0 only (TEX_NOMIPMAP), so a
  // mipmap chain would be memory and start-up time spent on nothing.
  compositeTarget = flatTarget(w, h);
  // Nothing draws into the glow and spare targets any more: they keep their
  // place among the targets and the steps at the smallest size.
  glowTarget = flatTarget(1, 1);
  finalTarget = flatTarget(w, h);
  spareHalfTarget = flatTarget(1, 1);
  warmupTarget = flatTarget(64, 64);
  halfTarget1 = flatTarget(w / 2, h / 2);
  halfTarget2 = flatTarget(w / 2, h / 2);
  quarterTarget1 = flatTarget(w / 4, h / 4);
  quarterTarget2 = flatTarget(w / 4, h / 4);

  // While the loader thread reads the logo.
  expandMusicTables();
  loadTraceMark("tables");

  druxWorkerWait(LOGO_TASK);
  finishLogo(&logo);
  sphereMesh = druxSphere(64, 64, 0);
  cubeMesh = druxBox(1.0f, 0);
  // Display lists hold their own copies of the shapes.
  druxMeshReleaseArrays(sphereMesh);
  druxMeshReleaseArrays(cubeMesh);

  // An empty or cut-off file can load as a group without faces; the logo
  // and its particle cloud need triangles.
  if (!logo.hasTriangles)
    druxFatal("data/quenzal-logo-text2.obj holds no triangles");
  else
    finishParticles(&logo);
  // Sampled: the logo is drawn from its display list alone from now on.
  if (logoModel)
    for (int i = 0; i < logoModel->groupCount; i++) druxMeshReleaseArrays(logoModel->groups[i]);

  druxWorkerWait(NOISE_TASK);
  show(&noise.report[0]);
  noiseTexture = noise.noise ? druxTexelTexture(256, 256, noise.noise, 0, 1) : nullptr;
  show(&noise.report[1]);
  grainTexture = noise.grain ? druxTexelTexture(512, 256, noise.grain, 0, 0) : nullptr;
  show(&noise.report[2]);
  noise3dTexture = noise.volume ? druxTexelVolume(64, 64, 64, noise.volume, TEX_NOMIPMAP) : nullptr;
  druxRandState = noise.rng;

  for (const ImageRow &row : imageRows) {
    if (row.task == STONE) {   // the font comes between the sprite and the stone
      druxWorkerWait(FONT_TASK);
      readyToShow(&font.work.textureReport, &font.work.measureReport);
      demoFont = druxFinishFont(&font.work);
    }
    druxWorkerWait(row.task);
    *row.slot = finishImage(&images[row.task]);
  }
  druxWorkerStop();

  loadPrograms();
  // The decoded files and the loader thread's buffers are all freed by now.
  platMemoryTrim();
  loadTraceMark("programs");
}
