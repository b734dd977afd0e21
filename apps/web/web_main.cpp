// quenzal in a web page: the browser drives the show one animation frame
// at a time, a turn each, with the keys that came since the last one taken
// first. The page starts a fresh instance for every showing and passes what
// its start screen chose:
//
//   --size WxH [--aspect A] [--full-quality]     the show on a canvas of W x H
//   --size WxH --still T                         one still of demo time T, silent,
//                                                handed to Module.onStill (tests)
//
// The show's end, Escape or a fatal error end the instance as they end the
// desktop program, with its exit code (Module.onExit).
#include <emscripten.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "drux_gl.h"
#include "drux_window.h"   // druxScreenWidth, druxScreenHeight
#include "music.h"         // musicTimeToRow
#include "show.h"
#include "version.h"

static struct {
  ShowConfig config;
  int still;
  float stillTime;
  int framesDrawn;   // turns taken while playing
} web;

// clang-format off
EM_JS(void, jsStill, (const unsigned char *pixels, int width, int height), {
  if (Module.onStill) Module.onStill(HEAPU8.slice(pixels, pixels + width * height * 4), width, height);
});
// clang-format on

// The still, read back bottom row first as the desktop renderer reads it.
static void handOverStill(void)
{
  showDrawAt(web.stillTime, musicTimeToRow(web.stillTime));
  std::vector<unsigned char> pixels((size_t)druxScreenWidth * druxScreenHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, druxScreenWidth, druxScreenHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  jsStill(pixels.data(), druxScreenWidth, druxScreenHeight);
}

// showStop's platform shutdown also cancels the animation frames.
static void end(void)
{
  showStop();
  exit(0);
}

static void animationFrame(void)
{
  if (web.still && showPhase() == SHOW_PLAYING) {
    handOverStill();
    end();
    return;
  }
  PlatMessage m;
  while (showPhase() == SHOW_PLAYING && platPeekMessage(&m)) showMessage(&m);
  if (showPhase() == SHOW_PLAYING) web.framesDrawn++;
  if (!showTurn()) end();
}

// The page's way to end the show when the browser took the Escape key for
// itself (leaving full screen).
extern "C" EMSCRIPTEN_KEEPALIVE void webEscape(void) { platPostQuitMessage(0); }

// What the page's tests and figures read: the music row the clock says
// now, and the last frame's render scale and period.
extern "C" EMSCRIPTEN_KEEPALIVE double webMusicRow(void) { return musicStream ? musicRow(musicStream) : -1.0; }
extern "C" EMSCRIPTEN_KEEPALIVE double webFrameScale(void) { return showLastFrame()->scale; }
extern "C" EMSCRIPTEN_KEEPALIVE double webFramePeriod(void) { return showLastFrame()->period; }
extern "C" EMSCRIPTEN_KEEPALIVE int webFramesDrawn(void) { return web.framesDrawn; }
extern "C" EMSCRIPTEN_KEEPALIVE const char *webVersion(void) { return quenzalVersion(); }

static int usage(void)
{
  fprintf(stderr, "usage: quenzal --size WxH [--aspect A] [--full-quality] [--still T]\n");
  return 2;
}

int main(int argc, char **argv)
{
  ShowConfig &c = web.config;
  c = ShowConfig{};
  for (int i = 1; i < argc; i++) {
    char tail = 0;
    const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!strcmp(argv[i], "--size") && value && showParseSize(value, &c.width, &c.height)) {
      i++;
    } else if (!strcmp(argv[i], "--aspect") && value && sscanf(value, "%f%c", &c.aspect, &tail) == 1 &&
               c.aspect > 0.5f && c.aspect < 4.0f) {
      i++;
    } else if (!strcmp(argv[i], "--full-quality")) {
      c.fullQuality = 1;
    } else if (!strcmp(argv[i], "--still") && value && sscanf(value, "%f%c", &web.stillTime, &tail) == 1) {
      web.still = 1;
      i++;
    } else {
      return usage();
    }
  }
  if (!c.width) return usage();
  if (web.still) {
    // As the desktop renderer draws its stills: no pause, no audio, scale 1.
    c.skipPause = 1;
    c.silent = 1;
    c.fixedScale = 1.0f;
  }
  showStart(&c);
  emscripten_set_main_loop(animationFrame, 0, 1);
  return 0;
}
