// analyze: derives the music tables of the demo from the soundtrack.
//   analyze SOUNDTRACK.mp3 OUT.pack [--raw OUT.bin] [--report]
// OUT.pack is the packed form the demo carries (demo/tables_pack.h), with
// the steps of demo/tables_precision.h; it is expanded and checked against
// those bounds before it is written. OUT.bin holds the tables as computed,
// little-endian float32 one after the other:
//   spectrum  SPECTRUM_FRAMES x SPECTRUM_BINS (frame-major)
//   bands     BAND_FRAMES x BAND_CHANNELS (frame-major)
//   weights   WEIGHT_COUNT
// One frame per TABLE_FRAME_MS of music; frame f is centred on sample
// f * TABLE_FRAME_SAMPLES.
#include <fftw3.h>  // the transform
#include <mpg123.h> // decoding the soundtrack
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <algorithm>
#include <vector>
#include "table_sizes.h"  // the tables' shapes, shared with the demo and its build
#include "tables_pack.h"
#include "tables_precision.h"
#include "tempo.h"        // the frames' length

static const int RATE = SAMPLE_RATE;
static const int HOP = TABLE_FRAME_SAMPLES;
static const int FFT_SIZE = 2048;
static const int WEIGHT_COUNT = BIN_WEIGHT_COUNT;
// Frames that carry music; everything outside stays zero.
static const int SPECTRUM_FIRST = 1, SPECTRUM_LAST = 5317;
static const int BAND_FIRST = 1115, BAND_LAST = 5243;
// Levels of the band table: mean over its frames and the peak.
static const double BAND_MEAN = 0.58, BAND_PEAK = 4.6;
// The spectrum's bins are spaced evenly on the mel scale over this range,
// so the sixteen 32-bin columns of the music display each get a useful part
// (the first holds the kick and sub bass, the last the air of the hats).
static const double LOW_HZ = 30, HIGH_HZ = 16000;
// Band edges in Hz: kick, bass, mids (clap, chords and melody), highs (hats).
static const double BAND_EDGES[BAND_CHANNELS][2] = {{30, 110}, {110, 400}, {1000, 4000}, {5000, 14000}};

static double mel(double hz) { return 2595.0 * log10(1.0 + hz / 700.0); }
static double hzOfMel(double m) { return 700.0 * (pow(10.0, m / 2595.0) - 1.0); }

static bool decode(const char *path, std::vector<float> &mono)
{
  if (mpg123_init() != MPG123_OK) return false;
  mpg123_handle *h = mpg123_new(nullptr, nullptr);
  if (!h) return false;
  mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0);
  mpg123_format_none(h);
  mpg123_format(h, RATE, MPG123_STEREO, MPG123_ENC_FLOAT_32);
  bool ok = mpg123_open(h, path) == MPG123_OK;
  long rate = 0;
  int channels = 0, enc = 0;
  if (ok) ok = mpg123_getformat(h, &rate, &channels, &enc) == MPG123_OK && rate == RATE && channels == 2 &&
               enc == MPG123_ENC_FLOAT_32;
  std::vector<float> buf(16384);
  while (ok) {
    size_t got = 0;
    int err = mpg123_read(h, (unsigned char *)buf.data(), buf.size() * sizeof(float), &got);
    size_t frames = got / (2 * sizeof(float));
    for (size_t i = 0; i < frames; i++) mono.push_back(0.5f * (buf[2 * i] + buf[2 * i + 1]));
    if (err == MPG123_DONE) break;
    if (err != MPG123_OK && err != MPG123_NEW_FORMAT) ok = false;
  }
  mpg123_close(h);
  mpg123_delete(h);
  return ok && !mono.empty();
}

// Magnitude spectra (FFT_SIZE / 2 + 1 values) of every frame, Hann window.
static std::vector<float> frameSpectra(const std::vector<float> &mono, int frames)
{
  const int half = FFT_SIZE / 2 + 1;
  std::vector<float> out((size_t)frames * half);
  float *in = fftwf_alloc_real(FFT_SIZE);
  fftwf_complex *spec = fftwf_alloc_complex(half);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(FFT_SIZE, in, spec, FFTW_ESTIMATE);
  std::vector<float> window(FFT_SIZE);
  for (int i = 0; i < FFT_SIZE; i++) window[i] = (float)(0.5 - 0.5 * cos(2 * M_PI * (i + 0.5) / FFT_SIZE));
  for (int f = 0; f < frames; f++) {
    long c = (long)f * HOP - FFT_SIZE / 2;
    for (int i = 0; i < FFT_SIZE; i++) {
      long k = c + i;
      in[i] = (k >= 0 && k < (long)mono.size()) ? mono[(size_t)k] * window[i] : 0.0f;
    }
    fftwf_execute(plan);
    for (int k = 0; k < half; k++)
      out[(size_t)f * half + k] = sqrtf(spec[k][0] * spec[k][0] + spec[k][1] * spec[k][1]) * (2.0f / FFT_SIZE);
  }
  fftwf_destroy_plan(plan);
  fftwf_free(in);
  fftwf_free(spec);
  return out;
}

