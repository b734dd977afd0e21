// libmpg123 decoding of a whole MP3. The file is read into memory once and
// libmpg123 reads it from there through its handle reader, so the full
// scan for the exact length and the decoding do not read the disk again.
// It is decoded at its own rate, where gapless trimming is exact, and then
// resampled to the rate asked for.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <mpg123.h>
#include "plat_mp3.h"
#include "plat_resample.h"

enum { CHANNELS = 2, FRAME_BYTES = 4 };
// Longest soundtrack accepted: 30 minutes keeps the buffer sane.
static const int64_t MAX_SECONDS = 60 * 30;
// A file this large holds far more than 30 minutes at any MP3 bitrate.
static const size_t MAX_FILE_BYTES = (size_t)512 << 20;

struct MemoryFile {
  unsigned char *bytes;
  size_t size;
  size_t at;
};

int platMp3Start(void) { return mpg123_init() == MPG123_OK; }

void platMp3Stop(void) { mpg123_exit(); }

static void setWhy(char *why, size_t whySize, const char *text) { snprintf(why, whySize, "%s", text); }

// The whole file; 0 with the reason when it cannot be read.
static int readFile(const char *path, MemoryFile *file, char *why, size_t whySize)
{
  FILE *f = fopen(path, "rb");
  if (!f) {
    snprintf(why, whySize, "cannot be opened (%s)", strerror(errno));
    return 0;
  }
  // Read in growing chunks: no size query, which is 32-bit on some C libraries.
  size_t capacity = 0, size = 0;
  unsigned char *bytes = nullptr;
  int ok = 1;
  for (;;) {
    if (size == capacity) {
      if (capacity >= MAX_FILE_BYTES) {
        setWhy(why, whySize, "does not fit in memory");
        ok = 0;
        break;
      }
      size_t grown = capacity ? capacity * 2 : (size_t)1 << 20;
      unsigned char *more = (unsigned char *)realloc(bytes, grown);
      if (!more) {
        setWhy(why, whySize, "does not fit in memory");
        ok = 0;
        break;
      }
      bytes = more;
      capacity = grown;
    }
    size_t got = fread(bytes + size, 1, capacity - size, f);
    size += got;
    if (got == 0) {
      if (ferror(f)) {
        snprintf(why, whySize, "cannot be opened (%s)", strerror(errno));
        ok = 0;
      }
      break;
    }
  }
  fclose(f);
  if (!ok) {
    free(bytes);
    return 0;
  }
  file->bytes = bytes;
  file->size = size;
  file->at = 0;
  return 1;
}

static mpg123_ssize_t readMemory(void *handle, void *out, size_t count)
{
  MemoryFile *file = (MemoryFile *)handle;
  size_t left = file->size - file->at;
  if (count > left) count = left;
  memcpy(out, file->bytes + file->at, count);
  file->at += count;
  return (mpg123_ssize_t)count;
}

static off_t seekMemory(void *handle, off_t offset, int whence)
{
  MemoryFile *file = (MemoryFile *)handle;
  if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
  long long base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (long long)file->at : (long long)file->size;
  long long to = base + (long long)offset;
  if (to < 0 || to > (long long)file->size) return -1;
  file->at = (size_t)to;
  return (off_t)to;
}

// Decodes the open handle's `length` frames into a new buffer; the number
// decoded goes to *got.
static int16_t *decodeAll(mpg123_handle *mh, int64_t length, int64_t *got, char *why, size_t whySize)
{
  int16_t *buf = (int16_t *)calloc((size_t)length, FRAME_BYTES);
  if (!buf) {
    setWhy(why, whySize, "does not fit in memory");
    return nullptr;
  }
  *got = 0;
  while (*got < length) {
    size_t done = 0;
    int r = mpg123_read(mh, (unsigned char *)(buf + *got * CHANNELS), (size_t)(length - *got) * FRAME_BYTES, &done);
    *got += (int64_t)(done / FRAME_BYTES);
    if (r == MPG123_DONE || (r != MPG123_OK && r != MPG123_NEW_FORMAT)) break;
    if (done == 0 && r == MPG123_OK) break;
  }
  return buf;
}

