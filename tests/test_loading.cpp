// Resource preparation with the loader thread, on the real start-up path
// (headless window): the loading bar's 26 steps come from the main thread
// in the fixed order, and every resource the thread helped to make is the
// same, byte for byte, as the engine's sequential functions make it from
// the same files and the same random state.
#include <gtest/gtest.h>
#include <string.h>
#include <thread>
#include <vector>
#include <SDL2/SDL.h>   // SDL_GL_GetProcAddress
#include "drux_core.h"
#include "drux_font.h"
#include "drux_gl.h"
#include "drux_image.h"
#include "drux_math.h"
#include "drux_obj.h"
#include "drux_particles.h"
#include "drux_proctex.h"
#include "drux_window.h"
#include "font_map.h"
#include "override.h"
#include "resources.h"

namespace {

// The resources in the order the bar steps for them; each is assigned
// right after its own step (the logo has one group, so one step).
const void *resourceAt(int i)
{
  // Built anew on each call, so it holds the pointers as they stand at that moment. Made static,
  // it would keep the values of the first call and recordStep would see no progress.
  const void *order[] = {aoTarget,     sceneTarget,    compositeTarget, glowTarget,     finalTarget,
                         spareHalfTarget, warmupTarget, halfTarget1,   halfTarget2,     quarterTarget1,
                         quarterTarget2, logoModel,     sphereMesh,     cubeMesh,        particleTarget,
                         noiseTexture, grainTexture,   noise3dTexture, starsTexture,    sufTexture,
                         gradTexture,  flareTexture,   spriteTexture,  demoFont,        stoneTexture,
                         enviTexture};
  return order[i];
}
// Must equal the length of the array in resourceAt, which checks no range: a larger value reads
// past its end, a smaller one leaves the last resources unchecked.
constexpr int RESOURCES = 26;

// Snapshot of the loading state at one step of the bar. recordStep only stores it; the first test
// judges it once loading is over.
struct Step {
  int count;
  bool onMainThread;
  int made;   // resources assigned when the step was drawn
  bool inOrder;   // exactly the first `made` of them
};

std::vector<Step> steps;
std::thread::id mainThread;
int setupSteps;
// Generator state just before and just after the whole load. The particle and noise test rewinds
// to the first and must arrive at the second.
unsigned startState, endState;

void recordStep(int count)
{
  Step s = {count, std::this_thread::get_id() == mainThread, 0, true};
  while (s.made < RESOURCES && resourceAt(s.made)) s.made++;
  // Entry s.made is the first null one, so anything assigned from here on was made too early. With
  // resources 0, 1, 2 and 4 assigned, made is 3 and inOrder becomes false.
  for (int i = s.made; i < RESOURCES; i++)
    if (resourceAt(i)) s.inOrder = false;
  steps.push_back(s);
}

// One mipmap level read back from GL, rows without padding.
struct Level {
  int width = 0, height = 0;
  std::vector<unsigned char> bytes;
};

// Every mipmap level of a 2D texture (or level 0 of a 3D one) as stored.
std::vector<Level> levels(GLenum target, unsigned name, GLenum format, GLenum type, int texelBytes)
{
  // texelBytes must fit format and type, 4 for RGBA bytes and 16 for RGBA floats, because it alone
  // sizes the buffer that glGetTexImage writes into.
  std::vector<Level> out;
  glBindTexture(target, name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  for (int l = 0;; l++) {
    Level v;
    GLint depth = 1;
    glGetTexLevelParameteriv(target, l, GL_TEXTURE_WIDTH, &v.width);
    glGetTexLevelParameteriv(target, l, GL_TEXTURE_HEIGHT, &v.height);
    if (target == GL_TEXTURE_3D) glGetTexLevelParameteriv(target, l, GL_TEXTURE_DEPTH, &depth);
    // GL reports width 0 for a level that was never defined, so a texture without mipmaps yields
    // just level 0, and one without any image yields an empty list.
    if (v.width < 1 || v.height < 1) break;
    v.bytes.resize((size_t)v.width * v.height * depth * texelBytes);
    glGetTexImage(target, l, format, type, v.bytes.data());
    out.push_back(v);
    // A full chain ends at 1 x 1: a 256 x 256 texture gives 9 levels, 256 down to 1.
    if (target == GL_TEXTURE_3D || (v.width == 1 && v.height == 1)) break;
  }
  return out;
}

void expectSameTexture(const char *what, GLenum target, unsigned made, unsigned expected)
{
  std::vector<Level> a = levels(target, made, GL_RGBA, GL_UNSIGNED_BYTE, 4);
  std::vector<Level> b = levels(target, expected, GL_RGBA, GL_UNSIGNED_BYTE, 4);
  // Must stop here on a mismatch, since the loop below indexes both lists with the same l. A
  // failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(a.size(), b.size()) << what << ": mipmap levels";
  // Two textures without any image would otherwise count as equal.
  ASSERT_FALSE(a.empty()) << what;
  for (size_t l = 0; l < a.size(); l++) {
    EXPECT_EQ(a[l].width, b[l].width) << what << " level " << l;
    EXPECT_EQ(a[l].height, b[l].height) << what << " level " << l;
    EXPECT_TRUE(a[l].bytes == b[l].bytes) << what << ": texels of level " << l << " differ";
  }
}

// Reads count floats back from a buffer object. An empty result means the GL function could not be
// found, which callers have to check before using the data.
std::vector<float> bufferFloats(unsigned name, int count)
{
  typedef void (*GetBufferSubData)(GLenum, GLintptr, GLsizeiptr, void *);
  GetBufferSubData get = (GetBufferSubData)SDL_GL_GetProcAddress("glGetBufferSubData");
  std::vector<float> out((size_t)count);
  if (!get) return {};
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
  get(GL_ARRAY_BUFFER_ARB, 0, (GLsizeiptr)(count * sizeof(float)), out.data());
  glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  return out;
}

// The resources are loaded once for the whole suite and left in the globals; each test then
// compares those globals with what it expects or makes afresh.
class Loading : public testing::Test {
protected:
  static void SetUpTestSuite()
  {
    clearOverride();
    // Cleared before anything loads, so a value inherited from the environment cannot influence
    // the run.
    unsetenv("QUENZAL_LOAD_INLINE");
    mainThread = std::this_thread::get_id();
    druxSetupWindowed(160, 90, 1.7777778f);
    // Baseline for the counts: the steps drawn during window setup are over before the hook is
    // installed, so they do not appear in steps.
    setupSteps = druxLoadingCount;
    // Not the generator's start, so a loader that ignored the state in
    // force would draw different numbers.
    druxRandState = 0x2468aceu;
    startState = druxRandState;
    druxLoadingHook = recordStep;
    // Called again until it returns zero; the hook records the steps drawn meanwhile.
    while (prepareResources()) {
    }
    druxLoadingHook = nullptr;
    endState = druxRandState;
  }
};

TEST_F(Loading, TheBarStepsOnTheMainThreadInTheFixedOrder)
{
  ASSERT_EQ(setupSteps, DRUX_SETUP_LOADING_STEPS);
  ASSERT_EQ((int)steps.size(), RESOURCES);
  for (int i = 0; i < RESOURCES; i++) {
    // The count has already been raised when the hook runs: step 0 shows setupSteps + 1 and step
    // 25 shows setupSteps + 26.
    EXPECT_EQ(steps[i].count, setupSteps + i + 1) << "step " << i;
    EXPECT_TRUE(steps[i].onMainThread) << "step " << i;
    EXPECT_EQ(steps[i].made, i) << "step " << i << " came after the resources before it and before its own";
    EXPECT_TRUE(steps[i].inOrder) << "step " << i << ": a later resource was made before an earlier one";
  }
  // Needs this test to run before the one that loads the images again, because druxLoadTexture
  // raises druxLoadingCount too.
  EXPECT_EQ(druxLoadingCount, DRUX_SETUP_LOADING_STEPS + RESOURCE_LOADING_STEPS);
  for (int i = 0; i < RESOURCES; i++) EXPECT_NE(resourceAt(i), nullptr) << "resource " << i;
}

// Only the scene is drawn in depth; every other target is drawn by
// full-screen passes and keeps no depth buffer. The glow and spare targets,
// drawn into by nothing, keep their place at 1 x 1. Each target is still a
// complete frame buffer with the colour attachments it had.
TEST_F(Loading, TargetsCarryOnlyTheBuffersTheFrameUses)
{
  struct Case {
    const char *name;
    const druxTarget *t;
    int width, height;
    bool depth, second;
  };
  // The smaller targets use integer division: a 160 x 90 screen gives halves of 80 x 45 and
  // quarters of 40 x 22.
  const int w = druxScreenWidth, h = druxScreenHeight;
  const Case cases[] = {
      {"ao", aoTarget, w, h, false, false},          {"scene", sceneTarget, w, h, true, true},
      {"composite", compositeTarget, w, h, false, false}, {"glow", glowTarget, 1, 1, false, false},
      {"final", finalTarget, w, h, false, false},    {"spare half", spareHalfTarget, 1, 1, false, false},
      {"warm-up", warmupTarget, 64, 64, false, false}, {"half 1", halfTarget1, w / 2, h / 2, false, false},
      {"half 2", halfTarget2, w / 2, h / 2, false, false}, {"quarter 1", quarterTarget1, w / 4, h / 4, false, false},
      {"quarter 2", quarterTarget2, w / 4, h / 4, false, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.t, nullptr);
    EXPECT_EQ(c.t->width, c.width);
    EXPECT_EQ(c.t->height, c.height);
    EXPECT_NE(c.t->colour0, 0u);
    EXPECT_EQ(c.t->colour1 != 0, c.second);
    EXPECT_EQ(c.t->depthbuffer != 0, c.depth);
    glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, c.t->framebuffer);
    // Starts at a value that matches neither expected type, so a query that writes nothing fails
    // the check.
    GLint type = -1;
    glGetFramebufferAttachmentParameterivEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                             GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE_EXT, &type);
    EXPECT_EQ(type, c.depth ? GL_RENDERBUFFER_EXT : GL_NONE);
    EXPECT_EQ(glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), (GLenum)GL_FRAMEBUFFER_COMPLETE_EXT);
  }
  glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
}

