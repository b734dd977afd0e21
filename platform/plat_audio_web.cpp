// Web Audio backend of plat_audio.h. The page decodes the soundtrack once
// (decodeAudioData, into Module.qzDecoded by path) while it loads the data
// files, in an AudioContext it made on the start click; a stream plays that
// buffer from an offset through an AudioBufferSourceNode. Its clock is the
// context's output timestamp (the moment being heard), carried forward by
// the page's clock between the context's updates, never backwards while
// playing, still while paused, exactly the offset after a seek, and the
// buffer's end once it has played out. Positions are bytes of 16-bit stereo
// at the buffer's rate, as on the desktop.
#include <emscripten.h>
#include <stdio.h>
#include <string.h>
#include "plat_audio.h"

// clang-format off
EM_JS(int, jsAudioInit, (void), {
  var ctx = Module.qzAudioContext;
  if (!ctx) return 0;
  Module.qzStream = null;
  return 1;
});

// 1: the decoded buffer of path is there; 0: nothing was decoded from it.
EM_JS(int, jsStreamOpen, (const char *pathText), {
  var path = UTF8ToString(pathText);
  var buffer = Module.qzDecoded && Module.qzDecoded[path];
  if (!buffer || !buffer.length) return 0;
  Module.qzStream = {buffer: buffer, playing: false, offset: 0, when: 0, last: 0, source: null};
  return 1;
});

EM_JS(void, jsStreamClose, (void), {
  var s = Module.qzStream;
  if (s && s.source) { s.source.onended = null; s.source.stop(); }
  Module.qzStream = null;
});

EM_JS(double, jsStreamSeconds, (void), {
  var s = Module.qzStream;
  return s ? s.buffer.length / s.buffer.sampleRate : 0;
});

EM_JS(int, jsStreamRate, (void), {
  var s = Module.qzStream;
  return s ? s.buffer.sampleRate : 44100;
});

// Where the stream is, in seconds; a playing stream that reached its end
// stops there.
EM_JS(double, jsStreamPosition, (void), {
  var s = Module.qzStream;
  if (!s) return 0;
  if (!s.playing) return s.offset;
  var ctx = Module.qzAudioContext;
  var heard;
  var ts = ctx.getOutputTimestamp ? ctx.getOutputTimestamp() : null;
  if (ts && ts.performanceTime > 0)
    heard = ts.contextTime + Math.max(0, performance.now() - ts.performanceTime) / 1000;
  else
    heard = ctx.currentTime - (ctx.outputLatency || 0);
  var end = s.buffer.length / s.buffer.sampleRate;
  var p = s.offset + (heard - s.when);
  if (p < s.last) p = s.last;
  if (p > end) p = end;
  s.last = p;
  if (p >= end) {
    s.playing = false;
    s.offset = end;
    if (s.source) { s.source.onended = null; s.source.stop(); s.source = null; }
  }
  return p;
});

EM_JS(int, jsStreamPlaying, (void), {
  var s = Module.qzStream;
  return s && s.playing ? 1 : 0;
});

// Plays from the offset now; at the end there is nothing left to play.
EM_JS(void, jsStreamPlay, (void), {
  var s = Module.qzStream;
  if (!s || s.playing) return;
  var end = s.buffer.length / s.buffer.sampleRate;
  if (s.offset >= end) return;
  var ctx = Module.qzAudioContext;
  if (ctx.state === "suspended") ctx.resume();
  var source = ctx.createBufferSource();
  source.buffer = s.buffer;
  source.connect(ctx.destination);
  s.when = ctx.currentTime;
  source.start(s.when, s.offset);
  s.source = source;
  s.last = s.offset;
  s.playing = true;
});

EM_JS(void, jsStreamStopAt, (double seconds), {
  var s = Module.qzStream;
  if (!s) return;
  if (s.source) { s.source.onended = null; s.source.stop(); s.source = null; }
  s.playing = false;
  s.offset = seconds;
  s.last = seconds;
});
// clang-format on

static struct {
  int initialised;
  PlatStream handle;
  int state;   // PLAT_ACTIVE_*: playing, paused by a call, or stopped (not started, or played out)
  char error[512];
} audio;

// A stream that was playing and has played out is stopped at its end.
static void settleEnd(void)
{
  if (audio.state == PLAT_ACTIVE_PLAYING && !jsStreamPlaying()) audio.state = PLAT_ACTIVE_STOPPED;
}

