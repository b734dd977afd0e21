// Resource preparation: every target, mesh, texture, the font, the particle
// field and the programs, created once in a fixed order (the loading bar
// grows in this order, and the random draws depend on it). Reading files,
// decoding and sampling run on the loader thread (resource_work.h) while
// this, the main thread, makes the GL objects; each resource waits here for
// its own task, shows that task's messages and makes its GL object, so the
// steps and the fatal errors come in the same order as they always did.
#include <stdlib.h>  // free, getenv
#include <string.h>
#include "data_paths.h"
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
  {STARS, STARS_IMAGE_PATH, nullptr, &starsTexture},
  {SUF, SUF_IMAGE_PATH, nullptr, &sufTexture},
  {GRAD, GRAD_IMAGE_PATH, nullptr, &gradTexture},
  {FLARE, FLARE_IMAGE_PATH, nullptr, &flareTexture},
  {SPRITE, SPRITE_IMAGE_PATH, SPRITE_IMAGE_PATH, &spriteTexture},
  {STONE, STONE_IMAGE_PATH, nullptr, &stoneTexture},
  {ENVI, ENVI_IMAGE_PATH, nullptr, &enviTexture},
};

// The loader thread's records, alive from the first step to the last.
static struct {
  LogoWork logo;
  NoiseWork noise;
  ImageWork images[TASKS];
  FontWork font;
  druxTask tasks[TASKS];
  int next;   // the step to take next
} loading;

// Capability checks, then the loader thread starts on the files while the
// main thread makes the targets.
static void beginLoading(void)
{
  loadTraceStart();
  platMemorySetup();
  druxInitPointSprites();
  druxInitVBO();
  druxInitFloatTextures();

  LogoWork &logo = loading.logo;
  logo = LogoWork{};
  logo.path = LOGO_PATH;
  logo.rng = druxRandState;
  loading.noise = NoiseWork{};
  loading.noise.logo = &logo;
  for (const ImageRow &row : imageRows) {
    ImageWork &image = loading.images[row.task];
    image = ImageWork{};
    image.colourPath = row.colourPath;
    image.alphaPath = row.alphaPath;
    loading.tasks[row.task] = druxTask{runImageWork, &image};
  }
  FontWork &font = loading.font;
  font = FontWork{};
  font.imagePath = FONT_IMAGE_PATH;
  font.alphaPath = FONT_ALPHA_PATH;
  font.map = fontCharMap;
  loading.tasks[LOGO_TASK] = druxTask{runLogoWork, &logo};
  loading.tasks[NOISE_TASK] = druxTask{runNoiseWork, &loading.noise};
  loading.tasks[FONT_TASK] = druxTask{runFontWork, &font};
  druxWorkerInline = getenv("QUENZAL_LOAD_INLINE") != nullptr;
  druxWorkerStart(loading.tasks, TASKS);

  aoTarget = druxTargetCreateFormat(druxScreenWidth, druxScreenHeight, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE);
  dropDepth(aoTarget);
}

// The scene alone is drawn in depth.
static void makeSceneTarget(void)
{
  sceneTarget = druxTargetCreateFormatMRT(druxScreenWidth, druxScreenHeight, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE,
                                          GL_LUMINANCE32F_ARB, GL_LUMINANCE, GL_FLOAT);
}

// Every read of these targets samples level 0 only (TEX_NOMIPMAP), so a
// mipmap chain would be memory and start-up time spent on nothing. Nothing
// draws into the glow and spare targets any more: they keep their place
// among the targets and the steps at the smallest size.
static void makeCompositeTarget(void) { compositeTarget = flatTarget(druxScreenWidth, druxScreenHeight); }
static void makeGlowTarget(void) { glowTarget = flatTarget(1, 1); }
static void makeFinalTarget(void) { finalTarget = flatTarget(druxScreenWidth, druxScreenHeight); }
static void makeSpareHalfTarget(void) { spareHalfTarget = flatTarget(1, 1); }
static void makeWarmupTarget(void) { warmupTarget = flatTarget(64, 64); }
static void makeHalfTarget1(void) { halfTarget1 = flatTarget(druxScreenWidth / 2, druxScreenHeight / 2); }
static void makeHalfTarget2(void) { halfTarget2 = flatTarget(druxScreenWidth / 2, druxScreenHeight / 2); }
static void makeQuarterTarget1(void) { quarterTarget1 = flatTarget(druxScreenWidth / 4, druxScreenHeight / 4); }
static void makeQuarterTarget2(void) { quarterTarget2 = flatTarget(druxScreenWidth / 4, druxScreenHeight / 4); }

