// quenzal-render: the demo's start-up without dialog, pause or audio, then
// frames of the timeline at chosen demo times written as PNG files.
//
//   quenzal-render [--size WxH] [--aspect 16:9] --time T --out frame.png
//   quenzal-render [--size WxH] --times T1,T2,... --out DIR      (DIR/T.png)
//   quenzal-render [--size WxH] --from A --to B --fps N [--out DIR]
//        frames at A + i / N seconds of music (N per second, 28/3 rows a
//        second), DIR/frame_00000.png ...; without --out nothing is written.
//        The median and mean frame times go to standard output.
//   quenzal-render [--size WxH] --info
#include <errno.h>
#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>  // mkdir
#include <time.h>      // clock_gettime
#include <unistd.h>    // getcwd
#include <algorithm>
#include <vector>
#include "app.h"        // demoFindData, demoWarmUp
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_state.h"
#include "drux_target.h"
#include "drux_window.h"
#include "music.h"      // sync device and tracks, ROWS_PER_SECOND
#include "resources.h"
#include "timeline.h"

// The parsed command line. The mode is held in sequence: 0 for a single frame, 1 for a range from
// --from to --to, -1 for a list from --times.
struct Options {
  int width = 640, height = 360;
  float aspect = 16.0f / 9.0f;
  std::vector<float> times;
  int sequence = 0;
  float from = 0.0f, to = 0.0f, fps = 25.0f;
  // Not owned: it points into argv, or later at the static path buffer in main.
  const char *out = nullptr;
  int info = 0;
};

static void usage(void)
{
  fprintf(stderr,
          "usage: quenzal-render [--size WxH] [--aspect 4:3|16:10|16:9]\n"
          "         (--time T --out FILE.png | --times T1,T2,... --out DIR |\n"
          "          --from A --to B --fps N [--out DIR] | --info)\n");
  exit(2);
}

// Accepts a string only when all of it is one number: an empty string leaves end at s, "1.5x"
// leaves a tail, and a value out of double's range sets errno.
static int parseFloat(const char *s, float *v)
{
  char *end = nullptr;
  errno = 0;
  double d = strtod(s, &end);
  if (errno || end == s || *end) return 0;
  *v = (float)d;
  return 1;
}

// Builds the scan format from the separator; 'x' gives "%dx%d%c". The last conversion catches
// trailing text: "640x360" fills two values and passes, "640x360p" fills three and is refused.
// Both numbers must be above zero.
static int parsePair(const char *s, char sep, int *a, int *b)
{
  char tail = 0;
  char fmt[16];
  snprintf(fmt, sizeof(fmt), "%%d%c%%d%%c", sep);
  return sscanf(s, fmt, a, b, &tail) == 2 && *a > 0 && *b > 0;
}

// Turns the arguments into Options that main can use without further checks on the mode. Bad input
// ends in usage, which exits and does not return.
static Options parseOptions(int argc, char **argv)
{
  Options o;
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    const char *v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!strcmp(a, "--info")) {
      o.info = 1;
      continue;
    }
    // From here on an option needs a value, which is the next argument; the extra i++ steps over
    // it.
    if (!v) usage();
    i++;
    if (!strcmp(a, "--size")) {
      if (!parsePair(v, 'x', &o.width, &o.height) || o.width < 16 || o.height < 16 || o.width > 8192 ||
          o.height > 8192)
        usage();
    } else if (!strcmp(a, "--aspect")) {
      int x, y;
      if (!parsePair(v, ':', &x, &y)) usage();
      o.aspect = (float)x / (float)y;
    } else if (!strcmp(a, "--time")) {
      float t;
      if (!parseFloat(v, &t)) usage();
      o.times.push_back(t);
    } else if (!strcmp(a, "--times")) {
      char buffer[4096];
      // strtok writes into the string it splits, so it works on a copy. It also skips empty items,
      // so "1,,2" gives two times.
      snprintf(buffer, sizeof(buffer), "%s", v);
      for (char *tok = strtok(buffer, ","); tok; tok = strtok(nullptr, ",")) {
        float t;
        if (!parseFloat(tok, &t)) usage();
        o.times.push_back(t);
      }
      o.sequence = -1;  // several named frames
    } else if (!strcmp(a, "--from")) {
      if (!parseFloat(v, &o.from)) usage();
      o.sequence = 1;
    } else if (!strcmp(a, "--to")) {
      if (!parseFloat(v, &o.to)) usage();
      o.sequence = 1;
    } else if (!strcmp(a, "--fps")) {
      // The frame step is divided by fps, so zero and negative rates are refused.
      if (!parseFloat(v, &o.fps) || o.fps <= 0.0f) usage();
    } else if (!strcmp(a, "--out")) {
      o.out = v;
    } else {
      usage();
    }
  }
  // --info draws no frames, so it needs neither times nor an output path.
  if (o.info) return o;
  // A range takes no separate times, and equal ends are allowed. The other modes need an output
  // path and at least one time; single-frame mode needs exactly one, so a repeated --time is
  // refused.
  if (o.sequence == 1) {
    if (!o.times.empty() || o.to < o.from) usage();
  } else if (o.times.empty() || !o.out || (o.sequence == 0 && o.times.size() != 1)) {
    usage();
  }
  return o;
}

