// Audio backend: libmpg123 decodes the whole MP3 up front (gapless, exact
// length), SDL2 plays it. The clock reports the sample being heard now: the
// audio callback stamps how far it has handed out, and reads in between are
// interpolated with the performance counter, never running backwards.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <SDL2/SDL.h>
#include <mpg123.h>
#include "plat_audio.h"

enum { RATE = 44100, CHANNELS = 2, FRAME_BYTES = 4, DEVICE_FRAMES = 1024 };
// Longest soundtrack accepted (frames): 30 minutes keeps the buffer sane.
static const int64_t MAX_FRAMES = (int64_t)RATE * 60 * 30;

static struct {
  int initialised;
  SDL_AudioDeviceID device;
  int deviceFrames;       // frames the device buffers ahead of what is heard
  // The one stream (the demo plays one soundtrack).
  PlatStream handle;
  int16_t *samples;       // frames * CHANNELS
  int64_t frames;
  int state;              // PLAT_ACTIVE_*
  int64_t cursor;         // next frame the callback hands out
  // Clock: heard(now) = anchorFrame + (now - anchorTime) * RATE, limited to
  // [floorFrame, cursor]. Written by the callback under the device lock.
  int64_t anchorFrame;
  Uint64 anchorTime;
  int64_t floorFrame;
  int64_t pausedFrame;
  // What readers see: a line at the playback rate that is pulled gently
  // towards the callback estimate, so late or bunched callbacks do not
  // make the picture stall and jump.
  int lineValid;
  double lineFrame;
  Uint64 lineTime;
} audio;

static char failure[256] = "";

const char *platAudioError(void) { return failure; }

static void fill(void *, Uint8 *out, int len)
{
  int want = len / FRAME_BYTES;
  int16_t *dst = (int16_t *)out;
  int n = 0;
  if (audio.state == PLAT_ACTIVE_PLAYING && audio.samples) {
    int64_t left = audio.frames - audio.cursor;
    n = left < want ? (int)(left > 0 ? left : 0) : want;
    memcpy(dst, audio.samples + audio.cursor * CHANNELS, (size_t)n * FRAME_BYTES);
    // The frames handed out last time start to sound now.
    audio.anchorFrame = audio.cursor - audio.deviceFrames;
    audio.anchorTime = SDL_GetPerformanceCounter();
    audio.cursor += n;
    if (audio.cursor >= audio.frames) {
      // Played out: the position is the end, so a later play does not
      // resume from where the last seek or pause left it.
      audio.state = PLAT_ACTIVE_STOPPED;
      audio.pausedFrame = audio.frames;
    }
  }
  memset(dst + n * CHANNELS, 0, (size_t)(want - n) * FRAME_BYTES);
}

// Restarts the reader's line at frame f (play, seek).
static void resetClock(int64_t f)
{
  audio.anchorFrame = f;
  audio.anchorTime = SDL_GetPerformanceCounter();
  audio.floorFrame = f;
  audio.lineValid = 0;
}

static int64_t heardFrame(void)
{
  if (audio.state == PLAT_ACTIVE_PAUSED) return audio.pausedFrame;
  if (audio.state == PLAT_ACTIVE_STOPPED && audio.cursor >= audio.frames) return audio.frames;
  if (audio.state != PLAT_ACTIVE_PLAYING) return audio.pausedFrame;
  Uint64 now = SDL_GetPerformanceCounter();
  double freq = (double)SDL_GetPerformanceFrequency();
  double estimate = audio.anchorFrame + (double)(now - audio.anchorTime) / freq * RATE;
  if (estimate > audio.cursor) estimate = (double)audio.cursor;
  double f;
  if (!audio.lineValid) {
    f = estimate;
  } else {
    double dt = (double)(now - audio.lineTime) / freq;
    double predicted = audio.lineFrame + dt * RATE;
    double error = estimate - predicted;
    if (error > 0.25 * RATE || error < -0.25 * RATE)
      f = estimate;  // far off (a stalled device): follow the device
    else
      f = predicted + error * (dt < 0.5 ? dt / 0.5 : 1.0);
  }
  if (f < audio.floorFrame) f = (double)audio.floorFrame;
  if (f > audio.cursor) f = (double)audio.cursor;
  audio.lineValid = 1;
  audio.lineFrame = f;
  audio.lineTime = now;
  audio.floorFrame = (int64_t)f;
  return (int64_t)f;
}

