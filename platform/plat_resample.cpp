// Polyphase windowed-sinc resampling. libmpg123 resamples too, but its
// gapless trimming is off by dozens of frames when it does, and the clock
// needs the stream's exact length; so the MP3 is decoded at its own rate
// and brought to the device's here.
#include <math.h>
#include <stdlib.h>
#include "plat_resample.h"

// Sinc zero crossings on each side of a tap set: about 70 dB of stop band
// with the Blackman window.
static const int ZERO_CROSSINGS = 16;
// Pass band as a share of the lower rate's Nyquist frequency.
static const double PASS = 0.94;
// Beyond this many fractional positions, a position is taken at the one of
// this many just before it (within 1/1024 of a frame).
static const int64_t MAX_PHASES = 1024;

static int64_t gcd(int64_t a, int64_t b)
{
  while (b) {
    int64_t t = a % b;
    a = b;
    b = t;
  }
  return a;
}

// The filter's taps for every fractional position: phase p holds the
// weights of input frames i - half + 1 ... i + half for the output at
// i + p / phases.
static float *makeTaps(double cutoff, int half, int64_t phases)
{
  int taps = 2 * half;
  float *table = (float *)malloc(sizeof(float) * (size_t)(phases * taps));
  if (!table) return nullptr;
  const double pi = 3.14159265358979323846;
  for (int64_t p = 0; p < phases; p++) {
    double frac = (double)p / (double)phases;
    for (int k = 0; k < taps; k++) {
      double t = k - half + 1 - frac;
      double x = 2.0 * cutoff * t;
      double sinc = fabs(x) < 1e-12 ? 1.0 : sin(pi * x) / (pi * x);
      double u = t / half;
      double window = fabs(u) >= 1.0 ? 0.0 : 0.42 + 0.5 * cos(pi * u) + 0.08 * cos(2.0 * pi * u);
      table[p * taps + k] = (float)(2.0 * cutoff * sinc * window);
    }
  }
  return table;
}

static int16_t clamp16(float v)
{
  float r = v >= 0 ? v + 0.5f : v - 0.5f;
  if (r > 32767.0f) return 32767;
  if (r < -32768.0f) return -32768;
  return (int16_t)r;
}

int16_t *platResample(const int16_t *in, int64_t frames, int from, int to, int64_t *outFrames)
{
  int64_t g = gcd(from, to), up = to / g, down = from / g;
  int64_t count = (frames * up + down / 2) / down;
  // Cut below the lower rate's Nyquist frequency, in cycles per input frame.
  double cutoff = 0.5 * PASS * (to < from ? (double)to / from : 1.0);
  int half = (int)ceil(ZERO_CROSSINGS / (2.0 * cutoff));
  int taps = 2 * half;
  int64_t phases = up < MAX_PHASES ? up : MAX_PHASES;
  float *table = makeTaps(cutoff, half, phases);
  int16_t *out = (int16_t *)malloc(sizeof(int16_t) * 2 * (size_t)(count > 0 ? count : 1));
  if (!table || !out) {
    free(table);
    free(out);
    return nullptr;
  }
  for (int64_t j = 0; j < count; j++) {
    int64_t position = j * down;
    int64_t i = position / up;
    const float *w = table + (position % up) * phases / up * taps;
    int64_t first = i - half + 1;
    float left = 0.0f, right = 0.0f;
    if (first >= 0 && first + taps <= frames) {
      const int16_t *s = in + first * 2;
      for (int k = 0; k < taps; k++) {
        left += w[k] * s[2 * k];
        right += w[k] * s[2 * k + 1];
      }
    } else {
      // Near the ends: silence beyond the stream.
      for (int k = 0; k < taps; k++) {
        int64_t at = first + k;
        if (at < 0 || at >= frames) continue;
        left += w[k] * in[at * 2];
        right += w[k] * in[at * 2 + 1];
      }
    }
    out[j * 2] = clamp16(left);
    out[j * 2 + 1] = clamp16(right);
  }
  free(table);
  *outFrames = count;
  return out;
}
