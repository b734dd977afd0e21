// Noise, volume and solid textures, the windowed-sinc mipmap builder and the
// scratch arena it runs in.
#include <math.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include "drux_core.h"
#include "drux_loadbar.h"
#include "drux_gl.h"
#include "drux_image.h"   // druxGluMipmaps
#include "drux_math.h"
#include "drux_proctex.h"
#include "drux_report.h"
#include "drux_rng.h"

// ---- scratch arena ----

// A stack of heap blocks: a first one kept for good, further ones taken
// when the work needs more and given back when the top falls below them.
// At most ARENA_SIZE bytes are in use at once; the engine's own largest use
// (the mipmap chain of a 256 x 256 texture) is about half a megabyte.
static constexpr size_t ARENA_SIZE = 33554432;
static constexpr size_t BLOCK_SIZE = 1 << 20;

// Blocks form a list from the newest down. Header and bytes are one heap allocation, so one free
// releases both; usedBelow lets tempmalloc check the total without walking the list.
struct ArenaBlock {
  ArenaBlock *below;
  unsigned char *start, *end;
  unsigned char *top;   // of this block while blocks lie above it
  size_t usedBelow;     // bytes in use in the blocks below
};

// The live top is kept here; a block's own top is brought up to date only when another block goes
// above it. There is no lock, so the arena serves one thread at a time.
static struct {
  ArenaBlock *block;    // the top block (null before the first use)
  unsigned char *top;
} arena;

static ArenaBlock *newBlock(size_t bytes)
{
  ArenaBlock *b = (ArenaBlock *)malloc(sizeof(ArenaBlock) + 15 + bytes);
  if (!b) return nullptr;
  b->below = nullptr;
  // Rounds up to a multiple of 16, for which the 15 spare bytes make room: an address ending in
  // 0x28 moves to 0x30.
  b->start = (unsigned char *)(((uintptr_t)(b + 1) + 15) & ~(uintptr_t)15);
  b->end = b->start + bytes;
  b->top = b->start;
  b->usedBelow = 0;
  return b;
}

static unsigned char *alignedTop(void) { return (unsigned char *)(((uintptr_t)arena.top + 15) & ~(uintptr_t)15); }

// Hands out the aligned top and moves it up by `size`. Size 0 reserves nothing and gives a mark
// for tmpfree. Null comes back only if druxFatal returns.
void *tempmalloc(size_t size)
{
  if (!arena.block) {
    arena.block = newBlock(BLOCK_SIZE);
    if (!arena.block) {
      druxFatal("malloc fail");
      return nullptr;
    }
    arena.top = arena.block->start;
  }
  unsigned char *top = alignedTop();
  ArenaBlock *b = arena.block;
  size_t used = b->usedBelow + (size_t)(top - b->start);
  // A subtraction, so that a huge `size` cannot overflow a sum. It does not wrap either: `used` is
  // a multiple of 16, as is ARENA_SIZE, so rounding up cannot carry it past the limit.
  if (size > ARENA_SIZE - used) {
    druxFatal("out of tempmalloc");
    return nullptr;
  }
  if ((size_t)(b->end - top) < size) {
    ArenaBlock *above = newBlock(size > BLOCK_SIZE ? size : BLOCK_SIZE);
    if (!above) {
      druxFatal("malloc fail");
      return nullptr;
    }
    b->top = top;
    above->below = b;
    above->usedBelow = used;
    arena.block = above;
    top = above->start;
  }
  arena.top = top + size;
  return top;
}

// Moves the top back to `pointer`, releasing it and everything allocated after it, so one call can
// free a whole group. The pointer is checked before anything changes; null lies in no block and is
// refused.
void tmpfree(void *pointer)
{
  unsigned char *p = (unsigned char *)pointer;
  // The block holding p (the top one, or one below with p at most at its
  // top); anything else would send the top anywhere, so it is refused.
  ArenaBlock *b = arena.block;
  unsigned char *limit = arena.top;
  while (b && !(p >= b->start && p <= b->end)) {
    b = b->below;
    if (b) limit = b->top;
  }
  if (!b || p > limit) {
    druxFatal("tmpfree error");
    return;
  }
  while (arena.block != b) {
    ArenaBlock *above = arena.block;
    arena.block = above->below;
    free(above);
  }
  arena.top = p;
}

// ---- creation protocol ----

// Record, name and binding of a new texture; null only under the override.
static Texture *newTexture(int width, int height, unsigned flags, GLenum target)
{
  Texture *texture = (Texture *)druxMalloc(sizeof(Texture));
  if (!texture) return nullptr;
  glGenTextures(1, &texture->name);
  texture->flags = flags;
  texture->width = width;
  texture->height = height;
  texture->scale[0] = texture->scale[1] = texture->scale[2] = 1.0f;
  // The texture stays bound on return, and the uploads that follow depend on that.
  glBindTexture(target, texture->name);
  return texture;
}

