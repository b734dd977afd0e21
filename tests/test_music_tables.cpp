// Music tables: the lookups on small hand-made tables; the shapes and zero
// ranges of the tables built from the soundtrack, expanded from the program
// and held to the analysis; the packed form on small tables and its
// refusal of damaged blobs.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>
#include "tables.h"
#include "tables_pack.h"
#include "tables_precision.h"

// Demo time of table frame f (25 frames per second, 28/3 rows per second).
static float frameTime(double f) { return (float)(f * 40 / 60000 * 140 / 16); }

// 3 frames x 2 columns.
static const float SMALL[] = {1, 10, 3, 20, 5, 40};
static const MusicTable SMALL_TABLE = {SMALL, 3, 2};

TEST(MusicTableAt, InterpolatesAndClamps)
{
  struct Case {
    float t;
    int column;
    float want;
  } cases[] = {
      {0, 0, 1},                     // t = 0 is frame 0
      {frameTime(1), 1, 20},         // on a frame: that frame
      {frameTime(0.5), 0, 2},        // half-way between frames 0 and 1
      {frameTime(1.25), 1, 25},      // a quarter of the way from 20 to 40
      {frameTime(2), 0, 5},          // the last frame
      {frameTime(7.5), 1, 40},       // past the end: the last frame
      {-1.0f, 0, 1},                 // before the start: frame 0
      {frameTime(-0.5), 1, 10},      // just before 0: frame 0, not an extrapolation
      {frameTime(1), 2, 20},         // a column past the end reads the last one
      {frameTime(1), -3, 3},         // a negative column reads the first one
      {1e30f, 0, 5},                 // absurd times stay inside the table
      {-1e30f, 1, 10},
      {NAN, 0, 1},
  };
  for (const Case &c : cases)
    EXPECT_NEAR(musicTableAt(SMALL_TABLE, c.t, c.column), c.want, 1e-3) << "t " << c.t << " column " << c.column;
}

TEST(MusicTableLevel, WeightsBinsAndDividesByTheRange)
{
  // 2 frames x 4 bins; weights for 4 bins.
  static const float spec[] = {1, 2, 3, 4, 2, 4, 6, 8};
  static const float weights[] = {0.5f, 0.25f, 0.125f, 0.0f};
  const MusicTable table = {spec, 2, 4};
  auto w = [&](int i) { return weights[i] + 1.5f - i / 512.0f; };
  // Frame 0, bins 0 and 1.
  EXPECT_NEAR(musicTableLevel(table, weights, 4, 0, 0, 2), (1 * w(0) + 2 * w(1)) / 2, 1e-5);
  // Frame 1, bins 1 to 3; a fractional first bin starts at its whole part but
  // the division uses the range as given.
  float t1 = frameTime(1);
  EXPECT_NEAR(musicTableLevel(table, weights, 4, t1, 1.5f, 4), (4 * w(1) + 6 * w(2) + 8 * w(3)) / 2.5f, 1e-4);
  // An empty or reversed range sums nothing.
  EXPECT_EQ(musicTableLevel(table, weights, 4, t1, 3, 1), 0.0f);
  EXPECT_EQ(musicTableLevel(table, weights, 4, t1, 2, 2), 0.0f); // not 0 / 0
  // Bins and weights beyond the tables read their last entries; the result
  // stays finite.
  float beyond = musicTableLevel(table, weights, 4, t1, 3, 6);
  float want = (8 * w(3) + 8 * (weights[3] + 1.5f - 4 / 512.0f) + 8 * (weights[3] + 1.5f - 5 / 512.0f)) / 3;
  EXPECT_NEAR(beyond, want, 1e-4);
  EXPECT_TRUE(isfinite(musicTableLevel(table, weights, 4, t1, -2, 1)));
}

static float frameValue(const float *table, int width, int frame, int column) { return table[frame * width + column]; }

class BuiltInTables : public testing::Test {
 protected:
  static void SetUpTestSuite() { expandMusicTables(); }
};

