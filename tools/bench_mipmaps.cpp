// Time of the engine's windowed-sinc mipmap chain for a 256 x 256 texture,
// uploads to the bound texture included.
#include <benchmark/benchmark.h>
#include <vector>
#include "drux_gl.h"
#include "drux_math.h"
#include "drux_proctex.h"
#include "gl_context.h"

static void chain256(benchmark::State &state)
{
  static int ok = testOpenGL(64, 36);
  if (!ok) {
    state.SkipWithError("no GL context");
    return;
  }
  std::vector<unsigned char> noise(256 * 256 * 4), rgba(noise.size());
  for (unsigned char &b : noise) b = (unsigned char)druxRand();
  unsigned name;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  for (auto _ : state) {
    state.PauseTiming();
    rgba = noise;   // the builder overwrites its buffer
    state.ResumeTiming();
    druxBuildMipmaps(256, 256, rgba.data());
    glFinish();
  }
  glDeleteTextures(1, &name);
}
BENCHMARK(chain256)->Unit(benchmark::kMicrosecond);

// The same nine uploads without the filtering, to tell the arithmetic apart
// from what the GL driver spends on the copies.
static void uploadsOnly256(benchmark::State &state)
{
  static int ok = testOpenGL(64, 36);
  if (!ok) {
    state.SkipWithError("no GL context");
    return;
  }
  std::vector<unsigned char> rgba(256 * 256 * 4, 128);
  unsigned name;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  for (auto _ : state) {
    for (int level = 0, size = 256; size >= 1; level++, size /= 2)
      glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glFinish();
  }
  glDeleteTextures(1, &name);
}
BENCHMARK(uploadsOnly256)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