static bool writeFile(const char *path, const void *data, size_t bytes)
{
  FILE *out = fopen(path, "wb");
  bool ok = out && fwrite(data, 1, bytes, out) == bytes;
  if (out && fclose(out) != 0) ok = false;
  if (!ok) {
    fprintf(stderr, "analyze: cannot write %s\n", path);
    remove(path);
  }
  return ok;
}

// The largest differences of an expanded table from the computed one: per
// value, and of the running sum along each frame (the error of any run of
// a frame's values is at most twice that).
struct TableError {
  double value, run;
};

static TableError tableError(const std::vector<float> &want, const std::vector<float> &got, int width)
{
  TableError e = {0, 0};
  for (size_t f = 0; f < want.size() / width; f++) {
    double run = 0;
    for (int i = 0; i < width; i++) {
      double d = (double)got[f * width + i] - want[f * width + i];
      run += d;
      e.value = std::max(e.value, fabs(d));
      e.run = std::max(e.run, fabs(run));
    }
  }
  return e;
}

// Packs the tables, expands them again and holds the result to the steps'
// bounds, so a blob that breaks them is never written.
static bool pack(const std::vector<float> &spectrum, const std::vector<float> &bands, const std::vector<float> &weights,
                 std::vector<unsigned char> *blob, bool report)
{
  const PackSource s = {spectrum.data(), SPECTRUM_FRAMES, SPECTRUM_BINS, SPECTRUM_STEP, 1, SPECTRUM_GROUP};
  const PackSource b = {bands.data(), BAND_FRAMES, BAND_CHANNELS, BAND_STEP, 0, 1};
  const char *why = nullptr;
  PackSizes sizes;
  if (!packMusicTables(s, b, weights.data(), WEIGHT_COUNT, blob, &why, &sizes)) {
    fprintf(stderr, "analyze: cannot pack the tables: %s\n", why);
    return false;
  }
  std::vector<float> s2(spectrum.size()), b2(bands.size()), w2(weights.size());
  why = unpackMusicTables(blob->data(), blob->size(), {s2.data(), SPECTRUM_FRAMES, SPECTRUM_BINS},
                          {b2.data(), BAND_FRAMES, BAND_CHANNELS}, w2.data(), WEIGHT_COUNT);
  if (why) {
    fprintf(stderr, "analyze: the packed tables do not expand: %s\n", why);
    return false;
  }
  TableError es = tableError(spectrum, s2, SPECTRUM_BINS), eb = tableError(bands, b2, BAND_CHANNELS);
  bool weightsExact = memcmp(weights.data(), w2.data(), weights.size() * sizeof(float)) == 0;
  if (report) {
    printf("packed: %zu bytes (spectrum %zu, bands %zu, weights %zu) for %zu bytes of floats\n", blob->size(),
           sizes.spectrum, sizes.bands, sizes.weights, (spectrum.size() + bands.size() + weights.size()) * sizeof(float));
    printf("largest error: spectrum %.6f a value, %.6f a frame's running sum (step %g); bands %.6f (step %g); "
           "weights %s\n", es.value, es.run, SPECTRUM_STEP, eb.value, BAND_STEP, weightsExact ? "exact" : "differ");
  }
  if (es.value > SPECTRUM_STEP || es.run > SPECTRUM_STEP / 2 || eb.value > BAND_STEP / 2 || !weightsExact) {
    fprintf(stderr, "analyze: the packed tables are outside their bounds\n");
    return false;
  }
  return true;
}

