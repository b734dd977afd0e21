// Soak runs of the real demo path, headless (SDL_VIDEODRIVER=offscreen,
// SDL_AUDIODRIVER=dummy), from a directory holding data/:
//
//   soak keys [COUNT [SEED]]   start-up as the demo does (minus the two-second
//        pause), then COUNT random transport keys (default 10000) pushed as
//        window events through the main loop's own turn, a few frames
//        between them. Checks every key's effect on the music row, that a
//        paused picture stands still, that the end time quits exactly past
//        row 1992, and at sampled paused frames that the picture on screen
//        equals a fresh render of the music row.
//   soak passes [COUNT]        the whole timeline COUNT times (default 10)
//        through the render path, 8 frames per unit of demo time.
//
// Both print resident memory as they go and fail (exit 1) when it grows.
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <random>
#include <vector>
#include <SDL2/SDL.h>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_math.h"
#include "drux_window.h"
#include "music.h"
#include "plat_audio.h"
#include "plat_clock.h"  // platWallSeconds, platResidentMemoryBytes
#include "scenes.h"      // grainSeed
#include "show.h"
#include "timeline.h"

namespace {

const int WIDTH = 160, HEIGHT = 90;
// Resident memory may grow this much over a run's second half (llvmpipe
// compiles shader variants and fills caches early on; a leak keeps going).
const long GROWTH_LIMIT_KB = 4096;

int failures = 0;

void failure(const char *format, ...) __attribute__((format(printf, 1, 2)));
void failure(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  fprintf(stderr, "soak: FAIL: ");
  vfprintf(stderr, format, args);
  fprintf(stderr, "\n");
  va_end(args);
  if (++failures >= 20) {
    fprintf(stderr, "soak: too many failures, stopping\n");
    exit(1);
  }
}

long residentKB(void) { return (long)(platResidentMemoryBytes() / 1024); }

double seconds(void) { return platWallSeconds(); }

void readScreen(GLenum buffer, std::vector<unsigned char> &pixels)
{
  pixels.resize((size_t)WIDTH * HEIGHT * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(buffer);
  glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

// --- keys ------------------------------------------------------------------

struct Key {
  SDL_Keycode sym;
  uintptr_t vk;
  int rows;   // seek offset; 0 for Space
};

const Key KEYS[] = {
  {SDLK_SPACE, VK_SPACE, 0}, {SDLK_PAGEUP, VK_PRIOR, -16}, {SDLK_PAGEDOWN, VK_NEXT, 16},
  {SDLK_UP, VK_UP, -1},      {SDLK_DOWN, VK_DOWN, 1},
};

void pushKey(SDL_Keycode sym, int down, int repeat)
{
  SDL_Event e = {};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = (Uint8)repeat;
  e.key.keysym.sym = sym;
  e.key.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
  SDL_PushEvent(&e);
}

struct Soak {
  double endRow;          // the row of the stream's last sample
  long keys = 0, frames = 0, beforeStart = 0, pastEnd = 0, endQuits = 0, pictures = 0, pausedFrames = 0;
  std::vector<unsigned char> shown, fresh;
};

// One turn of the main loop that must be a message.
void messageTurn(const char *what)
{
  if (showLoopTurn() != SHOW_DID_MESSAGE) failure("%s: the loop drew a frame instead of taking the message", what);
}

void checkSeek(Soak &s, const Key &k, double before, int playing)
{
  double target = floor(before) + k.rows;
  double after = musicRow(musicStream);
  if (target < 0) s.beforeStart++;
  if (target > s.endRow) s.pastEnd++;
  // Seeks clamp to the stream; a row reads back 0.001 above itself.
  double want = target < 0 ? ROW_READ_AHEAD : target > s.endRow ? s.endRow : target + ROW_READ_AHEAD;
  // While playing, the audio thread may have moved on a little since.
  double slack = playing ? 0.5 : 0.0005;
  if (after < want - 0.0005 || after > want + slack)
    failure("key %ld (%+d rows) from row %.4f: row %.4f, expected %.4f", s.keys, k.rows, before, after, want);
}

void checkSpace(Soak &s, double before, int playing)
{
  int now = musicIsPlaying(musicStream);
  // Resuming at the very end of the stream finds nothing left to play.
  int atEnd = before >= s.endRow - 0.0005;
  int want = playing ? 0 : !atEnd;
  if (now != want) failure("key %ld (Space) at row %.4f: playing %d -> %d", s.keys, before, playing, now);
}

// One frame through the loop; checks the end rule and a paused picture.
void frameTurn(Soak &s, int comparePicture)
{
  int paused = !musicIsPlaying(musicStream);
  double before = musicRow(musicStream);
  unsigned rand = druxRandState, grain = grainSeed;
  if (showLoopTurn() != SHOW_DID_TURN) failure("frame after key %ld: a message was waiting", s.keys);
  s.frames++;
  double after = musicRow(musicStream);
  if (paused && after != before) failure("paused at row %.4f, the row moved to %.4f", before, after);
  if (!paused && after < before) failure("playing, the row ran back from %.4f to %.4f", before, after);
  // The frame quits exactly when its row reaches the end time.
  double frameRow = after;   // paused: equal; playing: the frame read a row in [before, after]
  if (druxQuit) {
    if (musicRowToTime(frameRow) < DEMO_END_TIME) failure("quit at row %.4f, before the end", frameRow);
    s.endQuits++;
    druxQuit = 0;   // the soak goes on past the end
  } else if (musicRowToTime(before) >= DEMO_END_TIME) {
    failure("row %.4f is past the end but the frame did not quit", before);
  }
  if (!paused) return;
  s.pausedFrames++;
  if (!comparePicture) return;
  // The frame on screen against a fresh render of the same row, with the
  // same random draws for the grain and the occlusion noise.
  readScreen(GL_FRONT, s.shown);
  unsigned randAfter = druxRandState, grainAfter = grainSeed;
  druxRandState = rand;
  grainSeed = grain;
  demoTimeline((float)musicRowToTime(before), before);
  glFinish();
  readScreen(GL_BACK, s.fresh);
  druxRandState = randAfter;
  grainSeed = grainAfter;
  s.pictures++;
  if (s.shown != s.fresh) {
    size_t differ = 0;
    for (size_t i = 0; i < s.shown.size(); i++) differ += s.shown[i] != s.fresh[i];
    failure("paused at row %.4f: the picture differs from a fresh render in %zu bytes", before, differ);
  }
}

// Every scene once, so the driver has compiled all its shader variants
// before the first memory sample.
void warmDriver(void)
{
  for (int i = 0; i <= (int)(DEMO_END_TIME * 8); i++) {
    float t = i / 8.0f;
    demoTimeline(t, musicTimeToRow(t));
    glFinish();
  }
}

// The demo's start-up, minus the pause, in a small window; silent: no
// audio, the frames are the soak's own.
void startShow(int silent)
{
  ShowConfig c = {};
  c.width = WIDTH;
  c.height = HEIGHT;
  c.skipPause = 1;
  c.silent = silent;
  showStart(&c);
  showTurnsUntil(SHOW_PLAYING);
}

int runKeys(long count, unsigned seed)
{
  double start = seconds();
  startShow(0);
  platChannelPause(musicStream);
  warmDriver();
  platChannelPlay(musicStream, 0);
  Soak s;
  s.endRow = musicRowAtSeconds(platChannelBytes2Seconds(musicStream, platChannelGetLength(musicStream)));
  // The script's keys come from one generator, the frames between them
  // from another, so the key sequence depends on the seed alone.
  std::mt19937 script(seed), pace(seed + 1);
  long rssStart = residentKB(), rssMiddle = -1;
  printf("soak keys: %ld keys, seed %u, %dx%d, stream ends at row %.3f\n", count, seed, WIDTH, HEIGHT, s.endRow);
  printf("  resident at start  %ld kB (%.0f s)\n", rssStart, seconds() - start);
  fflush(stdout);
  while (s.keys < count) {
    // Space 16%, Page Up 18%, Page Down 26%, Up 20%, Down 20%. One Page Up
    // or Down in fifty is held: it repeats until it is past that end.
    int pick = (int)(script() % 50), hold = script() % 50 == 0;
    const Key &k = KEYS[pick < 8 ? 0 : pick < 17 ? 1 : pick < 30 ? 2 : pick < 40 ? 3 : 4];
    int repeats = 1;
    if (hold && (k.rows == 16 || k.rows == -16)) {
      double row = musicRow(musicStream);
      double distance = k.rows > 0 ? s.endRow - row : row;
      repeats = (int)(distance / 16) + 2 + (int)(pace() % 8);
    }
    for (int r = 0; r < repeats && s.keys < count; r++) {
      int last = r == repeats - 1 || s.keys == count - 1;
      double before = musicRow(musicStream);
      int playing = musicIsPlaying(musicStream);
      // Down and up together: each is one message of the loop.
      pushKey(k.sym, 1, r > 0);
      if (last) pushKey(k.sym, 0, 0);
      s.keys++;
      messageTurn("key");
      if (druxLastMessage.message != WM_KEYDOWN || druxLastMessage.wParam != k.vk)
        failure("key %ld: the window procedure saw message %#x key %#lx", s.keys, druxLastMessage.message,
                (unsigned long)druxLastMessage.wParam);
      if (k.rows)
        checkSeek(s, k, before, playing);
      else
        checkSpace(s, before, playing);
      if (last) {
        double held = musicRow(musicStream);
        int paused = !musicIsPlaying(musicStream);
        messageTurn("key release");
        if (druxLastMessage.message != WM_KEYUP) failure("key %ld: no release", s.keys);
        if (paused && musicRow(musicStream) != held) failure("key %ld: its release moved the paused row", s.keys);
      }
      // The first frame's poll also takes SDL's end-of-cycle sentinel, so
      // the next key is the next message.
      int frames = repeats > 1 ? 1 : 1 + (int)(pace() % 3);
      for (int f = 0; f < frames; f++) frameTurn(s, s.keys % 25 == 0 && f == 0);
      if (s.keys == count / 2 && rssMiddle < 0) {
        rssMiddle = residentKB();
        printf("  resident at middle %ld kB (key %ld, frame %ld, %.0f s)\n", rssMiddle, s.keys, s.frames,
               seconds() - start);
        fflush(stdout);
      }
    }
  }
  long rssEnd = residentKB();
  printf("  resident at end    %ld kB (%.0f s)\n", rssEnd, seconds() - start);
  printf("keys %ld, frames %ld (%ld paused), seeks before the start %ld, past the end %ld, end-time quits %ld,\n"
         "pictures compared %ld, wall time %.1f s\n",
         s.keys, s.frames, s.pausedFrames, s.beforeStart, s.pastEnd, s.endQuits, s.pictures, seconds() - start);
  if (rssMiddle >= 0 && rssEnd - rssMiddle > GROWTH_LIMIT_KB)
    failure("resident memory grew by %ld kB over the second half", rssEnd - rssMiddle);
  if (rssEnd - rssStart > GROWTH_LIMIT_KB) failure("resident memory grew by %ld kB", rssEnd - rssStart);
  if (count >= 1000 && (!s.beforeStart || !s.pastEnd || !s.pictures))
    failure("the script never sought before the start, past the end or compared a picture");
  showStop();
  printf("%s\n", failures ? "FAILED" : "passed");
  return failures ? 1 : 0;
}

// --- passes ----------------------------------------------------------------

int runPasses(int count)
{
  double start = seconds();
  startShow(1);
  const int perUnit = 8;
  int frames = (int)(DEMO_END_TIME * perUnit) + 1;
  printf("soak passes: %d passes of %d frames, %dx%d\n", count, frames, WIDTH, HEIGHT);
  printf("  resident before    %ld kB\n", residentKB());
  std::vector<long> rss;
  for (int pass = 1; pass <= count; pass++) {
    for (int i = 0; i < frames; i++) {
      float t = (float)i / perUnit;
      demoTimeline(t, musicTimeToRow(t));
      glFinish();
      druxSwap();
    }
    rss.push_back(residentKB());
    printf("  after pass %2d      %ld kB (%.0f s)\n", pass, rss.back(), seconds() - start);
    fflush(stdout);
  }
  // The first passes warm the driver's caches; from the middle on it stays.
  long middle = rss[rss.size() / 2], end = rss.back();
  if (end - middle > GROWTH_LIMIT_KB) failure("resident memory grew by %ld kB from pass %zu", end - middle, rss.size() / 2 + 1);
  printf("frames %d, wall time %.1f s\n", frames * count, seconds() - start);
  showStop();
  printf("%s\n", failures ? "FAILED" : "passed");
  return failures ? 1 : 0;
}

void usage(void)
{
  fprintf(stderr, "usage: soak keys [COUNT [SEED]] | soak passes [COUNT]\n");
  exit(2);
}

}  // namespace

int main(int argc, char **argv)
{
  if (argc < 2) usage();
  if (!strcmp(argv[1], "keys")) {
    long count = argc > 2 ? atol(argv[2]) : 10000;
    unsigned seed = argc > 3 ? (unsigned)strtoul(argv[3], nullptr, 10) : 1;
    if (count <= 0) usage();
    return runKeys(count, seed);
  }
  if (!strcmp(argv[1], "passes")) {
    int count = argc > 2 ? atoi(argv[2]) : 10;
    if (count <= 0) usage();
    return runPasses(count);
  }
  usage();
}