static int isOpen(PlatStream stream) { return stream != 0 && stream == audio.handle; }

int platAudioInit(int device, int frequency, void *window)
{
  (void)device;
  (void)frequency;
  (void)window;
  if (!jsAudioInit()) {
    snprintf(audio.error, sizeof(audio.error), "Web Audio: no audio context (the page starts it on a click)");
    return 0;
  }
  audio.initialised = 1;
  return 1;
}

int platAudioStart(void) { return audio.initialised; }

void platAudioFree(void)
{
  jsStreamClose();
  audio.handle = 0;
  audio.initialised = 0;
}

// The reasons the desktop gives for a file it cannot play, read from the
// file the page put in place.
static void describeFailure(const char *path)
{
  FILE *f = fopen(path, "rb");
  if (!f) {
    snprintf(audio.error, sizeof(audio.error), "cannot be opened (No such file or directory)");
    return;
  }
  unsigned char head[12] = {0};
  size_t n = fread(head, 1, sizeof(head), f);
  fclose(f);
  if (n == sizeof(head) && !memcmp(head, "RIFF", 4) && !memcmp(head + 8, "WAVE", 4))
    snprintf(audio.error, sizeof(audio.error), "is not MP3 audio but a WAV file");
  else
    snprintf(audio.error, sizeof(audio.error), "holds no MP3 audio");
}

PlatStream platStreamCreateFile(const char *path)
{
  if (!audio.initialised || !path) return 0;
  if (!jsStreamOpen(path)) {
    describeFailure(path);
    return 0;
  }
  audio.handle = 1;
  audio.state = PLAT_ACTIVE_STOPPED;
  return audio.handle;
}

void platStreamFree(PlatStream stream)
{
  if (!isOpen(stream)) return;
  jsStreamClose();
  audio.handle = 0;
}

int platChannelPlay(PlatStream stream, int restart)
{
  if (!isOpen(stream)) return 0;
  jsStreamPosition();
  settleEnd();
  if (restart) jsStreamStopAt(0.0);
  if (audio.state != PLAT_ACTIVE_PLAYING) {
    jsStreamPlay();
    audio.state = jsStreamPlaying() ? PLAT_ACTIVE_PLAYING : PLAT_ACTIVE_STOPPED;
  }
  return 1;
}

int platChannelPause(PlatStream stream)
{
  if (!isOpen(stream)) return 0;
  double at = jsStreamPosition();
  settleEnd();
  if (audio.state != PLAT_ACTIVE_PLAYING) return 0;
  jsStreamStopAt(at);
  audio.state = PLAT_ACTIVE_PAUSED;
  return 1;
}

int platChannelIsActive(PlatStream stream)
{
  if (!isOpen(stream)) return PLAT_ACTIVE_STOPPED;
  jsStreamPosition();
  settleEnd();
  return audio.state;
}

int64_t platChannelGetPosition(PlatStream stream)
{
  if (!isOpen(stream)) return -1;
  return platChannelSeconds2Bytes(stream, jsStreamPosition());
}

int platChannelSetPosition(PlatStream stream, int64_t bytes)
{
  if (!isOpen(stream)) return 0;
  int64_t length = platChannelGetLength(stream);
  if (bytes < 0) bytes = 0;
  if (bytes > length) bytes = length;
  jsStreamPosition();
  settleEnd();
  jsStreamStopAt(platChannelBytes2Seconds(stream, bytes));
  if (audio.state == PLAT_ACTIVE_PLAYING) jsStreamPlay();
  return 1;
}

int64_t platChannelGetLength(PlatStream stream)
{
  if (!isOpen(stream)) return -1;
  return platChannelSeconds2Bytes(stream, jsStreamSeconds());
}

double platChannelBytes2Seconds(PlatStream stream, int64_t bytes)
{
  (void)stream;
  return (double)(bytes / 4) / (double)jsStreamRate();
}

int64_t platChannelSeconds2Bytes(PlatStream stream, double seconds)
{
  (void)stream;
  double frames = seconds * jsStreamRate();
  // Round to the nearest frame so a seek to row R reads back as R.
  int64_t f = (int64_t)(frames >= 0 ? frames + 0.5 : frames - 0.5);
  return f * 4;
}

// The browser plays the buffer on its own.
int platUpdate(int length)
{
  (void)length;
  return audio.initialised;
}

const char *platAudioError(void) { return audio.error; }