// Texel buffer of a checked size (sizes below 1 are refused).
static unsigned char *newPixels(int width, int height, int depth, druxReport *report)
{
  if (width < 1 || height < 1 || depth < 1) {
    druxReportFatalf(report, "bad texture size %d x %d x %d", width, height, depth);
    return nullptr;
  }
  return (unsigned char *)druxReportMalloc(report, (size_t)width * height * depth * 4);
}

static void uploadLevel0(int width, int height, const unsigned char *rgba)
{
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

// Takes over `rgba` and frees it even when no texture record could be made. The engine's chain
// also overwrites the bytes, so the caller must not use them afterwards.
Texture *druxTexelTexture(int width, int height, unsigned char *rgba, unsigned flags, int engineChain)
{
  Texture *texture = newTexture(width, height, flags, GL_TEXTURE_2D);
  if (texture) {
    if (flags & TEX_NOMIPMAP)
      uploadLevel0(width, height, rgba);
    else if (engineChain)
      druxBuildMipmaps(width, height, rgba);
    else
      druxGluMipmaps(width, height, rgba);
  }
  druxLoadingStep();
  free(rgba);
  return texture;
}

// Each texel takes five draws from *rng; changing that number would shift the values later drawn
// from the same state.
unsigned char *druxNoiseTexels(int width, int height, unsigned *rng, druxReport *report)
{
  unsigned char *rgba = newPixels(width, height, 1, report);
  if (!rgba) return nullptr;
  size_t texels = (size_t)width * height;
  for (size_t i = 0; i < texels; i++) {
    druxRandOn(rng);   // one draw is discarded per texel
    for (int c = 0; c < 4; c++) rgba[i * 4 + c] = (unsigned char)(int)(druxRandfOn(rng) * 255);
  }
  return rgba;
}

Texture *druxNoiseTexture(int width, int height, unsigned flags)
{
  unsigned char *rgba = druxNoiseTexels(width, height, &druxRandState, nullptr);
  if (!rgba) return nullptr;
  return druxTexelTexture(width, height, rgba, flags, 1);
}

unsigned char *druxGreyNoiseTexels(int width, int height, int low, int high, unsigned *rng, druxReport *report)
{
  if (high <= low) {
    druxReportFatalf(report, "grey noise needs low < high (%d, %d)", low, high);
    // If the report call returns, a range of one keeps the modulo below from dividing by zero.
    high = low + 1;
  }
  unsigned char *rgba = newPixels(width, height, 1, report);
  if (!rgba) return nullptr;
  size_t texels = (size_t)width * height;
  for (size_t i = 0; i < texels; i++) {
    // `high` itself is excluded: a draw of 7 with low 100 and high 103 gives 100 + 7 % 3 = 101.
    unsigned char g = (unsigned char)(low + druxRandOn(rng) % (high - low));
    rgba[i * 4 + 0] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = g;
    rgba[i * 4 + 3] = 255;
  }
  return rgba;
}

Texture *druxGreyNoiseTexture(int width, int height, int low, int high, unsigned flags)
{
  unsigned char *rgba = druxGreyNoiseTexels(width, height, low, high, &druxRandState, nullptr);
  if (!rgba) return nullptr;
  return druxTexelTexture(width, height, rgba, flags, 0);
}

unsigned char *druxNoiseVolumeTexels(int width, int height, int depth, unsigned *rng, druxReport *report)
{
  unsigned char *rgba = newPixels(width, height, depth, report);
  if (!rgba) return nullptr;
  size_t texels = (size_t)width * height * depth;
  for (size_t i = 0; i < texels; i++) {
    druxRandOn(rng);
    for (int c = 0; c < 4; c++) rgba[i * 4 + c] = (unsigned char)(druxRandOn(rng) & 255);
  }
  return rgba;
}

Texture *druxNoiseVolume(int width, int height, int depth, unsigned flags)
{
  unsigned char *rgba = druxNoiseVolumeTexels(width, height, depth, &druxRandState, nullptr);
  if (!rgba) return nullptr;
  return druxTexelVolume(width, height, depth, rgba, flags);
}

Texture *druxTexelVolume(int width, int height, int depth, unsigned char *rgba, unsigned flags)
{
  Texture *texture = newTexture(width, height, flags, GL_TEXTURE_3D);
  if (texture) {
    // Only level 0 is uploaded, so the GL default minifying filter, which needs mipmaps, would
    // leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_REPEAT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, width, height, depth, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  }
  druxLoadingStep();
  free(rgba);
  return texture;
}

Texture *druxSolidTexture(int width, int height, int r, int g, int b, int a, unsigned flags)
{
  unsigned char *rgba = newPixels(width, height, 1, nullptr);
  if (!rgba) return nullptr;
  size_t texels = (size_t)width * height;
  for (size_t i = 0; i < texels; i++) {
    rgba[i * 4 + 0] = (unsigned char)r;
    rgba[i * 4 + 1] = (unsigned char)g;
    rgba[i * 4 + 2] = (unsigned char)b;
    rgba[i * 4 + 3] = (unsigned char)a;
  }
  return druxTexelTexture(width, height, rgba, flags, 1);
}

// ---- mipmap chain ----

static void buildKernel(float k[16])
{
  float sum = 0.0f;
  for (int i = 0; i < 16; i++) {
    // The taps sit at -7.5 to 7.5, symmetric about the point between taps 7 and 8. The smallest
    // |y| is therefore about 0.714, clear of the division by zero guarded below. The squared
    // cosine fades the outermost taps to about a hundredth of their sinc value.
    double x = i - 7.5;
    float y = (float)(x * 1.4279921);
    float ay = fabsf(y);
    float sinc = ay < 0.0001f ? 1.0f : (float)(sin(ay) / ay);
    double c = cos(x * PI / 16);
    k[i] = (float)(c * (c * sinc));
  }
  for (int i = 0; i < 16; i++) sum += k[i];
  // Scaling the taps to sum to one keeps a flat area's brightness where all of them fall inside
  // the image.
  float f = (float)(1.0 / sum);
  for (int i = 0; i < 16; i++) k[i] *= f;
}

static unsigned char toByte(float v)
{
  // A factor just above 255 lets truncation return an unchanged byte: 100 / 255 * 255.9 is 100.35,
  // so 100. Some taps are negative, so filtered values can leave 0..1 and need the clamps.
  float f = v * 255.9f;
  if (!(f > 0.0f)) return 0;   // negative values and not-a-number
  if (f >= 255.0f) return 255;
  return (unsigned char)(int)f;
}

// Uploads level 0 and then each smaller level to the texture bound to GL_TEXTURE_2D. Every level
// is filtered from the one before it, in place in `rgba`, first down the columns and then along
// the rows.
void druxBuildMipmaps(int width, int height, unsigned char *rgba)
{
  if (width < 1 || height < 1 || !rgba) {
    druxFatalf("bad mipmap chain size %d x %d", width, height);
    return;
  }
  // An empty allocation marks the top, so one tmpfree releases both buffers.
  void *mark = tempmalloc(0);
  float k[16];
  buildKernel(k);
  // plane holds one channel as floats and work the output of a pass. For 256 x 256 they take
  // 262144 and 1088 * 272 = 295936 bytes.
  float *plane = (float *)tempmalloc((size_t)width * height * 4);
  float *work = (float *)tempmalloc(((size_t)width * 4 + 64) * (height + 16));

  uploadLevel0(width, height, rgba);
  if (!plane || !work) {   // arena exhausted under the override: level 0 only
    tmpfree(mark);
    return;
  }
  int w = width, h = height, level = 1;
  for (;;) {
    // Sizes halve, rounding down, and stop at 1: 5 x 3 goes to 2 x 1, then 1 x 1.
    int nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
    for (int c = 0; c < 4; c++) {
      // The whole channel is copied out before its smaller level is written back, and that write
      // touches this channel alone, so the others still hold the larger level when their turn
      // comes.
      for (int i = 0; i < w * h; i++) {
        float v = rgba[i * 4 + c] / 255.0f;
        // Colours are averaged as squares, closer to linear light, and alpha as it is. An even mix
        // of 0 and 255 gives sqrt(0.5) * 255.9, so 180 rather than 127.
        plane[i] = c < 3 ? v * v : v;
      }
      // Each output line gathers the 16 taps centred between source lines
      // 2y and 2y + 1, in tap order; taps outside the image add nothing.
      if (h > 1) {
        for (int y = 0; y < nh; y++) {
          float *dst = work + (size_t)y * w;
          memset(dst, 0, sizeof(float) * w);
          for (int j = 0; j < 16; j++) {
            int sy = 8 + 2 * y - j;
            if (sy < 0 || sy >= h) continue;
            const float *src = plane + (size_t)sy * w;
            for (int x = 0; x < w; x++) dst[x] += k[j] * src[x];
          }
        }
        memcpy(plane, work, sizeof(float) * (size_t)nh * w);
      }
      if (w > 1) {
        for (int y = 0; y < nh; y++) {
          const float *src = plane + (size_t)y * w;
          float *dst = work + (size_t)y * nw;
          for (int x = 0; x < nw; x++) {
            float sum = 0.0f;
            for (int j = 0; j < 16; j++) {
              int sx = 8 + 2 * x - j;
              if (sx >= 0 && sx < w) sum += k[j] * src[sx];
            }
            dst[x] = sum;
          }
        }
        memcpy(plane, work, sizeof(float) * (size_t)nh * nw);
      }
      for (int i = 0; i < nw * nh; i++) {
        float v = plane[i];
        // A negative colour sum makes sqrtf return not-a-number, which toByte turns into 0.
        rgba[i * 4 + c] = toByte(c < 3 ? sqrtf(v) : v);
      }
    }
    glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    level++;
    w = nw;
    h = nh;
    if (w <= 1 && h <= 1) break;
  }
  tmpfree(mark);
}
