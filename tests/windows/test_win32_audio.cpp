// The waveOut audio device under the shared stream, on a real sound output
// (Wine over a sound server, or Windows): the clock keeps wall time and
// never runs backwards, pause holds it, play resumes where it stood, seeks
// read back exactly, a stream played out stays at its end, and the device
// closes and opens again at another rate. A console program; prints
// "ok <case>" or "FAIL <case>: why" per case and exits 1 on any failure.
//   test_win32_audio.exe SOUNDTRACK.mp3
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <stdio.h>
#include "check.h"
#include "plat_audio.h"
#include "plat_clock.h"

static struct {
  const char *path;
  PlatStream stream;
  double length;   // seconds
} t;

static double position(void) { return platChannelBytes2Seconds(t.stream, platChannelGetPosition(t.stream)); }

static int playing(void) { return platChannelIsActive(t.stream) == PLAT_ACTIVE_PLAYING; }

// Plays for `seconds` reading the clock every few milliseconds; the music
// time it advanced, or a failure when it ever ran backwards.
static const char *playFor(double seconds, double *advanced, double *wall)
{
  double t0 = platWallSeconds(), first = position(), last = first;
  while (platWallSeconds() - t0 < seconds) {
    Sleep(4);
    double p = position();
    if (p < last) return checkFail("ran back from %.6f s to %.6f s", last, p);
    last = p;
  }
  *wall = platWallSeconds() - t0;
  *advanced = last - first;
  return nullptr;
}

// Waits, reading the clock, until it moves past `from`; the wall time that
// took (the device's queue and the sound server's latency), or a failure.
static const char *waitForStart(double from, double *took)
{
  double t0 = platWallSeconds(), last = position();
  while (platWallSeconds() - t0 < 2.0) {
    Sleep(2);
    double p = position();
    if (p < last) return checkFail("ran back from %.6f s to %.6f s before starting", last, p);
    last = p;
    if (p > from) {
      *took = platWallSeconds() - t0;
      return nullptr;
    }
  }
  return checkFail("still at %.6f s 2 s after play", last);
}

// Music time against wall time over `seconds`, once the sound is coming.
static const char *keepsWallTime(double seconds)
{
  double advanced = 0, wall = 0;
  if (const char *why = playFor(seconds, &advanced, &wall)) return why;
  printf("  music %.4f s over %.4f s of wall time\n", advanced, wall);
  // A clock at a wrong rate is off by several percent; one that stalls
  // falls behind at once.
  if (advanced < wall - 0.1 || advanced > wall + 0.05) return checkFail("%.3f s of music in %.3f s", advanced, wall);
  return nullptr;
}

// A sound server may take a second or two after the device opens to fill
// its buffer, and the heard position lags more and more meanwhile. Plays
// until the clock keeps wall time over two half-second windows (6 s at
// most), then pauses; the wall time it took.
static double warmUp(void)
{
  platChannelSetPosition(t.stream, 0);
  platChannelPlay(t.stream, 0);
  double t0 = platWallSeconds(), lastWall = t0, lastPosition = position();
  int steady = 0;
  while (steady < 2 && platWallSeconds() - t0 < 6.0) {
    Sleep(500);
    double wall = platWallSeconds(), p = position();
    double rate = (p - lastPosition) / (wall - lastWall);
    steady = rate > 0.98 && rate < 1.02 ? steady + 1 : 0;
    lastWall = wall;
    lastPosition = p;
  }
  platChannelPause(t.stream);
  return platWallSeconds() - t0;
}

// --- cases ------------------------------------------------------------------

static const char *advancesAtWallSpeed(void)
{
  platChannelSetPosition(t.stream, platChannelSeconds2Bytes(t.stream, 10.0));
  if (!platChannelPlay(t.stream, 0) || !playing()) return checkFail("does not play");
  double took = 0;
  if (const char *why = waitForStart(10.0, &took)) return why;
  printf("  the clock started %.3f s after play\n", took);
  return keepsWallTime(3.0);
}

static const char *pauseHoldsStill(void)
{
  if (!playing() && !platChannelPlay(t.stream, 0)) return checkFail("does not play");
  Sleep(200);
  if (!platChannelPause(t.stream)) return checkFail("pause refused while playing");
  if (platChannelIsActive(t.stream) != PLAT_ACTIVE_PAUSED) return checkFail("state %d", platChannelIsActive(t.stream));
  double a = position();
  Sleep(400);
  double b = position();
  if (a != b) return checkFail("moved from %.6f s to %.6f s", a, b);
  return nullptr;
}

static const char *playResumesWhereItStood(void)
{
  int64_t paused = platChannelGetPosition(t.stream);
  if (!platChannelPlay(t.stream, 0) || !playing()) return checkFail("does not play");
  int64_t first = platChannelGetPosition(t.stream);
  if (first != paused)
    return checkFail("paused at %.6f s, resumed at %.6f s", platChannelBytes2Seconds(t.stream, paused),
                platChannelBytes2Seconds(t.stream, first));
  double took = 0;
  if (const char *why = waitForStart(platChannelBytes2Seconds(t.stream, paused), &took)) return why;
  printf("  the clock went on %.3f s after play\n", took);
  return keepsWallTime(1.0);
}