// One step per group of the file.
static void makeLogo(void)
{
  // While the loader thread reads the logo.
  expandMusicTables();
  loadTraceMark("tables");
  druxWorkerWait(LOGO_TASK);
  finishLogo(&loading.logo);
}

// Display lists hold their own copies of the shapes.
static void makeSphere(void)
{
  sphereMesh = druxSphere(64, 64, 0);
  druxMeshReleaseArrays(sphereMesh);
}

static void makeCube(void)
{
  cubeMesh = druxBox(1.0f, 0);
  druxMeshReleaseArrays(cubeMesh);
}

static void makeParticles(void)
{
  // An empty or cut-off file can load as a group without faces; the logo
  // and its particle cloud need triangles.
  if (!loading.logo.hasTriangles)
    druxFatalf("%s holds no triangles", LOGO_PATH);
  else
    finishParticles(&loading.logo);
  // Sampled: the logo is drawn from its display list alone from now on.
  if (logoModel)
    for (int i = 0; i < logoModel->groupCount; i++) druxMeshReleaseArrays(logoModel->groups[i]);
}

static void makeNoise(void)
{
  druxWorkerWait(NOISE_TASK);
  NoiseWork &noise = loading.noise;
  show(&noise.report[0]);
  noiseTexture = noise.noise ? druxTexelTexture(256, 256, noise.noise, 0, 1) : nullptr;
}

static void makeGrain(void)
{
  NoiseWork &noise = loading.noise;
  show(&noise.report[1]);
  grainTexture = noise.grain ? druxTexelTexture(512, 256, noise.grain, 0, 0) : nullptr;
}

static void makeNoiseVolume(void)
{
  NoiseWork &noise = loading.noise;
  show(&noise.report[2]);
  noise3dTexture = noise.volume ? druxTexelVolume(64, 64, 64, noise.volume, TEX_NOMIPMAP) : nullptr;
  druxRandState = noise.rng;
}

static void makeImage(int task)
{
  for (const ImageRow &row : imageRows)
    if (row.task == task) {
      druxWorkerWait(task);
      *row.slot = finishImage(&loading.images[task]);
    }
}

static void makeStars(void) { makeImage(STARS); }
static void makeSuf(void) { makeImage(SUF); }
static void makeGrad(void) { makeImage(GRAD); }
static void makeFlare(void) { makeImage(FLARE); }
static void makeSprite(void) { makeImage(SPRITE); }

static void makeFont(void)
{
  druxWorkerWait(FONT_TASK);
  readyToShow(&loading.font.work.textureReport, &loading.font.work.measureReport);
  demoFont = druxFinishFont(&loading.font.work);
}

static void makeStone(void) { makeImage(STONE); }

static void makeEnvi(void)
{
  makeImage(ENVI);
  druxWorkerStop();
}

static void makePrograms(void)
{
  loadPrograms();
  // The decoded files and the loader thread's buffers are all freed by now.
  platMemoryTrim();
  loadTraceMark("programs");
}

// The steps in the order the bar grows; every one but the programs makes
// one loading step (the logo one per group of its file).
static void (*const resourceSteps[])(void) = {
  beginLoading,   makeSceneTarget, makeCompositeTarget, makeGlowTarget,  makeFinalTarget,
  makeSpareHalfTarget, makeWarmupTarget, makeHalfTarget1, makeHalfTarget2, makeQuarterTarget1,
  makeQuarterTarget2, makeLogo,  makeSphere,   makeCube,    makeParticles,
  makeNoise,      makeGrain,       makeNoiseVolume,     makeStars,       makeSuf,
  makeGrad,       makeFlare,       makeSprite,          makeFont,        makeStone,
  makeEnvi,       makePrograms,
};
constexpr int RESOURCE_STEP_COUNT = (int)(sizeof(resourceSteps) / sizeof(resourceSteps[0]));
static_assert(RESOURCE_STEP_COUNT == RESOURCE_LOADING_STEPS + 1, "every step but the programs makes one loading step");

int prepareResources(void)
{
  if (loading.next >= RESOURCE_STEP_COUNT) return 0;
  resourceSteps[loading.next++]();
  return loading.next < RESOURCE_STEP_COUNT;
}
