/*
 * Draws frames at chosen moments, reads each one back and writes it as a PNG. Both entry points
 * resolve the output path first, start the show, loop while ok holds, and stop the show even after
 * a failed write. Stills take their times from the options, while a sequence takes them from a
 * FrameClock and also reports how long the drawing took.
 */
#include <stdio.h>
#include <vector>
#include "drux_window.h"   // druxScreenWidth, druxScreenHeight
#include "frame_clock.h"
#include "frame_stats.h"
#include "music.h"         // musicTimeToRow
#include "plat_path.h"     // platAbsolutePath, platMakeDirectory
#include "png_write.h"
#include "render_session.h"
#include "show.h"
#include "stills.h"

static int makeDirectory(const char *path)
{
  if (!platMakeDirectory(path)) {
    fprintf(stderr, "quenzal-render: cannot create %s\n", path);
    return 0;
  }
  return 1;
}

static int writeFrame(const char *path, const std::vector<unsigned char> &pixels)
{
  if (writePNG(path, druxScreenWidth, druxScreenHeight, pixels.data())) return 1;
  fprintf(stderr, "quenzal-render: cannot write %s\n", path);
  return 0;
}

int renderStills(const RenderOptions &o)
{
  char out[4096];
  if (!platAbsolutePath(o.out, out, sizeof(out))) return 1;
  renderStart(o.width, o.height, o.aspect, 0);
  int many = o.mode == RENDER_STILLS;
  // Only a list of stills needs a directory; for a single one, out is the file itself.
  int ok = !many || makeDirectory(out);
  std::vector<unsigned char> pixels;
  for (size_t i = 0; ok && i < o.times.size(); i++) {
    float t = o.times[i];
    showDrawAt(t, musicTimeToRow(t));
    readFrame(pixels);
    char path[4200];
    // %g drops trailing zeros, so time 12.5 becomes 12.5.png and 30 becomes 30.png.
    if (many)
      snprintf(path, sizeof(path), "%s/%g.png", out, t);
    else
      snprintf(path, sizeof(path), "%s", out);
    ok = writeFrame(path, pixels);
  }
  renderStop();
  return ok ? 0 : 1;
}

int renderSequence(const RenderOptions &o)
{
  char out[4096];
  if (o.out && !platAbsolutePath(o.out, out, sizeof(out))) return 1;
  renderStart(o.width, o.height, o.aspect, 0);
  int ok = !o.out || makeDirectory(out);
  FrameClock clock = frameClockFor(o.from, o.to, o.fps);
  std::vector<unsigned char> pixels;
  std::vector<double> spent;
  for (int n = 0; ok && n < clock.frames; n++) {
    // The time kept is the one showDrawAt returns, so read-back and PNG writing do not add to the
    // statistics.
    spent.push_back(showDrawAt(frameTime(clock, n), frameRow(clock, n)));
    readFrame(pixels);
    if (o.out) {
      char path[4200];
      snprintf(path, sizeof(path), "%s/frame_%05d.png", out, n);
      ok = writeFrame(path, pixels);
    }
  }
  FrameStats s = frameStats(spent);
  // With no frames drawn there is nothing to report, so the line is left out.
  if (s.count)
    printf("frames %d  median %.2f ms  mean %.2f ms  max %.2f ms  (%dx%d)\n", s.count, 1000.0 * s.median,
           1000.0 * s.mean, 1000.0 * s.worst, druxScreenWidth, druxScreenHeight);
  renderStop();
  return ok ? 0 : 1;
}