// The random draws of the cloud, the field and the noise textures, replayed
// with the sequential functions from the same state.
TEST_F(Loading, ParticlesAndNoiseAreTheSequentialOnes)
{
  // From here on the order of the calls matters: each random draw has to happen in the loader's
  // order, or every later value differs.
  druxRandState = startState;
  ObjModel *model = druxParseOBJ("data/quenzal-logo-text2.obj", 0, nullptr);
  ASSERT_EQ(model->groupCount, logoModel->groupCount);
  const Mesh *logo = logoModel->groups[0], *fresh = model->groups[0];
  EXPECT_EQ(logo->vertexCount, fresh->vertexCount);
  EXPECT_EQ(logo->triangleCount, fresh->triangleCount);
  EXPECT_EQ(memcmp(logo->centre, fresh->centre, sizeof(logo->centre)), 0);
  EXPECT_EQ(logo->positions, nullptr) << "the display list holds the logo; its arrays are given back";

  float *positions = nullptr, *normals = nullptr, *texcoords = nullptr;
  int count = 0;
  sampleMeshSurface(fresh, 4096.0f, 0, &positions, &normals, &count, 0.0f, 0, 1.0f);
  // The made buffers are read below with this count, so a different number of particles must end
  // the test here.
  ASSERT_EQ(count, particleCount);
  druxTarget *expected = makeParticleTexture(positions, count, &texcoords);
  // Four floats a texel, hence 16 bytes; the float read-back compares the stored values without
  // rounding them to bytes.
  std::vector<Level> a = levels(GL_TEXTURE_2D, particleTarget->colour0, GL_RGBA, GL_FLOAT, 16);
  std::vector<Level> b = levels(GL_TEXTURE_2D, expected->colour0, GL_RGBA, GL_FLOAT, 16);
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(a[0].width, b[0].width);
  EXPECT_TRUE(a[0].bytes == b[0].bytes) << "particle texture (positions and random w)";

  std::vector<float> colours((size_t)count * 4), pairs((size_t)count * 2);
  // Two draws a particle, grey before alpha, in one loop. Swapping them or splitting the loop
  // would hand the same random numbers to other components. A draw of 0.5 gives a grey of 0.875.
  for (int k = 0; k < count; k++) {
    float g = (float)(0.75 + 0.25 * druxRandf());
    float alpha = druxRandf();
    colours[4 * k] = colours[4 * k + 1] = colours[4 * k + 2] = g;
    colours[4 * k + 3] = alpha;
    // Texture coordinates come three to a particle and the buffer keeps the first two: for k = 2,
    // entries 6 and 7 go to 4 and 5.
    pairs[2 * k] = texcoords[3 * k];
    pairs[2 * k + 1] = texcoords[3 * k + 1];
  }
  std::vector<float> madePositions = bufferFloats(particlePositionBuffer, count * 3);
  // Also protects the memcmp below, which would otherwise read from an empty vector.
  ASSERT_FALSE(madePositions.empty()) << "no glGetBufferSubData";
  EXPECT_EQ(memcmp(madePositions.data(), positions, (size_t)count * 12), 0) << "position buffer";
  EXPECT_TRUE(bufferFloats(particleColourBuffer, count * 4) == colours) << "colour buffer";
  EXPECT_TRUE(bufferFloats(particleTexcoordBuffer, count * 2) == pairs) << "texture-coordinate buffer";

  struct Case { const char *name; GLenum target; const Texture *made; Texture *fresh; };
  // Made in the order noise, grain, volume, continuing the random sequence where the colours left
  // it.
  Texture *noise = druxNoiseTexture(256, 256, 0);
  Texture *grain = druxGreyNoiseTexture(512, 256, 170, 255, 0);
  Texture *volume = druxNoiseVolume(64, 64, 64, TEX_NOMIPMAP);
  const Case cases[] = {{"noise", GL_TEXTURE_2D, noiseTexture, noise},
                        {"grain", GL_TEXTURE_2D, grainTexture, grain},
                        {"noise volume", GL_TEXTURE_3D, noise3dTexture, volume}};
  for (const Case &c : cases) expectSameTexture(c.name, c.target, c.made->name, c.fresh->name);
  // endState was taken after the last resource, so equality also shows that the images and the
  // font loaded after the volume left the generator where it was.
  EXPECT_EQ(endState, druxRandState) << "the generator goes on from where the sequential loader leaves it";
  free(positions);
  free(normals);
  free(texcoords);
}