static const char *seeksReadBackExactly(void)
{
  platChannelPause(t.stream);
  const double targets[] = {0.0, 1.5, 10.0, 61.25, t.length / 2};
  for (double at : targets) {
    int64_t bytes = platChannelSeconds2Bytes(t.stream, at);
    platChannelSetPosition(t.stream, bytes);
    if (platChannelGetPosition(t.stream) != bytes)
      return checkFail("seek to %.4f s read back %.6f s", at, position());
  }
  // While playing, the clock goes on from exactly the seek once the new
  // place is heard.
  platChannelPlay(t.stream, 0);
  Sleep(300);
  int64_t bytes = platChannelSeconds2Bytes(t.stream, 30.0);
  platChannelSetPosition(t.stream, bytes);
  if (platChannelGetPosition(t.stream) != bytes) return checkFail("playing seek to 30 s read back %.6f s", position());
  double took = 0;
  const char *why = waitForStart(30.0, &took);
  platChannelPause(t.stream);
  return why;
}

static const char *playingOutStaysAtTheEnd(void)
{
  platChannelSetPosition(t.stream, platChannelSeconds2Bytes(t.stream, t.length - 0.5));
  platChannelPlay(t.stream, 0);
  double t0 = platWallSeconds(), last = position();
  while (playing() && platWallSeconds() - t0 < 3.0) {
    Sleep(4);
    double p = position();
    if (p < last) return checkFail("ran back from %.6f s to %.6f s", last, p);
    last = p;
  }
  double took = platWallSeconds() - t0;
  if (playing()) return checkFail("still playing 3 s after 0.5 s were left");
  printf("  the last 0.5 s played out in %.3f s\n", took);
  if (took < 0.4) return checkFail("the last 0.5 s played out in %.3f s", took);
  int64_t end = platChannelGetLength(t.stream);
  if (platChannelGetPosition(t.stream) != end) return checkFail("stopped at %.6f s of %.6f s", position(), t.length);
  Sleep(300);
  if (platChannelGetPosition(t.stream) != end) return checkFail("moved off the end to %.6f s", position());
  // Play at the end finds nothing left and stays there.
  platChannelPlay(t.stream, 0);
  if (playing() || platChannelGetPosition(t.stream) != end) return checkFail("play at the end moved it");
  return nullptr;
}

// Closed and opened again at 48000 Hz: the same stream length in seconds,
// exact seeks and wall-speed playback at the new rate.
static const char *reopensAtAnotherRate(void)
{
  double before = t.length;
  platStreamFree(t.stream);
  platAudioFree();
  if (!platAudioInit(-1, 48000, nullptr)) return checkFail("second init: %s", platAudioError());
  t.stream = platStreamCreateFile(t.path);
  if (!t.stream) return checkFail("second open: %s", platAudioError());
  platAudioStart();
  printf("  the device settled in %.1f s\n", warmUp());
  t.length = platChannelBytes2Seconds(t.stream, platChannelGetLength(t.stream));
  if (platChannelSeconds2Bytes(t.stream, 1.0) != 4 * 48000) return checkFail("a second is not 48000 frames");
  if (t.length < before - 2.0 / 44100 || t.length > before + 2.0 / 44100)
    return checkFail("%.6f s long at 48000 Hz, %.6f s at 44100 Hz", t.length, before);
  int64_t bytes = platChannelSeconds2Bytes(t.stream, 12.345);
  platChannelSetPosition(t.stream, bytes);
  if (platChannelGetPosition(t.stream) != bytes) return checkFail("seek read back %.6f s", position());
  platChannelPlay(t.stream, 0);
  double took = 0;
  if (const char *why = waitForStart(12.345, &took)) return why;
  return keepsWallTime(2.0);
}

int main(int argc, char **argv)
{
  if (argc < 2) {
    fprintf(stderr, "usage: test_win32_audio SOUNDTRACK.mp3\n");
    return 2;
  }
  t.path = argv[1];
  if (!platAudioInit(-1, 44100, nullptr)) {
    printf("FAIL init: %s\n", platAudioError());
    return 1;
  }
  t.stream = platStreamCreateFile(t.path);
  if (!t.stream) {
    printf("FAIL open: %s %s\n", t.path, platAudioError());
    return 1;
  }
  t.length = platChannelBytes2Seconds(t.stream, platChannelGetLength(t.stream));
  printf("ok open (%.3f s)\n", t.length);
  platAudioStart();
  printf("  the device settled in %.1f s\n", warmUp());
  const CheckCase cases[] = {
      {"advances at wall speed", advancesAtWallSpeed},
      {"pause holds still", pauseHoldsStill},
      {"play resumes where it stood", playResumesWhereItStood},
      {"seeks read back exactly", seeksReadBackExactly},
      {"playing out stays at the end", playingOutStaysAtTheEnd},
      {"reopens at another rate", reopensAtAnotherRate},
  };
  int result = runChecks(cases, (int)(sizeof(cases) / sizeof(cases[0])));
  platStreamFree(t.stream);
  platAudioFree();
  return result;
}