TEST_F(BuiltInTables, SpectrumIsZeroOutsideTheMusicAndLevelledInside)
{
  for (int b = 0; b < SPECTRUM_BINS; b++) {
    EXPECT_EQ(frameValue(spectrumTable, SPECTRUM_BINS, 0, b), 0.0f);
    for (int f = 5318; f < SPECTRUM_FRAMES; f++) ASSERT_EQ(frameValue(spectrumTable, SPECTRUM_BINS, f, b), 0.0f);
  }
  int levelled = 0;
  float top = 0;
  for (int b = 0; b < SPECTRUM_BINS; b++) {
    double sum = 0;
    for (int f = 1; f <= 5317; f++) {
      float v = frameValue(spectrumTable, SPECTRUM_BINS, f, b);
      ASSERT_GE(v, 0.0f);
      sum += v;
      top = fmaxf(top, v);
    }
    if (fabs(sum / 5317 - 1.0) < 0.01) levelled++;
  }
  EXPECT_EQ(levelled, SPECTRUM_BINS);
  EXPECT_GT(top, 5.0f); // the music moves: peaks well above the mean
  EXPECT_EQ(spectrumAt(0, 100), 0.0f);
  EXPECT_EQ(spectrumAt(10.0f, 511), spectrumAt(10.0f, 510));
  EXPECT_GT(spectrumLevel(10.0f, 0, 511), 0.0f);
}

TEST_F(BuiltInTables, BandsAreZeroOutsideTheirRangeWithTheAgreedLevels)
{
  for (int c = 0; c < BAND_CHANNELS; c++) {
    for (int f = 0; f < 1115; f++) ASSERT_EQ(frameValue(bandTable, BAND_CHANNELS, f, c), 0.0f);
    for (int f = 5244; f < BAND_FRAMES; f++) ASSERT_EQ(frameValue(bandTable, BAND_CHANNELS, f, c), 0.0f);
    double sum = 0;
    float top = 0;
    for (int f = 1115; f <= 5243; f++) {
      float v = frameValue(bandTable, BAND_CHANNELS, f, c);
      ASSERT_GE(v, 0.0f);
      sum += v;
      top = fmaxf(top, v);
    }
    EXPECT_NEAR(sum / (5243 - 1115 + 1), 0.58, 0.02) << "channel " << c;
    EXPECT_NEAR(top, 4.6f, 0.1f) << "channel " << c;
  }
  EXPECT_EQ(bandAt(6.0f, 1), 0.0f);
  EXPECT_EQ(bandAt(31.0f, 2), 0.0f);
}

TEST_F(BuiltInTables, WeightsFallFromTheLowBinsToTheTop)
{
  double low = 0, high = 0;
  for (int i = 0; i < BIN_WEIGHT_COUNT; i++) ASSERT_GE(binWeights[i], 0.0f);
  for (int i = 0; i < 16; i++) low += binWeights[i];
  for (int i = BIN_WEIGHT_COUNT - 16; i < BIN_WEIGHT_COUNT; i++) high += binWeights[i];
  EXPECT_GT(low / 16, 0.1);
  EXPECT_LT(low / 16, 0.4);
  EXPECT_LT(high / 16, 0.01);
}

// The largest differences of got from want: per value, and of the running
// sum along each frame.
struct Deviation {
  double value, run;
};

static Deviation deviation(const float *want, const float *got, int frames, int width)
{
  Deviation d = {0, 0};
  for (int f = 0; f < frames; f++) {
    double run = 0;
    for (int i = 0; i < width; i++) {
      double e = (double)got[f * width + i] - want[f * width + i];
      run += e;
      d.value = fmax(d.value, fabs(e));
      d.run = fmax(d.run, fabs(run));
    }
  }
  return d;
}

