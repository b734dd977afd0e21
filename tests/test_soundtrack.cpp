// The soundtrack file: format, length, and beat 0 on its first sample.
#include <gtest/gtest.h>
#include <math.h>
#include <mpg123.h> // decoding the file the demo plays
#include <vector>

static const long RATE = 44100;
static const long ROW_SAMPLES = 4725; // 44100 / (28/3)

struct Decoded {
  long rate = 0;
  int channels = 0;
  off_t length = 0; // samples per channel, as the gapless decoder reports it
  std::vector<float> mono;
};

// Decoded once for all tests of this file.
static const Decoded &decodeSoundtrack()
{
  static Decoded d;
  if (d.rate) return d;
  EXPECT_EQ(mpg123_init(), MPG123_OK);
  mpg123_handle *h = mpg123_new(nullptr, nullptr);
  EXPECT_NE(h, nullptr);
  if (!h) return d;
  mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_FLOAT, 0);
  mpg123_format_none(h);
  mpg123_format(h, RATE, MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  EXPECT_EQ(mpg123_open(h, "data/soundtrack.mp3"), MPG123_OK);
  int enc = 0;
  mpg123_getformat(h, &d.rate, &d.channels, &enc);
  mpg123_scan(h);
  d.length = mpg123_length(h);
  std::vector<float> buf(8192);
  for (;;) {
    size_t got = 0;
    int err = mpg123_read(h, (unsigned char *)buf.data(), buf.size() * sizeof(float), &got);
    size_t n = got / sizeof(float);
    for (size_t i = 0; d.channels > 0 && i + d.channels <= n; i += d.channels)
      d.mono.push_back(d.channels == 2 ? 0.5f * (buf[i] + buf[i + 1]) : buf[i]);
    if (err != MPG123_OK && err != MPG123_NEW_FORMAT) break;
  }
  mpg123_close(h);
  mpg123_delete(h);
  return d;
}

TEST(Soundtrack, IsStereo44kAndLastsTheDemoPlusATail)
{
  const Decoded &d = decodeSoundtrack();
  EXPECT_EQ(d.rate, RATE);
  EXPECT_EQ(d.channels, 2);
  // At least the 1992 rows of the demo, and no more than a few seconds beyond.
  EXPECT_GE(d.length, 1992 * ROW_SAMPLES);
  EXPECT_LE(d.length, 1992 * ROW_SAMPLES + 5 * RATE);
  EXPECT_EQ((off_t)d.mono.size(), d.length);
}

// The first kick is at 4.25 units (68 beats = 272 rows). The intro above it
// has no low end, so the energy below 120 Hz jumps right there; an encoder
// delay left in the stream would move it by about 25 ms.
TEST(Soundtrack, FirstKickLandsOnItsRow)
{
  const Decoded &d = decodeSoundtrack();
  const long kick = 272 * ROW_SAMPLES;
  ASSERT_GT((long)d.mono.size(), kick + RATE);
  // Two one-pole low-passes at 120 Hz.
  std::vector<float> low(d.mono.size());
  float a = (float)(1 - exp(-2 * M_PI * 120 / RATE)), z1 = 0, z2 = 0;
  for (size_t i = 0; i < d.mono.size(); i++) {
    z1 += a * (d.mono[i] - z1);
    z2 += a * (z1 - z2);
    low[i] = z2;
  }
  auto rms = [&](long from, long to) {
    double s = 0;
    for (long i = from; i < to; i++) s += (double)low[i] * low[i];
    return sqrt(s / (to - from));
  };
  const long ms10 = RATE / 100;
  double before = rms(kick - 20 * ms10, kick - ms10 / 2);
  double after = rms(kick + ms10 / 2, kick + 3 * ms10);
  EXPECT_GT(after, 10 * before) << "before " << before << " after " << after;
  // Five milliseconds late at most: the early part of the kick is there.
  EXPECT_GT(rms(kick, kick + ms10 / 2), 2 * before);
}
