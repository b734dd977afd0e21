// The audio layer's shared half: the one stream (decoded up front by
// plat_mp3.cpp), its transport and the clock, over the small device
// interface of plat_audio_device.h. The clock reports the sample being heard
// now: each pull stamps how far the device has taken, and reads in between
// follow a line at the playback rate pulled gently towards those stamps,
// never running backwards while playing.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "plat_audio.h"
#include "plat_audio_device.h"
#include "plat_clock.h"   // platWallSeconds: the clock's time base
#include "plat_mp3.h"

enum { CHANNELS = 2, FRAME_BYTES = 4 };

// Every field a pull touches is read and written with the device lock
// held; `initialised` and `rate` change only while no device runs.
static struct {
  int initialised;
  int rate;               // the device's; the stream is decoded at it
  PlatStream lastHandle;
  // The one stream (the demo plays one soundtrack).
  PlatStream handle;
  int16_t *samples;       // frames * CHANNELS
  int64_t frames;
  int state;              // PLAT_ACTIVE_*
  int64_t cursor;         // next frame a pull hands out
  // Clock: heard(now) = anchorFrame + (now - anchorTime) * rate, limited to
  // [floorFrame, cursor]. Stamped by pulls.
  int64_t anchorFrame;
  double anchorTime;
  int64_t floorFrame;
  int64_t pausedFrame;    // the position whenever not playing
  // What readers see: a line at the playback rate pulled towards the
  // stamped estimate, so late or bunched pulls do not make the picture
  // stall and jump.
  int lineValid;
  double lineFrame;
  double lineTime;
} audio;

static char failure[256] = "";

const char *platAudioError(void) { return failure; }

// With no device open there is no other thread to guard against.
static void lock(void)
{
  if (audio.initialised) platAudioDeviceLock();
}

static void unlock(void)
{
  if (audio.initialised) platAudioDeviceUnlock();
}

// A stream playing past its last handed-out frame stops once that frame
// has been heard, at the end, so a later play does not resume from where
// the last seek or pause left it.
static void settleEnd(double now)
{
  if (audio.state != PLAT_ACTIVE_PLAYING || audio.cursor < audio.frames) return;
  double heardAll = audio.anchorTime + (double)(audio.frames - audio.anchorFrame) / audio.rate;
  if (now < heardAll) return;
  audio.state = PLAT_ACTIVE_STOPPED;
  audio.pausedFrame = audio.frames;
}

void platAudioPull(int16_t *out, int frames, int framesAhead)
{
  int n = 0;
  if (audio.state == PLAT_ACTIVE_PLAYING && audio.samples) {
    double now = platWallSeconds();
    int64_t left = audio.frames - audio.cursor;
    n = left < frames ? (int)(left > 0 ? left : 0) : frames;
    if (n > 0) {
      memcpy(out, audio.samples + audio.cursor * CHANNELS, (size_t)n * FRAME_BYTES);
      // These frames sound once the ones taken before have been heard.
      audio.anchorFrame = audio.cursor - framesAhead;
      audio.anchorTime = now;
      audio.cursor += n;
    }
    settleEnd(now);
  }
  memset(out + n * CHANNELS, 0, (size_t)(frames - n) * FRAME_BYTES);
}

// Restarts the reader's line at frame f (play, seek).
static void resetClock(int64_t f)
{
  audio.anchorFrame = f;
  audio.anchorTime = platWallSeconds();
  audio.floorFrame = f;
  audio.lineValid = 0;
}