// The tables as the analyzer computed them, which the build keeps beside
// the packed ones.
TEST_F(BuiltInTables, ExpansionKeepsTheAnalysisWithinItsSteps)
{
  const size_t spectrumCount = (size_t)SPECTRUM_FRAMES * SPECTRUM_BINS, bandCount = (size_t)BAND_FRAMES * BAND_CHANNELS;
  std::vector<float> raw(spectrumCount + bandCount + BIN_WEIGHT_COUNT + 1);
  FILE *f = fopen(QZ_BINARY_DIR "/music_tables.raw", "rb");
  ASSERT_NE(f, nullptr) << "the build writes " QZ_BINARY_DIR "/music_tables.raw";
  size_t got = fread(raw.data(), sizeof(float), raw.size(), f);
  fclose(f);
  ASSERT_EQ(got, raw.size() - 1) << "raw tables of another shape";
  const float *spectrum = raw.data(), *bands = spectrum + spectrumCount, *weights = bands + bandCount;

  Deviation s = deviation(spectrum, spectrumTable, SPECTRUM_FRAMES, SPECTRUM_BINS);
  EXPECT_LE(s.value, SPECTRUM_STEP);
  // Any run of bins: the difference of two running sums.
  EXPECT_LE(s.run, SPECTRUM_STEP / 2);
  EXPECT_GT(s.value, 0.0); // packed, not copied
  EXPECT_LE(deviation(bands, bandTable, BAND_FRAMES, BAND_CHANNELS).value, BAND_STEP / 2);
  EXPECT_EQ(memcmp(weights, binWeights, BIN_WEIGHT_COUNT * sizeof(float)), 0);
  // What the scenes read: the pictures' 16-bin bands from every fourth bin
  // and the floor's 32-bin columns, at frame times. A weighted sum of a
  // run's errors is bounded by half a step times the end weights and how
  // much the weights change along the run (summation by parts).
  const MusicTable rawTable = {spectrum, SPECTRUM_FRAMES, SPECTRUM_BINS};
  struct Range {
    int first, end;
  };
  std::vector<Range> ranges;
  for (int first = 0; first + 16 <= SPECTRUM_BINS; first += 4) ranges.push_back({first, first + 16});
  for (int first = 0; first < 512; first += 32) ranges.push_back({first, first + 32});
  for (const Range &r : ranges) {
    auto w = [&](int i) { return binWeights[i] + 1.5 - i / 512.0; };
    double change = 0;
    int last = r.end < SPECTRUM_BINS ? r.end - 1 : SPECTRUM_BINS - 1; // bin 511 reads bin 510
    for (int i = r.first; i < last; i++) change += fabs(w(i + 1) - w(i));
    double bound = SPECTRUM_STEP / 2 * (w(r.first) + w(last) + change);
    if (r.end > SPECTRUM_BINS) bound += SPECTRUM_STEP * w(SPECTRUM_BINS); // bin 510 again, a value's bound
    bound = bound / (r.end - r.first) + 1e-5;
    for (int fr = 1; fr < SPECTRUM_FRAMES; fr += 7) {
      float t = frameTime(fr);
      float want = musicTableLevel(rawTable, weights, BIN_WEIGHT_COUNT, t, (float)r.first, (float)r.end);
      ASSERT_NEAR(spectrumLevel(t, (float)r.first, (float)r.end), want, bound)
          << "frame " << fr << " bins " << r.first << " to " << r.end;
    }
  }
  // The blob is the packed form: less than a ninth of the floats.
  EXPECT_LT((size_t)musicTablesPackedSize, (spectrumCount + bandCount) * sizeof(float) / 9);
}