TEST_F(Loading, ImagesAndTheFontAreTheSequentialOnes)
{
  struct Case { const char *colour, *alpha; const Texture *made; };
  const Case cases[] = {
      {"data/stars_sparse2.jpg", nullptr, starsTexture}, {"data/suf.jpg", nullptr, sufTexture},
      {"data/grad.jpg", nullptr, gradTexture},           {"data/flare.jpg", nullptr, flareTexture},
      {"data/pallo.jpg", "data/pallo.jpg", spriteTexture}, {"data/stone.jpg", nullptr, stoneTexture},
      {"data/envi.jpg", nullptr, enviTexture},
  };
  // Loaded with flags 0, so the comparison covers the mipmap chain as well as the full-size image.
  for (const Case &c : cases) {
    Texture *fresh = druxLoadTexture(c.colour, c.alpha, 0);
    EXPECT_EQ(c.made->width, fresh->width) << c.colour;
    EXPECT_EQ(c.made->height, fresh->height) << c.colour;
    expectSameTexture(c.colour, GL_TEXTURE_2D, c.made->name, fresh->name);
  }
  Font *font = druxCreateFont("data/afont.jpg", "data/afont_a.jpg", fontCharMap);
  // sizeof covers the whole table only because width and cell are arrays inside Font; as pointers,
  // just a few bytes would be compared.
  EXPECT_EQ(memcmp(font->width, demoFont->width, sizeof(font->width)), 0) << "glyph widths";
  EXPECT_EQ(memcmp(font->cell, demoFont->cell, sizeof(font->cell)), 0) << "glyph cells";
  expectSameTexture("font", GL_TEXTURE_2D, demoFont->texture->name, font->texture->name);
}

}  // namespace
