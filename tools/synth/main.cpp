// quenzal-synth: renders the soundtrack to a 16-bit WAV file, or checks an
// encoded MP3 against a fresh render (gapless alignment of the first kick).
//   quenzal-synth render OUT.wav
//   quenzal-synth check SOUNDTRACK.mp3
#include <mpg123.h> // decoding the encoded file for the alignment check
#include <stdio.h>
#include <string.h>
#include <algorithm>
#include "song.h"

static void put32(FILE *f, uint32_t v) { fwrite(&v, 4, 1, f); }
static void put16(FILE *f, uint16_t v) { fwrite(&v, 2, 1, f); }

static bool writeWav(const char *path, const std::vector<int16_t> &pcm)
{
  FILE *f = fopen(path, "wb");
  if (!f) return false;
  uint32_t bytes = (uint32_t)(pcm.size() * 2);
  fwrite("RIFF", 1, 4, f);
  put32(f, 36 + bytes);
  fwrite("WAVEfmt ", 1, 8, f);
  put32(f, 16);
  put16(f, 1);
  put16(f, 2);
  put32(f, SR);
  put32(f, SR * 4);
  put16(f, 4);
  put16(f, 16);
  fwrite("data", 1, 4, f);
  put32(f, bytes);
  fwrite(pcm.data(), 2, pcm.size(), f);
  return fclose(f) == 0;
}

// The mastered song as interleaved 16-bit samples, with triangular dither.
static std::vector<int16_t> renderPcm(bool verbose)
{
  Score score;
  writeScore(score);
  Bus mix = renderSong(score);
  Master m = masterSong(mix, -14.0, -2.0f);
  if (verbose)
    fprintf(stderr, "rendered %.2f s: %.2f LUFS (internal meter), sample peak %.2f dBFS, gain %.3f\n",
            (double)mix.size() / SR, m.lufs, m.peakDb, m.gain);
  std::vector<int16_t> pcm(mix.size() * 2);
  Noise d1(11), d2(12);
  for (size_t i = 0; i < mix.size(); i++) {
    for (int c = 0; c < 2; c++) {
      float x = (c ? mix.r[i] : mix.l[i]) * 32767.0f + 0.5f * (d1.next() + d2.next());
      x = std::max(-32768.0f, std::min(32767.0f, x));
      pcm[i * 2 + c] = (int16_t)lrintf(x);
    }
  }
  return pcm;
}

static bool decodeMp3(const char *path, std::vector<int16_t> &out, long &rate, int &channels)
{
  if (mpg123_init() != MPG123_OK) return false;
  mpg123_handle *h = mpg123_new(nullptr, nullptr);
  if (!h) return false;
  mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS, 0);
  mpg123_format_none(h);
  mpg123_format(h, SAMPLE_RATE, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open(h, path) != MPG123_OK) {
    mpg123_delete(h);
    return false;
  }
  int enc;
  mpg123_getformat(h, &rate, &channels, &enc);
  unsigned char buf[65536];
  size_t got;
  int err;
  while ((err = mpg123_read(h, buf, sizeof buf, &got)) == MPG123_OK || err == MPG123_NEW_FORMAT || got) {
    size_t n = got / 2;
    size_t at = out.size();
    out.resize(at + n);
    memcpy(out.data() + at, buf, n * 2);
    if (err != MPG123_OK && err != MPG123_NEW_FORMAT) break;
  }
  mpg123_close(h);
  mpg123_delete(h);
  return true;
}

// Finds the lag between the decoded file and a fresh render around the first
// kick (4.25 units = beat 68) by cross-correlation, and reports it.
static int check(const char *mp3)
{
  std::vector<int16_t> dec;
  long rate = 0;
  int ch = 0;
  if (!decodeMp3(mp3, dec, rate, ch)) {
    fprintf(stderr, "cannot decode %s\n", mp3);
    return 1;
  }
  std::vector<int16_t> ref = renderPcm(false);
  long kick = beatSample(68);
  printf("decoded: %ld Hz, %d channels, %zu frames (%.3f s); rendered %zu frames\n", rate, ch, dec.size() / 2,
         dec.size() / 2.0 / SR, ref.size() / 2);
  long bestLag = 0;
  double best = -1e300;
  const long window = 4410;
  for (long lag = -2000; lag <= 2000; lag++) {
    double acc = 0;
    for (long i = kick - 200; i < kick + window; i++) {
      long j = i + lag;
      if (j < 0 || (size_t)(j * 2 + 1) >= dec.size()) continue;
      acc += (double)ref[i * 2] * dec[j * 2] + (double)ref[i * 2 + 1] * dec[j * 2 + 1];
    }
    if (acc > best) best = acc, bestLag = lag;
  }
  // The render has its first kick on exactly beat 68, so the lag is the
  // kick's offset in the decoded stream.
  printf("first kick expected at sample %ld (%.4f s); decoded stream lag %ld samples (%.3f ms)\n", kick,
         (double)kick / SR, bestLag, bestLag * 1000.0 / SR);
  return (rate == SR && ch == 2 && labs(bestLag) <= 44) ? 0 : 2;
}

int main(int argc, char **argv)
{
  if (argc == 3 && strcmp(argv[1], "render") == 0) {
    std::vector<int16_t> pcm = renderPcm(true);
    if (!writeWav(argv[2], pcm)) {
      fprintf(stderr, "cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (argc == 3 && strcmp(argv[1], "check") == 0) return check(argv[2]);
  fprintf(stderr, "usage: quenzal-synth render OUT.wav | check SOUNDTRACK.mp3\n");
  return 1;
}