// Small tables through the packer and the expander.
namespace {

struct Blob {
  std::vector<float> spectrum, bands, weights;
  int frames, width, bandFrames, bandWidth;
  std::vector<unsigned char> bytes;
};

// Values made from a seed: noise of the given size with now and then a
// peak far above it, frames of zeros where zeroEvery says.
std::vector<float> makeValues(int frames, int width, float size, unsigned seed, int zeroEvery)
{
  std::vector<float> v((size_t)frames * width);
  for (int f = 0; f < frames; f++)
    for (int i = 0; i < width; i++) {
      seed = seed * 1664525u + 1013904223u;
      float u = (float)(seed >> 8) / 16777216.0f;
      float value = size * u * u;
      if ((seed & 63) == 0) value *= 8; // peaks: large residuals and raw bits
      v[(size_t)f * width + i] = (zeroEvery && f % zeroEvery == 0) ? 0.0f : value;
    }
  return v;
}

Blob packSmall(int frames, int width, float step, int spread, int groupWidth, float size, int zeroEvery = 0)
{
  Blob b;
  b.frames = frames;
  b.width = width;
  b.bandFrames = 9;
  b.bandWidth = 3;
  b.spectrum = makeValues(frames, width, size, 7u + (unsigned)width, zeroEvery);
  b.bands = makeValues(b.bandFrames, b.bandWidth, 2.0f, 99u, 0);
  b.weights = {0.5f, -1.25f, 3.0e-7f, 1e30f};
  const PackSource s = {b.spectrum.data(), frames, width, step, spread, groupWidth};
  const PackSource bands = {b.bands.data(), b.bandFrames, b.bandWidth, 1.0f / 64, 0, 1};
  const char *why = nullptr;
  EXPECT_TRUE(packMusicTables(s, bands, b.weights.data(), (int)b.weights.size(), &b.bytes, &why)) << why;
  return b;
}

struct Expanded {
  std::vector<float> spectrum, bands, weights;
  const char *why;
};

Expanded expand(const Blob &b, const std::vector<unsigned char> &bytes, int frames = -1)
{
  Expanded e;
  e.spectrum.assign((size_t)b.frames * b.width, -1.0f);
  e.bands.assign((size_t)b.bandFrames * b.bandWidth, -1.0f);
  e.weights.assign(b.weights.size(), -1.0f);
  e.why = unpackMusicTables(bytes.data(), bytes.size(), {e.spectrum.data(), frames < 0 ? b.frames : frames, b.width},
                            {e.bands.data(), b.bandFrames, b.bandWidth}, e.weights.data(), (int)e.weights.size());
  return e;
}

} // namespace