int main(int argc, char **argv)
{
  const char *rawPath = nullptr;
  bool report = false, usage = argc < 3;
  for (int i = 3; i < argc && !usage; i++) {
    if (strcmp(argv[i], "--report") == 0)
      report = true;
    else if (strcmp(argv[i], "--raw") == 0 && i + 1 < argc)
      rawPath = argv[++i];
    else
      usage = true;
  }
  if (usage) {
    fprintf(stderr, "usage: analyze SOUNDTRACK.mp3 OUT.pack [--raw OUT.bin] [--report]\n");
    return 1;
  }
  std::vector<float> mono;
  if (!decode(argv[1], mono)) {
    fprintf(stderr, "analyze: cannot decode %s as 44.1 kHz stereo MP3\n", argv[1]);
    return 1;
  }
  const int half = FFT_SIZE / 2 + 1;
  const int frames = std::max(SPECTRUM_FRAMES, BAND_FRAMES);
  std::vector<float> mag = frameSpectra(mono, frames);
  const double binHz = (double)RATE / FFT_SIZE;
  auto magAt = [&](int f, double hz) {
    double k = hz / binHz;
    int k0 = std::min(half - 2, (int)k);
    double a = k - k0;
    const float *m = &mag[(size_t)f * half];
    return (1 - a) * m[k0] + a * m[k0 + 1];
  };

  // Spectrum: the mean magnitude over each mel-spaced bin, sampled finely
  // enough that the narrow low bins interpolate between FFT bins.
  std::vector<float> spectrum((size_t)SPECTRUM_FRAMES * SPECTRUM_BINS, 0.0f);
  double m0 = mel(LOW_HZ), m1 = mel(HIGH_HZ);
  for (int f = SPECTRUM_FIRST; f <= SPECTRUM_LAST; f++) {
    for (int b = 0; b < SPECTRUM_BINS; b++) {
      double lo = hzOfMel(m0 + (m1 - m0) * b / SPECTRUM_BINS), hi = hzOfMel(m0 + (m1 - m0) * (b + 1) / SPECTRUM_BINS);
      const int taps = 8;
      double acc = 0;
      for (int s = 0; s < taps; s++) acc += magAt(f, lo + (hi - lo) * (s + 0.5) / taps);
      spectrum[(size_t)f * SPECTRUM_BINS + b] = (float)(acc / taps);
    }
  }
  // Weights follow the average spectrum before the bins are levelled.
  std::vector<double> mean(SPECTRUM_BINS, 0.0);
  const int musicFrames = SPECTRUM_LAST - SPECTRUM_FIRST + 1;
  for (int f = SPECTRUM_FIRST; f <= SPECTRUM_LAST; f++)
    for (int b = 0; b < SPECTRUM_BINS; b++) mean[b] += spectrum[(size_t)f * SPECTRUM_BINS + b];
  for (double &m : mean) m /= musicFrames;
  double norm = 0;
  for (double m : mean) norm += m * m;
  norm = sqrt(norm);
  std::vector<float> weights(WEIGHT_COUNT);
  for (int b = 0; b < WEIGHT_COUNT; b++) weights[b] = norm > 0 ? (float)(mean[std::min(b, SPECTRUM_BINS - 1)] / norm) : 0.0f;
  // Every bin to a mean of 1 over the music (a silent bin stays zero).
  for (int b = 0; b < SPECTRUM_BINS; b++) {
    double s = mean[b] > 1e-12 ? 1.0 / mean[b] : 0.0;
    for (int f = SPECTRUM_FIRST; f <= SPECTRUM_LAST; f++) spectrum[(size_t)f * SPECTRUM_BINS + b] *= (float)s;
  }

  // Bands: the RMS magnitude of each range, then shaped by a power so that
  // the peak stands BAND_PEAK / BAND_MEAN above the mean, and scaled.
  std::vector<float> bands((size_t)BAND_FRAMES * BAND_CHANNELS, 0.0f);
  const int bandCount = BAND_LAST - BAND_FIRST + 1;
  for (int c = 0; c < BAND_CHANNELS; c++) {
    int k0 = (int)ceil(BAND_EDGES[c][0] / binHz), k1 = (int)floor(BAND_EDGES[c][1] / binHz);
    std::vector<double> level(bandCount);
    for (int f = BAND_FIRST; f <= BAND_LAST; f++) {
      double acc = 0;
      for (int k = k0; k <= k1; k++) acc += (double)mag[(size_t)f * half + k] * mag[(size_t)f * half + k];
      level[f - BAND_FIRST] = sqrt(acc / (k1 - k0 + 1));
    }
    double top = *std::max_element(level.begin(), level.end());
    if (top <= 0) continue;
    for (double &v : level) v /= top;
    auto ratio = [&](double g) {
      double s = 0;
      for (double v : level) s += pow(v, g);
      return bandCount / s; // peak (1) over mean
    };
    double lo = 0.1, hi = 8.0, want = BAND_PEAK / BAND_MEAN;
    for (int it = 0; it < 60; it++) {
      double g = 0.5 * (lo + hi);
      (ratio(g) < want ? lo : hi) = g;
    }
    double g = 0.5 * (lo + hi), scale = BAND_MEAN * ratio(g);
    for (int f = BAND_FIRST; f <= BAND_LAST; f++)
      bands[(size_t)f * BAND_CHANNELS + c] = (float)(pow(level[f - BAND_FIRST], g) * scale);
    if (report) printf("band %d (%g-%g Hz): exponent %.3f\n", c, BAND_EDGES[c][0], BAND_EDGES[c][1], g);
  }

  if (rawPath) {
    std::vector<float> raw(spectrum);
    raw.insert(raw.end(), bands.begin(), bands.end());
    raw.insert(raw.end(), weights.begin(), weights.end());
    if (!writeFile(rawPath, raw.data(), raw.size() * sizeof(float))) return 1;
  }
  std::vector<unsigned char> blob;
  if (!pack(spectrum, bands, weights, &blob, report) || !writeFile(argv[2], blob.data(), blob.size())) return 1;
  if (report) {
    float smax = *std::max_element(spectrum.begin(), spectrum.end());
    printf("decoded %zu samples; spectrum max %.2f\n", mono.size(), smax);
    printf("weights:");
    for (int b : {0, 1, 2, 3, 4, 8, 16, 32, 64, 128, 256, 384, 480, 510, 511}) printf(" [%d] %.4f", b, weights[b]);
    printf("\n");
  }
  return 0;
}
