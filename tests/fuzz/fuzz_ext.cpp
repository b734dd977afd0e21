// The extension-string matcher against a plain word-by-word reference. The
// list lives in a buffer of exactly its length, so a read past its
// terminator is caught.
#include <stdlib.h>
#include <string.h>
#include "drux_ext.h"
#include "drux_gl.h"
#include "fuzz_gl.h"
#include "fuzz_support.h"

namespace {

int reference(const char *list, const char *name)
{
  size_t n = strlen(name);
  if (n == 0) return 0;
  const char *word = list;
  for (;;) {
    const char *end = strchr(word, ' ');
    size_t len = end ? (size_t)(end - word) : strlen(word);
    if (len == n && strncmp(word, name, n) == 0) return 1;
    if (!end) return 0;
    word = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzzOpenGL();   // the driver's own list, for druxHasExtension
  return 0;
}

// Input: name, a zero byte, the extension list (no terminator of its own).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const uint8_t *zero = (const uint8_t *)memchr(data, 0, size);
  if (!zero) return 0;
  size_t nameLen = (size_t)(zero - data), listLen = size - nameLen - 1;
  char *name = (char *)malloc(nameLen + 1);
  char *list = (char *)malloc(listLen + 1);
  memcpy(name, data, nameLen + 1);
  memcpy(list, zero + 1, listLen);
  list[listLen] = 0;
  // Zero bytes inside the list end it early, as they would end a driver's.
  int got = druxHasExtensionIn(list, name);
  if (got != reference(list, name)) fuzzFail("matcher disagrees with the word-by-word reference");
  const char *driver = (const char *)glGetString(GL_EXTENSIONS);
  if (!driver || druxHasExtension(name) != reference(driver, name)) fuzzFail("driver list lookup disagrees");
  if (druxHasExtensionIn(nullptr, name) || druxHasExtensionIn(list, nullptr)) fuzzFail("null matched");
  free(name);
  free(list);
  return 0;
}