// The rate of the file's first frame; 0 when it holds no MP3 audio.
static int fileRate(MemoryFile *file)
{
  mpg123_handle *mh = mpg123_new(nullptr, nullptr);
  if (!mh) return 0;
  long rate = 0;
  int channels = 0, encoding = 0;
  mpg123_param(mh, MPG123_FLAGS, MPG123_QUIET, 0);
  file->at = 0;
  if (mpg123_replace_reader_handle(mh, readMemory, seekMemory, nullptr) != MPG123_OK ||
      mpg123_open_handle(mh, file) != MPG123_OK || mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK)
    rate = 0;
  mpg123_close(mh);
  mpg123_delete(mh);
  return (int)rate;
}

// The whole file at its own rate (frames at another rate, in a file that
// changes, are brought to it); 0 with the reason.
static int decodeFile(MemoryFile *file, int rate, int16_t **samples, int64_t *frames, char *why, size_t whySize)
{
  int err = 0;
  mpg123_handle *mh = mpg123_new(nullptr, &err);
  if (!mh) {
    snprintf(why, whySize, "cannot be decoded (%s)", mpg123_plain_strerror(err));
    return 0;
  }
  setWhy(why, whySize, "holds no MP3 audio");
  int ok = 0;
  mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET, 0);
  mpg123_param(mh, MPG123_FORCE_RATE, rate, 0);
  mpg123_format_none(mh);
  mpg123_format(mh, rate, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  file->at = 0;
  if (mpg123_replace_reader_handle(mh, readMemory, seekMemory, nullptr) == MPG123_OK &&
      mpg123_open_handle(mh, file) == MPG123_OK && mpg123_scan(mh) == MPG123_OK) {
    int64_t length = (int64_t)mpg123_length(mh);
    int64_t maxFrames = (int64_t)rate * MAX_SECONDS;
    if (length > maxFrames) setWhy(why, whySize, "is longer than 30 minutes");
    if (length > 0 && length <= maxFrames) {
      int64_t got = 0;
      int16_t *buf = decodeAll(mh, length, &got, why, whySize);
      if (buf && got > 0) {
        *samples = buf;
        *frames = got;
        ok = 1;
      } else {
        free(buf);
      }
    }
  }
  mpg123_close(mh);
  mpg123_delete(mh);
  return ok;
}

static int startsWith(const MemoryFile *file, size_t at, const char *magic)
{
  size_t n = strlen(magic);
  return file->size >= at + n && memcmp(file->bytes + at, magic, n) == 0;
}

// Another kind of audio file under an .mp3 name, by its signature; null
// when it is none of them. libmpg123 would search such a file for frame
// headers, find a few by chance and play a second of noise.
static const char *otherAudio(const MemoryFile *file)
{
  if (startsWith(file, 0, "RIFF") && startsWith(file, 8, "WAVE")) return "a WAV file";
  if (startsWith(file, 0, "RIFF") || startsWith(file, 0, "RIFX") || startsWith(file, 0, "RF64")) return "a RIFF file";
  if (startsWith(file, 0, "OggS")) return "an Ogg file";
  if (startsWith(file, 0, "fLaC")) return "a FLAC file";
  if (startsWith(file, 0, "FORM") && (startsWith(file, 8, "AIFF") || startsWith(file, 8, "AIFC"))) return "an AIFF file";
  if (startsWith(file, 4, "ftyp")) return "an MP4 file";
  if (startsWith(file, 0, "MThd")) return "a MIDI file";
  return nullptr;
}

int platMp3Decode(const char *path, int rate, int16_t **samples, int64_t *frames, char *why, size_t whySize)
{
  MemoryFile file;
  if (!readFile(path, &file, why, whySize)) return 0;
  if (const char *kind = otherAudio(&file)) {
    snprintf(why, whySize, "is not MP3 audio but %s", kind);
    free(file.bytes);
    return 0;
  }
  int own = fileRate(&file);
  int16_t *decoded = nullptr;
  int64_t count = 0;
  int ok = decodeFile(&file, own > 0 ? own : rate, &decoded, &count, why, whySize);
  free(file.bytes);
  if (!ok) return 0;
  if (own > 0 && own != rate) {
    int64_t resampledCount = 0;
    int16_t *resampled = platResample(decoded, count, own, rate, &resampledCount);
    free(decoded);
    if (!resampled || resampledCount <= 0) {
      free(resampled);
      setWhy(why, whySize, "does not fit in memory");
      return 0;
    }
    decoded = resampled;
    count = resampledCount;
  }
  *samples = decoded;
  *frames = count;
  why[0] = 0;
  return 1;
}
