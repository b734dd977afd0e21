// Time of expanding the built-in music tables: into buffers touched before
// (the decoding alone) and into fresh ones, as at start-up, where the
// system also hands over 11 MB of new pages.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <vector>
#include "tables.h"
#include "tables_pack.h"

static const char *expandInto(float *spectrum, float *bands, float *weights)
{
  return unpackMusicTables(musicTablesPacked, musicTablesPackedSize, {spectrum, SPECTRUM_FRAMES, SPECTRUM_BINS},
                           {bands, BAND_FRAMES, BAND_CHANNELS}, weights, BIN_WEIGHT_COUNT);
}

static void expandTouched(benchmark::State &state)
{
  std::vector<float> spectrum((size_t)SPECTRUM_FRAMES * SPECTRUM_BINS), bands((size_t)BAND_FRAMES * BAND_CHANNELS),
      weights(BIN_WEIGHT_COUNT);
  for (auto _ : state) {
    const char *why = expandInto(spectrum.data(), bands.data(), weights.data());
    if (why) state.SkipWithError(why);
    benchmark::DoNotOptimize(spectrum.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * musicTablesPackedSize);
}
BENCHMARK(expandTouched)->Unit(benchmark::kMillisecond);

static void expandFresh(benchmark::State &state)
{
  const size_t spectrumBytes = (size_t)SPECTRUM_FRAMES * SPECTRUM_BINS * sizeof(float);
  for (auto _ : state) {
    // calloc of this size maps new zero pages, as the program's own tables are.
    float *spectrum = (float *)calloc(1, spectrumBytes);
    std::vector<float> bands((size_t)BAND_FRAMES * BAND_CHANNELS), weights(BIN_WEIGHT_COUNT);
    const char *why = spectrum ? expandInto(spectrum, bands.data(), weights.data()) : "out of memory";
    if (why) state.SkipWithError(why);
    benchmark::DoNotOptimize(spectrum);
    state.PauseTiming();
    free(spectrum);
    state.ResumeTiming();
  }
}
BENCHMARK(expandFresh)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