TEST(PackedTables, ExpandWithinTheirSteps)
{
  struct Case {
    const char *what;
    int frames, width;
    float step;
    int spread, groupWidth;
    float size;
  } cases[] = {
      {"spread, like the spectrum", 40, 64, 0.125f, 1, 32, 3.0f},
      {"rounded, like the bands", 40, 4, 1.0f / 1024, 0, 1, 4.6f},
      {"one column", 30, 1, 0.25f, 1, 1, 2.0f},
      {"an odd width, the last group short", 25, 7, 0.1f, 1, 3, 5.0f},
      {"one frame", 1, 33, 0.125f, 1, 32, 1.0f},
      {"values far above the step", 20, 16, 1.0f / 4096, 0, 8, 1.5f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Blob b = packSmall(c.frames, c.width, c.step, c.spread, c.groupWidth, c.size, 5);
    Expanded e = expand(b, b.bytes);
    ASSERT_EQ(e.why, nullptr) << e.why;
    Deviation d = deviation(b.spectrum.data(), e.spectrum.data(), c.frames, c.width);
    if (c.spread) {
      EXPECT_LE(d.value, c.step * 1.0001);
      EXPECT_LE(d.run, c.step / 2 * 1.0001);
    } else {
      EXPECT_LE(d.value, c.step / 2 * 1.0001);
    }
    // Frames of zeros come back as exact zeros.
    for (int f = 0; f < c.frames; f += 5)
      for (int i = 0; i < c.width; i++) ASSERT_EQ(e.spectrum[(size_t)f * c.width + i], 0.0f);
    EXPECT_LE(deviation(b.bands.data(), e.bands.data(), b.bandFrames, b.bandWidth).value, 1.0 / 128 * 1.0001);
    EXPECT_EQ(memcmp(b.weights.data(), e.weights.data(), b.weights.size() * sizeof(float)), 0);
  }
}

TEST(PackedTables, PackingRefusesWhatTheFormCannotHold)
{
  std::vector<float> v = {1, 2, 3, 4};
  std::vector<unsigned char> blob;
  const PackSource fine = {v.data(), 2, 2, 0.5f, 0, 1};
  struct Case {
    const char *what;
    PackSource source;
    float value; // put in v[1]
  } cases[] = {
      {"negative", fine, -1.0f},
      {"not a number", fine, NAN},
      {"beyond PACK_QMAX steps", fine, 0.5f * (PACK_QMAX + 1)},
      {"no step", {v.data(), 2, 2, 0.0f, 0, 1}, 2.0f},
      {"a group wider than the table", {v.data(), 2, 2, 0.5f, 0, 3}, 2.0f},
      {"too wide", {v.data(), 1, PACK_MAX_WIDTH + 1, 0.5f, 0, 1}, 2.0f},
  };
  for (const Case &c : cases) {
    v[1] = c.value;
    const char *why = nullptr;
    EXPECT_FALSE(packMusicTables(c.source, fine, v.data(), 1, &blob, &why)) << c.what;
    EXPECT_NE(why, nullptr) << c.what;
  }
  v[1] = 2;
  EXPECT_TRUE(packMusicTables(fine, fine, v.data(), 1, &blob, nullptr));
}

// The offsets of a packed table's fields, read as the format documents them.
namespace {

uint32_t le32(const std::vector<unsigned char> &b, size_t at)
{
  return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
void put32(std::vector<unsigned char> *b, size_t at, uint32_t v)
{
  for (int k = 0; k < 4; k++) (*b)[at + k] = (unsigned char)(v >> (8 * k));
}

struct Layout {
  size_t frames, width, step, groupWidth, taps, contexts, lengths;
  size_t streamBytes[2], stream[2], end;
};

Layout tableLayout(const std::vector<unsigned char> &b, size_t at)
{
  Layout l;
  l.frames = at;
  l.width = at + 4;
  l.step = at + 8;
  l.groupWidth = at + 12;
  l.taps = at + 16;
  uint32_t width = le32(b, l.width), group = le32(b, l.groupWidth);
  l.contexts = l.taps + (size_t)(width + group - 1) / group * PACK_TAPS * 2;
  l.lengths = l.contexts + 4;
  size_t next = l.lengths + (size_t)le32(b, l.contexts) * PACK_SYMBOLS;
  for (int k = 0; k < 2; k++) {
    l.streamBytes[k] = next;
    l.stream[k] = next + 4;
    next = l.stream[k] + le32(b, l.streamBytes[k]);
  }
  l.end = next;
  return l;
}

} // namespace

TEST(PackedTables, DamagedBlobsAreRefused)
{
  const Blob b = packSmall(12, 8, 0.125f, 1, 4, 3.0f);
  const Layout spec = tableLayout(b.bytes, PACK_HEADER_BYTES), bands = tableLayout(b.bytes, spec.end);
  const size_t weights = bands.end;
  ASSERT_EQ(weights + 4 + 4 * b.weights.size(), b.bytes.size()) << "the layout as documented";
  ASSERT_EQ(expand(b, b.bytes).why, nullptr);
  // Each damage is sealed again (size and checksum made to match), so the
  // check behind the checksum must catch it.
  struct Case {
    const char *what, *reason;
    void (*damage)(std::vector<unsigned char> *, const Layout &, const Layout &, size_t);
  } cases[] = {
      {"magic", "not music tables", [](auto *v, auto &, auto &, size_t) { (*v)[0] = 'X'; }},
      {"version", "unknown version", [](auto *v, auto &, auto &, size_t) { put32(v, 4, PACK_VERSION + 1); }},
      {"more frames", "shape differs from the program's", [](auto *v, auto &s, auto &, size_t) { put32(v, s.frames, 13); }},
      {"another width", "shape differs from the program's", [](auto *v, auto &s, auto &, size_t) { put32(v, s.width, 9); }},
      {"band width", "shape differs from the program's", [](auto *v, auto &, auto &b, size_t) { put32(v, b.width, 4); }},
      {"group of 0", "bad group width", [](auto *v, auto &s, auto &, size_t) { put32(v, s.groupWidth, 0); }},
      {"group wider than the table", "bad group width", [](auto *v, auto &s, auto &, size_t) { put32(v, s.groupWidth, 9); }},
      {"step 0", "bad step", [](auto *v, auto &s, auto &, size_t) { put32(v, s.step, 0); }},
      {"step not a number", "bad step", [](auto *v, auto &s, auto &, size_t) { put32(v, s.step, 0x7FC00000u); }},
      {"negative step", "bad step", [](auto *v, auto &s, auto &, size_t) { put32(v, s.step, 0xBF800000u); }},
      {"predictor weight", "bad predictor",
       [](auto *v, auto &s, auto &, size_t) { (*v)[s.taps] = 0x01; (*v)[s.taps + 1] = 0x10; }},
      {"no contexts", "bad context count", [](auto *v, auto &s, auto &, size_t) { put32(v, s.contexts, 0); }},
      {"too many contexts", "bad context count",
       [](auto *v, auto &s, auto &, size_t) { put32(v, s.contexts, PACK_MAX_CONTEXTS + 1); }},
      {"more codes than the lengths allow", "bad code lengths",
       [](auto *v, auto &s, auto &, size_t) { (*v)[s.lengths] = (*v)[s.lengths + 1] = (*v)[s.lengths + 2] = 1; }},
      {"a code too long", "bad code lengths",
       [](auto *v, auto &s, auto &, size_t) { (*v)[s.lengths] = PACK_MAX_CODE_BITS + 1; }},
      {"a used context emptied", "value out of range",
       [](auto *v, auto &s, auto &, size_t) {
         size_t used = s.lengths + (le32(*v, s.contexts) - 1) * PACK_SYMBOLS; // the loudest context
         for (int k = 0; k < PACK_SYMBOLS; k++) (*v)[used + k] = 0;
       }},
      {"stream longer than the blob", "cut short",
       [](auto *v, auto &s, auto &, size_t) { put32(v, s.streamBytes[0], 1u << 30); }},
      {"stream a byte short", "stream cut short",
       [](auto *v, auto &s, auto &, size_t) {
         put32(v, s.streamBytes[1], le32(*v, s.streamBytes[1]) - 1);
         v->erase(v->begin() + s.end - 1);
       }},
      {"an empty stream", "stream cut short",
       [](auto *v, auto &s, auto &, size_t) {
         put32(v, s.streamBytes[0], 0);
         v->erase(v->begin() + s.stream[0], v->begin() + s.streamBytes[1]);
       }},
      {"a byte too many in the stream", "stream damaged",
       [](auto *v, auto &s, auto &, size_t) {
         put32(v, s.streamBytes[0], le32(*v, s.streamBytes[0]) + 1);
         v->insert(v->begin() + s.streamBytes[1], 0x55);
       }},
      {"more weights", "shape differs from the program's", [](auto *v, auto &, auto &, size_t w) { put32(v, w, 5); }},
      {"a weight cut off", "cut short", [](auto *v, auto &, auto &, size_t) { v->pop_back(); }},
      {"a byte after the tables", "bytes after the tables", [](auto *v, auto &, auto &, size_t) { v->push_back(0); }},
  };
  for (const Case &c : cases) {
    std::vector<unsigned char> v = b.bytes;
    c.damage(&v, spec, bands, weights);
    packSeal(&v);
    const char *why = expand(b, v).why;
    EXPECT_STREQ(why ? why : "(expanded)", c.reason) << c.what;
  }

  // Unsealed, any change is caught at the door: the size or the checksum.
  struct Door {
    const char *what, *reason;
    std::vector<unsigned char> bytes;
  } doors[] = {
      {"empty", "cut short", {}},
      {"the header alone", "size differs from the blob's", {b.bytes.begin(), b.bytes.begin() + PACK_HEADER_BYTES}},
      {"a byte short", "size differs from the blob's", {b.bytes.begin(), b.bytes.end() - 1}},
  };
  for (const Door &d : doors) {
    const char *why = expand(b, d.bytes).why;
    EXPECT_STREQ(why ? why : "(expanded)", d.reason) << d.what;
  }
  for (size_t at = PACK_HEADER_BYTES; at < b.bytes.size(); at++) {
    std::vector<unsigned char> v = b.bytes;
    v[at] ^= 0x21;
    const char *why = expand(b, v).why;
    ASSERT_STREQ(why ? why : "(expanded)", "checksum mismatch") << "byte " << at;
  }
  // A program of other shapes refuses the blob too.
  EXPECT_STREQ(expand(b, b.bytes, 11).why, "shape differs from the program's");
}

// Whatever a damaged blob holds, the expander stays inside it and its
// targets (the sanitizer build watches), and what it does expand is made
// of whole steps in range.
TEST(PackedTables, DamageAnywhereStaysInsideTheBlob)
{
  const Blob b = packSmall(12, 8, 0.125f, 1, 4, 3.0f);
  int refused = 0, expanded = 0;
  for (size_t cut = PACK_HEADER_BYTES; cut < b.bytes.size(); cut++) {
    std::vector<unsigned char> v(b.bytes.begin(), b.bytes.begin() + cut);
    packSeal(&v);
    ASSERT_NE(expand(b, v).why, nullptr) << "cut to " << cut << " bytes";
  }
  for (size_t at = PACK_HEADER_BYTES; at < b.bytes.size(); at++)
    for (unsigned char flip : {0x01, 0x80, 0xFF}) {
      std::vector<unsigned char> v = b.bytes;
      v[at] ^= flip;
      packSeal(&v);
      Expanded e = expand(b, v);
      if (e.why) {
        refused++;
        continue;
      }
      expanded++;
      for (float x : e.spectrum) ASSERT_TRUE(x >= 0 && isfinite(x)) << "byte " << at;
      for (float x : e.bands) ASSERT_TRUE(x >= 0 && isfinite(x)) << "byte " << at;
    }
  // Most damage shows; a changed weight, predictor or code can still expand.
  EXPECT_GT(refused, expanded);
}

// The built-in blob, damaged in its streams or cut, is refused; sealed
// again after the damage it still expands only into values in range.
TEST(PackedTables, DamagedBuiltInBlobIsRefused)
{
  const std::vector<unsigned char> v(musicTablesPacked, musicTablesPacked + musicTablesPackedSize);
  const Layout spec = tableLayout(v, PACK_HEADER_BYTES);
  std::vector<float> s((size_t)SPECTRUM_FRAMES * SPECTRUM_BINS), bnd((size_t)BAND_FRAMES * BAND_CHANNELS),
      w(BIN_WEIGHT_COUNT);
  auto expandBuiltIn = [&](const std::vector<unsigned char> &bytes) {
    return unpackMusicTables(bytes.data(), bytes.size(), {s.data(), SPECTRUM_FRAMES, SPECTRUM_BINS},
                             {bnd.data(), BAND_FRAMES, BAND_CHANNELS}, w.data(), BIN_WEIGHT_COUNT);
  };
  for (size_t at : {spec.stream[0] + 9, (spec.stream[1] + spec.end) / 2, spec.end - 3}) {
    std::vector<unsigned char> damaged = v;
    damaged[at] ^= 0x10;
    const char *why = expandBuiltIn(damaged);
    EXPECT_STREQ(why ? why : "(expanded)", "checksum mismatch") << "byte " << at;
    packSeal(&damaged);
    why = expandBuiltIn(damaged);
    if (why) continue;
    for (float x : s) ASSERT_TRUE(x >= 0 && x <= PACK_QMAX * SPECTRUM_STEP) << "byte " << at;
  }
  for (size_t cut : {spec.stream[1], (spec.stream[1] + spec.end) / 2, spec.end - 1}) {
    std::vector<unsigned char> damaged(v.begin(), v.begin() + cut);
    packSeal(&damaged);
    EXPECT_NE(expandBuiltIn(damaged), nullptr) << "cut to " << cut << " bytes";
  }
}
