/*
 * Points SDL at its offscreen and dummy drivers before opening the context, since SDL reads these
 * variables when it initialises.
 */
#include "fuzz_gl.h"
#include <stdlib.h>
#include "drux_core.h"
#include "fuzz_support.h"
#include "gl_context.h"

void fuzzOpenGL(void)
{
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("LP_NUM_THREADS", "1", 0);   // one core per fuzzer
  unsetenv("DISPLAY");
  if (!testOpenGL(64, 36)) fuzzFail("no GL context");
  druxLoadingDone = 1;
}