static int64_t heardFrame(void)
{
  double now = platWallSeconds();
  settleEnd(now);
  if (audio.state != PLAT_ACTIVE_PLAYING) return audio.pausedFrame;
  double rate = audio.rate;
  double estimate = audio.anchorFrame + (now - audio.anchorTime) * rate;
  if (estimate > audio.cursor) estimate = (double)audio.cursor;
  // After a play or seek the clock holds still until the device has
  // played what it queued before; then the line starts from the stamps.
  if (!audio.lineValid && estimate <= audio.floorFrame) return audio.floorFrame;
  double f;
  if (!audio.lineValid) {
    f = estimate;
  } else {
    double dt = now - audio.lineTime;
    double predicted = audio.lineFrame + dt * rate;
    double error = estimate - predicted;
    if (error > 0.25 * rate || error < -0.25 * rate)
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
  platWallSeconds();   // its first call may set it up: before any pull can run
  int rate = 0;
  if (!platAudioDeviceOpen(frequency > 0 ? frequency : 44100, &rate, failure, sizeof(failure))) return 0;
  if (!platMp3Start()) {
    snprintf(failure, sizeof(failure), "mpg123 does not start");
    platAudioDeviceClose();
    return 0;
  }
  audio.rate = rate;
  audio.initialised = 1;
  return 1;
}

int platAudioStart(void)
{
  if (!audio.initialised) return 0;
  platAudioDeviceStart();
  return 1;
}

void platAudioFree(void)
{
  if (!audio.initialised) return;
  platAudioDeviceClose();
  // No device thread from here on.
  free(audio.samples);
  audio.samples = nullptr;
  audio.frames = 0;
  audio.state = PLAT_ACTIVE_STOPPED;
  audio.handle = 0;
  platMp3Stop();
  audio.initialised = 0;
}

PlatStream platStreamCreateFile(const char *path)
{
  if (!audio.initialised || audio.handle) {
    snprintf(failure, sizeof(failure), "cannot be played before the audio starts");
    return 0;
  }
  int16_t *samples = nullptr;
  int64_t frames = 0;
  if (!platMp3Decode(path, audio.rate, &samples, &frames, failure, sizeof(failure))) return 0;
  lock();
  audio.samples = samples;
  audio.frames = frames;
  audio.state = PLAT_ACTIVE_STOPPED;
  audio.cursor = audio.pausedFrame = 0;
  resetClock(0);
  // A new number each time, so a freed stream's handle stays dead.
  if (++audio.lastHandle == 0) audio.lastHandle = 1;
  audio.handle = audio.lastHandle;
  PlatStream handle = audio.handle;
  unlock();
  return handle;
}

// Whether `stream` is the open one; the caller holds the lock.
static int isOpen(PlatStream stream) { return audio.initialised && stream && stream == audio.handle; }

void platStreamFree(PlatStream stream)
{
  lock();
  if (isOpen(stream)) {
    free(audio.samples);
    audio.samples = nullptr;
    audio.frames = 0;
    audio.state = PLAT_ACTIVE_STOPPED;
    audio.handle = 0;
  }
  unlock();
}

int platChannelPlay(PlatStream stream, int restart)
{
  lock();
  int ok = isOpen(stream);
  if (ok) {
    settleEnd(platWallSeconds());
    if (restart) audio.pausedFrame = 0;
    if (audio.state != PLAT_ACTIVE_PLAYING) {
      int64_t from = audio.pausedFrame;
      if (from >= audio.frames) from = restart ? 0 : audio.frames;
      audio.cursor = from;
      resetClock(from);
      audio.state = from < audio.frames ? PLAT_ACTIVE_PLAYING : PLAT_ACTIVE_STOPPED;
    }
  }
  unlock();
  return ok;
}

int platChannelPause(PlatStream stream)
{
  lock();
  int ok = 0;
  if (isOpen(stream)) {
    settleEnd(platWallSeconds());
    ok = audio.state == PLAT_ACTIVE_PLAYING;
    if (ok) {
      audio.pausedFrame = heardFrame();
      audio.state = PLAT_ACTIVE_PAUSED;
    }
  }
  unlock();
  return ok;
}

int platChannelIsActive(PlatStream stream)
{
  lock();
  int state = PLAT_ACTIVE_STOPPED;
  if (isOpen(stream)) {
    settleEnd(platWallSeconds());
    state = audio.state;
  }
  unlock();
  return state;
}

int64_t platChannelGetPosition(PlatStream stream)
{
  lock();
  int64_t f = isOpen(stream) ? heardFrame() : -1;
  unlock();
  return f < 0 ? -1 : f * FRAME_BYTES;
}

int platChannelSetPosition(PlatStream stream, int64_t bytes)
{
  lock();
  int ok = isOpen(stream);
  if (ok) {
    int64_t f = bytes / FRAME_BYTES;
    // Out-of-range seeks clamp to the stream.
    if (f < 0) f = 0;
    if (f > audio.frames) f = audio.frames;
    audio.pausedFrame = f;
    audio.cursor = f;
    resetClock(f);
    if (audio.state == PLAT_ACTIVE_PLAYING && f >= audio.frames) audio.state = PLAT_ACTIVE_STOPPED;
  }
  unlock();
  return ok;
}

int64_t platChannelGetLength(PlatStream stream)
{
  lock();
  int64_t length = isOpen(stream) ? audio.frames * FRAME_BYTES : -1;
  unlock();
  return length;
}

// Positions are frames at the device's rate; none is known before the
// first platAudioInit.
static int streamRate(void)
{
  lock();
  int rate = audio.rate;
  unlock();
  return rate;
}

double platChannelBytes2Seconds(PlatStream stream, int64_t bytes)
{
  (void)stream;
  int rate = streamRate();
  return rate > 0 ? (double)(bytes / FRAME_BYTES) / rate : 0.0;
}

int64_t platChannelSeconds2Bytes(PlatStream stream, double seconds)
{
  (void)stream;
  double frames = seconds * streamRate();
  // Round to the nearest frame so a seek to row R reads back as R.
  int64_t f = (int64_t)(frames >= 0 ? frames + 0.5 : frames - 0.5);
  return f * FRAME_BYTES;
}

int platUpdate(int length)
{
  (void)length;
  return audio.initialised;
}
