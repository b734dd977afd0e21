// JPEG files through druxReadJPEG and druxLoadTexture. The first byte picks
// the path (bits 0-2), the override (bit 3) and TEX_NOMIPMAP (bit 4); the
// rest is the file. A decoded image must fill exactly width x height x 3
// bytes, and a texture must say the size the GL holds.
#include <setjmp.h>
#include <stdlib.h>
#include <sanitizer/lsan_interface.h>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_image.h"
#include "fuzz_support.h"

namespace {

// A valid 8 x 8 image for the pair whose other half is fuzzed.
const char *pairPath;

void checkImage(const unsigned char *rgb, int w, int h)
{
  if (!rgb) fuzzFail("no image buffer");
  if (w <= 0 || h <= 0) fuzzFail("empty image size");
  volatile unsigned char sink = rgb[0] ^ rgb[(size_t)w * h * 3 - 1];
  (void)sink;
}

void checkTexture(Texture *t)
{
  if (!t) fuzzFail("no texture record");
  if (t->width <= 0 || t->height <= 0) fuzzFail("empty texture size");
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
  int mode = data[0] & 7, override = (data[0] >> 3) & 1;
  unsigned flags = (data[0] & 16) ? TEX_NOMIPMAP : 0;
  const char *path = fuzzWriteInput("input.jpg", data + 1, size - 1);
  fuzzSetOverride(override);
  jmp_buf jump;
  if (!override) __lsan_disable();   // a fatal's leftovers go with its exit
  druxFatalJump = &jump;
  if (setjmp(jump) == 0) {
    switch (mode) {
    case 0: case 5: case 6: case 7: {
      int w = -1, h = -1;
      unsigned char *rgb = druxReadJPEG(path, &w, &h);
      checkImage(rgb, w, h);
      free(rgb);
      break;
    }
    case 1: checkTexture(druxLoadTexture(path, nullptr, flags)); break;
    case 2: checkTexture(druxLoadTexture(nullptr, path, flags)); break;
    case 3: checkTexture(druxLoadTexture(path, path, flags)); break;
    case 4: checkTexture(druxLoadTexture(pairPath, path, flags)); break;
    }
  }
  druxFatalJump = nullptr;
  if (!override) __lsan_enable();
  fuzzSetOverride(0);
  return 0;
}
