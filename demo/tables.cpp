// Lookups into the music tables. Every index is clamped, so no time, bin or
// range can read outside a table.
#include "tables.h"
#include <math.h>
#include <limits.h>
#include "tempo.h"

static int clampIndex(long long i, int count)
{
  if (i < 0) return 0;
  if (i > count - 1) return count - 1;
  return (int)i;
}

float musicTableAt(const MusicTable &table, float t, int column)
{
  double f = tableFrameAt((double)t);
  if (f != f) f = 0; // NaN reads frame 0
  // Far outside the table only its ends matter; keep the conversion defined.
  if (f < -2) f = -2;
  if (f > (double)table.frames + 2) f = (double)table.frames + 2;
  float fr = (float)fmod(f, 1.0);
  long long i0 = (long long)floor(f);
  int a = clampIndex(i0, table.frames), b = clampIndex(i0 + 1, table.frames);
  int c = clampIndex(column, table.width);
  return (1 - fr) * table.data[(long)a * table.width + c] + fr * table.data[(long)b * table.width + c];
}

float musicTableLevel(const MusicTable &spectrum, const float *weights, int weightCount, float t, float first,
                      float end)
{
  // An empty range (end = first would divide 0 by 0) or a reversed one sums
  // nothing.
  if (!isfinite(first) || !isfinite(end) || !(end > first)) return 0.0f;
  // The loop counter cannot pass the int range; bins past the table read its
  // last bin anyway.
  if (first < (float)INT_MIN / 2) first = (float)INT_MIN / 2;
  float stop = end < (float)(INT_MAX / 2) ? end : (float)(INT_MAX / 2);
  float sum = 0;
  for (int i = (int)truncf(first); (float)i < stop; i++) {
    float w = weights[clampIndex(i, weightCount)] + 1.5f - (float)i / 512.0f;
    sum = (float)(sum + (double)musicTableAt(spectrum, t, i) * w);
  }
  return sum / (end - first);
}

static const MusicTable SPECTRUM = {spectrumTable, SPECTRUM_FRAMES, SPECTRUM_BINS};
static const MusicTable BANDS = {bandTable, BAND_FRAMES, BAND_CHANNELS};

float spectrumAt(float t, int bin) { return musicTableAt(SPECTRUM, t, bin); }
float bandAt(float t, int channel) { return musicTableAt(BANDS, t, channel); }
float spectrumLevel(float t, float first, float end)
{
  return musicTableLevel(SPECTRUM, binWeights, BIN_WEIGHT_COUNT, t, first, end);
}