// Writes the bottom-up RGBA rows as an RGB PNG, top row first.
static int writePNG(const char *path, int w, int h, const unsigned char *rgba)
{
  FILE *f = fopen(path, "wb");
  if (!f) return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Any libpng error after this point returns here a second time, with a nonzero value, to release
  // both structures and the file. The tests before it keep png_jmpbuf from being used on a null
  // structure.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return 0;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> row((size_t)w * 3);
  for (int y = 0; y < h; y++) {
    // Counts source rows from the end: with h = 360, PNG row 0 reads row 359. The inner loop then
    // copies three of every four bytes, leaving out alpha.
    const unsigned char *src = rgba + (size_t)(h - 1 - y) * w * 4;
    for (int x = 0; x < w; x++) memcpy(&row[(size_t)x * 3], src + (size_t)x * 4, 3);
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only at the close, so its result decides success.
  return fclose(f) == 0;
}

// Seconds on the monotonic clock, which setting the system time does not shift; only differences
// between two calls have meaning.
static double now(void)
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// One frame at demo time t, read back from the screen. Returns the seconds
// spent drawing (up to glFinish).
static double renderFrame(float t, std::vector<unsigned char> &pixels)
{
  double start = now();
  // One unit of demo time is 64 rows, so t = 1.5 draws row 96.
  demoTimeline(t, 64.0 * (double)t);
  glFinish();
  // Taken before the read-back, so copying the pixels and swapping do not count as drawing time.
  double spent = now() - start;
  pixels.resize((size_t)druxScreenWidth * druxScreenHeight * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, druxScreenWidth, druxScreenHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // The swap must follow glReadPixels, because it leaves the back buffer undefined.
  druxSwap();
  return spent;
}

// Prints nothing for a null target; a nonzero colour1 marks a second attachment.
static void printTarget(const char *name, const druxTarget *t)
{
  if (t) printf("target %-16s %5d x %-5d%s\n", name, t->width, t->height, t->colour1 ? " (2 attachments)" : "");
}

static void printMesh(const char *name, const Mesh *m)
{
  if (m) printf("mesh   %-16s %7d vertices %7d triangles\n", name, m->vertexCount, m->triangleCount);
}

// Lists what prepareResources has left in the global targets and meshes, so it has to run after
// that call. The resource steps are the total count less setupSteps.
static void printInfo(int setupSteps)
{
  printTarget("aoTarget", aoTarget);
  printTarget("sceneTarget", sceneTarget);
  printTarget("compositeTarget", compositeTarget);
  printTarget("glowTarget", glowTarget);
  printTarget("finalTarget", finalTarget);
  printTarget("spareHalfTarget", spareHalfTarget);
  printTarget("warmupTarget", warmupTarget);
  printTarget("halfTarget1", halfTarget1);
  printTarget("halfTarget2", halfTarget2);
  printTarget("quarterTarget1", quarterTarget1);
  printTarget("quarterTarget2", quarterTarget2);
  printTarget("particleTarget", particleTarget);
  if (logoModel)
    for (int i = 0; i < logoModel->groupCount; i++) {
      char name[32];
      snprintf(name, sizeof(name), "logo group %d", i);
      printMesh(name, logoModel->groups[i]);
    }
  printMesh("sphereMesh", sphereMesh);
  printMesh("cubeMesh", cubeMesh);
  printf("particleCount %d\n", particleCount);
  printf("loading steps %d (set-up %d, resources %d, bar denominator %d)\n", druxLoadingCount, setupSteps,
         druxLoadingCount - setupSteps, DRUX_LOADING_STEPS);
}

// A directory that already exists is accepted, so a second run writes into the same one. Missing
// parent directories are not created, and any other failure ends the program.
static void makeDirectory(const char *path)
{
  if (mkdir(path, 0777) != 0 && errno != EEXIST) {
    fprintf(stderr, "quenzal-render: cannot create %s\n", path);
    exit(1);
  }
}

// Resources need the GL window, and the warm-up needs the resources, so these steps keep their
// order. The exit code is 0 on success, 1 when start-up or writing fails and 2 for a bad command
// line.
int main(int argc, char **argv)
{
  Options o = parseOptions(argc, argv);
  // Output paths stay relative to where the renderer was started.
  static char outPath[8192];
  char cwd[4096];
  // This has to come before demoFindData, which changes the working directory; a relative path
  // would then point somewhere else. An absolute path is kept as given.
  if (o.out && o.out[0] != '/' && getcwd(cwd, sizeof(cwd))) {
    snprintf(outPath, sizeof(outPath), "%s/%s", cwd, o.out);
    o.out = outPath;
  }
  if (!demoFindData()) {
    fprintf(stderr, "quenzal-render: no data directory found\n");
    return 1;
  }

  druxSetupWindowed(o.width, o.height, o.aspect);
  int setupSteps = druxLoadingCount;
  prepareResources();
  if (o.info) {
    printInfo(setupSteps);
    druxCloseWindow();
    return 0;
  }

  // As at start-up, minus the pause: black, then the warm-up frame.
  druxReset(&druxBlack);
  druxLoadingDone = 1;
  druxReset(&druxBlack);
  // The warm-up frame goes into its own target, not to the screen.
  druxTargetPush(warmupTarget);
  demoTimeline(0.0f, 0.0);
  druxTargetPop();
  // Finishes the warm-up work here, so that its cost does not fall on the first timed frame.
  glFinish();

  syncDevice = sync_open_device("data/sync");
  if (!syncDevice) {
    fprintf(stderr, "quenzal-render: cannot open the sync device\n");
    return 1;
  }
  syncPartikle = sync_request_track(syncDevice, "partikle");
  syncPartfx = sync_request_track(syncDevice, "partfx");

  std::vector<unsigned char> pixels;
  int failed = 0;
  if (o.sequence == 1) {
    if (o.out) makeDirectory(o.out);
    std::vector<double> spent;
    // Demo time per frame: at 28/3 rows a second and 25 fps, 9.3333 / 64 / 25 is about 0.005833,
    // so frame 100 of a range from 0 lies at about 0.5833.
    double step = ROWS_PER_SECOND / 64.0 / o.fps;
    for (int i = 0;; i++) {
      // Computed from the index and not by adding up steps, so rounding errors do not accumulate
      // over a long range.
      float t = (float)(o.from + i * step);
      // The end itself is included: with equal --from and --to, frame 0 is drawn and frame 1 stops
      // the loop.
      if (t > o.to) break;
      spent.push_back(renderFrame(t, pixels));
      if (o.out) {
        char path[4096];
        snprintf(path, sizeof(path), "%s/frame_%05d.png", o.out, i);
        if (!writePNG(path, druxScreenWidth, druxScreenHeight, pixels.data())) {
          fprintf(stderr, "quenzal-render: cannot write %s\n", path);
          // Stops at the first failed write, but the figures for the frames drawn so far are still
          // printed.
          failed = 1;
          break;
        }
      }
    }
    if (!spent.empty()) {
      // A sorted copy serves the median and the maximum. For an even count the median is the upper
      // of the two middle values: with 4 frames, the third smallest.
      std::vector<double> sorted = spent;
      std::sort(sorted.begin(), sorted.end());
      double sum = 0;
      for (double s : spent) sum += s;
      printf("frames %zu  median %.2f ms  mean %.2f ms  max %.2f ms  (%dx%d)\n", spent.size(),
             1000.0 * sorted[sorted.size() / 2], 1000.0 * sum / spent.size(), 1000.0 * sorted.back(),
             druxScreenWidth, druxScreenHeight);
    }
  } else {
    // Only a list of times treats the output path as a directory; for a single frame it is the
    // file itself.
    if (o.sequence == -1) makeDirectory(o.out);
    for (float t : o.times) {
      renderFrame(t, pixels);
      char path[4096];
      // %g keeps six significant digits: 1.5 becomes 1.5.png and 12.34567 becomes 12.3457.png, so
      // times must differ within those digits to get files of their own.
      if (o.sequence == -1)
        snprintf(path, sizeof(path), "%s/%g.png", o.out, t);
      else
        snprintf(path, sizeof(path), "%s", o.out);
      if (!writePNG(path, druxScreenWidth, druxScreenHeight, pixels.data())) {
        fprintf(stderr, "quenzal-render: cannot write %s\n", path);
        failed = 1;
        break;
      }
    }
  }
  druxCloseWindow();
  return failed;
}
