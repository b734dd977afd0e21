// Whole-file helpers. Under the developer override an unreadable file gives
// an empty buffer (or size 0, or a null FILE that callers check) so that
// nothing reads through a null pointer.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include "drux_core.h"
#include "drux_file.h"

FILE *druxOpenFile(const char *path)
{
  FILE *f = fopen(path, "rb");
  if (!f) druxFatalf("error opening file: %s", path);
  return f;
}

// Size of an open file; files beyond 2 GiB are refused so sizes fit an int.
static int openFileSize(FILE *f, const char *path)
{
  if (fseek(f, 0, SEEK_END) != 0) {
    druxFatalf("error reading file: %s", path);
    return 0;
  }
  long end = ftell(f);
  if (end < 0 || end > INT_MAX) {
    druxFatalf("file too large: %s", path);
    return 0;
  }
  return (int)end;
}

int druxFileSize(const char *path)
{
  FILE *f = druxOpenFile(path);
  if (!f) return 0;
  int size = openFileSize(f, path);
  fclose(f);
  return size;
}

unsigned char *druxReadFile(const char *path, int *size)
{
  if (size) *size = 0;
  FILE *f = druxOpenFile(path);
  if (!f) return (unsigned char *)druxMalloc(1);
  int length = openFileSize(f, path);
  unsigned char *data = (unsigned char *)druxMalloc((size_t)length);
  if (!data) {
    fclose(f);
    return nullptr;   // druxMalloc only returns null under the override after its box
  }
  fseek(f, 0, SEEK_SET);
  size_t got = fread(data, 1, (size_t)length, f);
  fclose(f);
  if (size) *size = (int)got;
  return data;
}
