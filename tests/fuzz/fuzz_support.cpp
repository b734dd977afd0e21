/*
 * Gives each scratch name a file of its own for the process, rewritten with every input and
 * deleted by an exit handler. Failures here, like those the fuzz targets find, go through
 * fuzzFail, whose abort skips exit handlers, so the file of a failing input stays on disk.
 */
#include "fuzz_support.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <sanitizer/common_interface_defs.h>
#include "override.h"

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
    // Registered with the first slot only, so the handler runs once and sees the final
    // scratchUsed.
    if (scratchUsed == 0) atexit(removeScratch);
    memcpy(scratch[slot].path, path, sizeof(path));
    scratchUsed++;
  }
  FILE *f = fopen(scratch[slot].path, "wb");
  // An empty input skips fwrite and leaves an empty file. fclose is checked too, since buffered
  // bytes may fail only then.
  if (!f || (size && fwrite(data, 1, size, f) != size) || fclose(f) != 0) fuzzFail("cannot write the input file");
  return scratch[slot].path;
}

void fuzzSetOverride(int on)
{
  if (on)
    setOverride();
  else
    clearOverride();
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