int platAudioInit(int device, int frequency, void *window)
{
  (void)device;
  (void)window;
  if (audio.initialised) return 1;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    snprintf(failure, sizeof(failure), "SDL audio: %s", SDL_GetError());
    fprintf(stderr, "%s\n", failure);
    return 0;
  }
  SDL_AudioSpec want = {}, have;
  want.freq = frequency > 0 ? frequency : RATE;
  want.format = AUDIO_S16SYS;
  want.channels = CHANNELS;
  want.samples = DEVICE_FRAMES;
  want.callback = fill;
  audio.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!audio.device) {
    snprintf(failure, sizeof(failure), "SDL_OpenAudioDevice: %s", SDL_GetError());
    fprintf(stderr, "%s\n", failure);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  audio.deviceFrames = have.samples;
  if (mpg123_init() != MPG123_OK) {
    snprintf(failure, sizeof(failure), "mpg123 does not start");
    SDL_CloseAudioDevice(audio.device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  audio.initialised = 1;
  return 1;
}

int platAudioStart(void)
{
  if (!audio.initialised) return 0;
  SDL_PauseAudioDevice(audio.device, 0);
  return 1;
}

void platAudioFree(void)
{
  if (!audio.initialised) return;
  SDL_CloseAudioDevice(audio.device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  mpg123_exit();
  audio.initialised = 0;
}

// The whole file as 16-bit stereo; 0 with the reason in `failure` when it
// cannot be read or holds no MP3 audio.
static int decodeFile(const char *path, int16_t **out, int64_t *outFrames)
{
  FILE *probe = fopen(path, "rb");
  if (!probe) {
    snprintf(failure, sizeof(failure), "cannot be opened (%s)", strerror(errno));
    return 0;
  }
  fclose(probe);
  int err = 0;
  mpg123_handle *mh = mpg123_new(nullptr, &err);
  if (!mh) {
    snprintf(failure, sizeof(failure), "cannot be decoded (%s)", mpg123_plain_strerror(err));
    return 0;
  }
  snprintf(failure, sizeof(failure), "holds no MP3 audio");
  int ok = 0;
  int16_t *buf = nullptr;
  mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_FORCE_STEREO | MPG123_QUIET, 0);
  mpg123_param(mh, MPG123_FORCE_RATE, RATE, 0);
  mpg123_format_none(mh);
  mpg123_format(mh, RATE, MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open(mh, path) == MPG123_OK && mpg123_scan(mh) == MPG123_OK) {
    off_t length = mpg123_length(mh);
    if (length > MAX_FRAMES) snprintf(failure, sizeof(failure), "is longer than 30 minutes");
    if (length > 0 && length <= MAX_FRAMES) {
      buf = (int16_t *)calloc((size_t)length, FRAME_BYTES);
      if (!buf) snprintf(failure, sizeof(failure), "does not fit in memory");
      int64_t got = 0;
      while (buf && got < length) {
        size_t done = 0;
        int r = mpg123_read(mh, (unsigned char *)(buf + got * CHANNELS), (size_t)(length - got) * FRAME_BYTES, &done);
        got += (int64_t)(done / FRAME_BYTES);
        if (r == MPG123_DONE || (r != MPG123_OK && r != MPG123_NEW_FORMAT)) break;
        if (done == 0 && r == MPG123_OK) break;
      }
      if (buf && got > 0) {
        *out = buf;
        *outFrames = got;
        ok = 1;
        failure[0] = 0;
      }
    }
  }
  if (!ok) free(buf);
  mpg123_close(mh);
  mpg123_delete(mh);
  return ok;
}

PlatStream platStreamCreateFile(const char *path)
{
  if (!audio.initialised || audio.handle) {
    snprintf(failure, sizeof(failure), "cannot be played before the audio starts");
    return 0;
  }
  int16_t *samples = nullptr;
  int64_t frames = 0;
  if (!decodeFile(path, &samples, &frames)) return 0;
  SDL_LockAudioDevice(audio.device);
  audio.samples = samples;
  audio.frames = frames;
  audio.state = PLAT_ACTIVE_STOPPED;
  audio.cursor = audio.pausedFrame = 0;
  resetClock(0);
  audio.handle = 1;
  SDL_UnlockAudioDevice(audio.device);
  return audio.handle;
}

void platStreamFree(PlatStream stream)
{
  if (!stream || stream != audio.handle) return;
  SDL_LockAudioDevice(audio.device);
  free(audio.samples);
  audio.samples = nullptr;
  audio.frames = 0;
  audio.state = PLAT_ACTIVE_STOPPED;
  audio.handle = 0;
  SDL_UnlockAudioDevice(audio.device);
}

int platChannelPlay(PlatStream stream, int restart)
{
  if (!stream || stream != audio.handle) return 0;
  SDL_LockAudioDevice(audio.device);
  if (restart) audio.pausedFrame = 0;
  if (audio.state != PLAT_ACTIVE_PLAYING) {
    int64_t from = audio.pausedFrame;
    if (from >= audio.frames) from = restart ? 0 : audio.frames;
    audio.cursor = from;
    resetClock(from);
    audio.state = from < audio.frames ? PLAT_ACTIVE_PLAYING : PLAT_ACTIVE_STOPPED;
  }
  SDL_UnlockAudioDevice(audio.device);
  return 1;
}

int platChannelPause(PlatStream stream)
{
  if (!stream || stream != audio.handle) return 0;
  SDL_LockAudioDevice(audio.device);
  int ok = audio.state == PLAT_ACTIVE_PLAYING;
  if (ok) {
    audio.pausedFrame = heardFrame();
    audio.state = PLAT_ACTIVE_PAUSED;
  }
  SDL_UnlockAudioDevice(audio.device);
  return ok;
}

int platChannelIsActive(PlatStream stream)
{
  if (!stream || stream != audio.handle) return PLAT_ACTIVE_STOPPED;
  return audio.state;
}

int64_t platChannelGetPosition(PlatStream stream)
{
  if (!stream || stream != audio.handle) return -1;
  SDL_LockAudioDevice(audio.device);
  int64_t f = heardFrame();
  SDL_UnlockAudioDevice(audio.device);
  return f * FRAME_BYTES;
}

int platChannelSetPosition(PlatStream stream, int64_t bytes)
{
  if (!stream || stream != audio.handle) return 0;
  int64_t f = bytes / FRAME_BYTES;
  // Out-of-range seeks clamp to the stream.
  if (f < 0) f = 0;
  if (f > audio.frames) f = audio.frames;
  SDL_LockAudioDevice(audio.device);
  audio.pausedFrame = f;
  audio.cursor = f;
  resetClock(f);
  if (audio.state == PLAT_ACTIVE_PLAYING && f >= audio.frames) audio.state = PLAT_ACTIVE_STOPPED;
  SDL_UnlockAudioDevice(audio.device);
  return 1;
}

int64_t platChannelGetLength(PlatStream stream)
{
  if (!stream || stream != audio.handle) return -1;
  return audio.frames * FRAME_BYTES;
}

double platChannelBytes2Seconds(PlatStream stream, int64_t bytes)
{
  (void)stream;
  return (double)(bytes / FRAME_BYTES) / RATE;
}

int64_t platChannelSeconds2Bytes(PlatStream stream, double seconds)
{
  (void)stream;
  double frames = seconds * RATE;
  // Round to the nearest frame so a seek to row R reads back as R.
  int64_t f = (int64_t)(frames >= 0 ? frames + 0.5 : frames - 0.5);
  return f * FRAME_BYTES;
}

int platUpdate(int length)
{
  (void)length;
  return audio.initialised;
}
