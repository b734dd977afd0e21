/*
 * Wraps the show's start, stop and frame read-back for the renderer. renderUseScale has to run
 * before renderStart, which copies the stored scale into the configuration it hands over.
 */
#include <stddef.h>
#include "drux_gl.h"
#include "drux_window.h"   // druxScreenWidth, druxScreenHeight, druxSwap
#include "render_session.h"
#include "show.h"

static struct {
  float scale;
} session;

void renderUseScale(float scale) { session.scale = scale; }

void renderStart(int width, int height, float aspect, int resourcesOnly)
{
  ShowConfig c = {};
  c.width = width;
  c.height = height;
  c.aspect = aspect;
  c.skipPause = 1;
  c.silent = 1;
  c.fixedScale = session.scale;
  showStart(&c);
  // Resources only: up to the end of loading, the first phase after it.
  showTurnsUntil(resourcesOnly ? SHOW_PAUSE : SHOW_PLAYING);
}

void renderStop(void) { showStop(); }

void readFrame(std::vector<unsigned char> &pixels)
{
  pixels.resize((size_t)druxScreenWidth * (size_t)druxScreenHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The read comes before druxSwap, as the back buffer's contents are undefined after a swap. Each
  // frame can therefore be read only once.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, druxScreenWidth, druxScreenHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  druxSwap();
}
