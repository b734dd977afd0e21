#include "fuzz_support.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <jpeglib.h>
#include <sanitizer/common_interface_defs.h>
#include "drux_core.h"
#include "gl_context.h"

namespace {

struct Scratch {
  char path[256];
};
Scratch scratch[4];
int scratchUsed = 0;

void removeScratch(void)
{
  for (int i = 0; i < scratchUsed; i++) unlink(scratch[i].path);
}

}  // namespace

const char *fuzzWriteInput(const char *name, const uint8_t *data, size_t size)
{
  char path[256];
  // /dev/shm keeps the many small writes off the disk.
  const char *dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  snprintf(path, sizeof(path), "%s/quenzal-fuzz-%d-%s", dir, (int)getpid(), name);
  int slot = 0;
  while (slot < scratchUsed && strcmp(scratch[slot].path, path) != 0) slot++;
  if (slot == scratchUsed) {
    if (scratchUsed == 4) fuzzFail("too many scratch files");
    if (scratchUsed == 0) atexit(removeScratch);
    memcpy(scratch[slot].path, path, sizeof(path));
    scratchUsed++;
  }
  FILE *f = fopen(scratch[slot].path, "wb");
  if (!f || (size && fwrite(data, 1, size, f) != size) || fclose(f) != 0) fuzzFail("cannot write the input file");
  return scratch[slot].path;
}

void fuzzSetOverride(int on)
{
  if (on)
    setenv("FUCK_DRUX", "1", 1);
  else
    unsetenv("FUCK_DRUX");
}

void fuzzOpenGL(void)
{
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("LP_NUM_THREADS", "1", 0);   // one core per fuzzer
  unsetenv("DISPLAY");
  if (!testOpenGL(64, 36)) fuzzFail("no GL context");
  druxLoadingDone = 1;
}

void fuzzFail(const char *what)
{
  fprintf(stderr, "FUZZ INVARIANT BROKEN: %s\n", what);
  fflush(stderr);
  // Also through the sanitizer's report, which libFuzzer keeps when it closes stderr.
  char summary[300];
  snprintf(summary, sizeof(summary), "FUZZ INVARIANT BROKEN: %s", what);
  __sanitizer_report_error_summary(summary);
  abort();
}

size_t fuzzMakeJPEG(int width, int height, int components, int progressive, unsigned char **out)
{
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned long size = 0;
  *out = nullptr;
  jpeg_mem_dest(&info, out, &size);
  info.image_width = (JDIMENSION)width;
  info.image_height = (JDIMENSION)height;
  info.input_components = components;
  // 4 components: CMYK, as print files hold it.
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 80, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  unsigned char *row = (unsigned char *)malloc((size_t)width * components);
  while (info.next_scanline < info.image_height) {
    // A diagonal gradient, so every block has detail to code.
    for (int x = 0; x < width * components; x++) row[x] = (unsigned char)(x * 7 + info.next_scanline * 13);
    jpeg_write_scanlines(&info, &row, 1);
  }
  free(row);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return (size_t)size;
}
