// JPEG files through druxLoadTexture with GL: decoding, the pair checks and
// the upload. The first byte picks the pairing (bits 0-2), the override
// (bit 3) and TEX_NOMIPMAP (bit 4); the rest is the file. A texture must
// say the size the GL holds, within the limits.
#include <stdlib.h>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_image.h"
#include "fuzz_fatal.h"
#include "fuzz_gl.h"
#include "fuzz_make_jpeg.h"
#include "fuzz_modes.h"
#include "fuzz_support.h"

namespace {

// A valid 8 x 8 image for the half of a pair that is not fuzzed.
const char *pairPath;

struct Load {
  const char *colour, *alpha;
  unsigned flags;
  Texture *texture;
};

void load(void *context)
{
  Load *l = (Load *)context;
  l->texture = druxLoadTexture(l->colour, l->alpha, l->flags);
}

void checkTexture(Texture *t)
{
  if (!t) fuzzFail("no texture record");
  if (t->width <= 0 || t->height <= 0) fuzzFail("empty texture size");
  if (t->width > DRUX_MAX_IMAGE_SIDE || t->height > DRUX_MAX_IMAGE_SIDE ||
      (long)t->width * t->height > DRUX_MAX_IMAGE_PIXELS)
    fuzzFail("a texture beyond the limits");
  if (t->scale[0] != 1 || t->scale[1] != 1 || t->scale[2] != 1) fuzzFail("scale not 1");
  glBindTexture(GL_TEXTURE_2D, t->name);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  // GLU rescales a chain whose size is not a power of two, so only the
  // single-level upload must keep the record's size.
  if ((t->flags & TEX_NOMIPMAP) && (w != t->width || h != t->height)) fuzzFail("GL size differs from the record");
  glDeleteTextures(1, &t->name);
  free(t);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzzOpenGL();
  unsigned char *jpeg = nullptr;
  size_t size = fuzzMakeJPEG(8, 8, 3, 0, &jpeg);
  pairPath = fuzzWriteInput("pair.jpg", jpeg, size);
  free(jpeg);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 1) return 0;
  int override = (data[0] & JPEG_OVERRIDE) != 0;
  unsigned flags = (data[0] & JPEG_NOMIPMAP) ? TEX_NOMIPMAP : 0;
  const char *path = fuzzWriteInput("input.jpg", data + 1, size - 1);
  // Colour and alpha, in TexturePair's order (neither is refused as "stoopid").
  const char *pairs[8][2] = {{path, nullptr}, {nullptr, path}, {path, path},       {pairPath, path},
                             {path, pairPath}, {nullptr, nullptr}, {path, nullptr}, {path, nullptr}};
  Load l = {pairs[data[0] & JPEG_CALL][0], pairs[data[0] & JPEG_CALL][1], flags, nullptr};
  fuzzSetOverride(override);
  // Every fatal comes before the upload, the one GL part, so its leftovers can go.
  if (fuzzRunLoader(load, &l, FUZZ_FREE_LEFTOVERS))
    checkTexture(l.texture);
  else if (override)
    fuzzFail("a fatal ended the load under the override");
  fuzzSetOverride(0);
  return 0;
}
