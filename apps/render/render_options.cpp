/*
 * Turns the argument list into a RenderOptions in two passes. The loop in parseRenderOptions
 * converts each value and counts the modes asked for; after it, exactly one mode must stand, and a
 * switch fills that mode's defaults and refuses options that do not fit it. Checks that depend on
 * the mode have to wait for the second pass, because options may come in any order. The small
 * parsers return 1 or 0 and leave the wording of the error to their caller.
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include "music.h"   // DEMO_END_TIME
#include "render_options.h"
#include "show.h"    // showParseSize

void printRenderUsage(FILE *out)
{
  fprintf(out,
          "usage: quenzal-render [--size WxH] [--aspect 4:3|16:10|16:9] [--scale F] MODE\n"
          "  --time T --out FILE.png              one frame at demo time T\n"
          "  --times T1,T2,... --out DIR          DIR/T1.png ...\n"
          "  --from A --to B --fps N [--out DIR]  a sequence, DIR/frame_00000.png ...\n"
          "  --video FILE.mp4 [--fps N] [--from A] [--to B] [--crf Q] [--preset P]\n"
          "                                       H.264 video with the soundtrack (ffmpeg)\n"
          "  --bench [--steps N] [--stages]       frame times over the whole timeline; --stages\n"
          "                                       adds the time of each stage of the frame\n"
          "  --play [--from A] [--to B] [--full-quality]\n"
          "                                       the demo's own loop on the playing music: frame\n"
          "                                       rate, render scale over time, lag behind the music\n"
          "  --info                               render targets and meshes\n"
          "  --help                               this list\n"
          "  --version                            the version of this program\n"
          "  --scale F                            draw at F of the size (1/4 to 1, e.g. 0.5 or 3/8),\n"
          "                                       stretched to the window; default 1\n");
}

// Accepts a number only if it fills the whole string; *v keeps its old value on failure.
static int parseDouble(const char *s, double *v)
{
  char *end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so a stale value would
  // reject a good number.
  errno = 0;
  double d = strtod(s, &end);
  // The tests refuse, in order, a range error, no digits, trailing text and NaN, which alone
  // differs from itself.
  if (errno || end == s || *end || d != d) return 0;
  *v = d;
  return 1;
}

static int parseInt(const char *s, int lo, int hi, int *v)
{
  char *end = nullptr;
  errno = 0;
  long n = strtol(s, &end, 10);
  // The range is checked while n is still a long, so the narrowing below cannot change the value.
  if (errno || end == s || *end || n < lo || n > hi) return 0;
  *v = (int)n;
  return 1;
}

static int parsePair(const char *s, char sep, int *a, int *b)
{
  // Catches anything after the second number: "16:9" converts two items and passes, "16:9x"
  // converts three and fails.
  char tail = 0;
  char fmt[16];
  // The doubled percent signs survive as single ones, so a sep of ':' builds the format "%d:%d%c".
  snprintf(fmt, sizeof(fmt), "%%d%c%%d%%c", sep);
  return sscanf(s, fmt, a, b, &tail) == 2 && *a > 0 && *b > 0;
}

// A decimal or a fraction N/M.
static int parseScale(const char *s, float *v)
{
  double d;
  int n, m;
  // "3/8" fails here because parsing stops at the slash; parsePair then reads 3 and 8, giving
  // 0.375.
  if (parseDouble(s, &d)) {
    *v = (float)d;
  } else if (parsePair(s, '/', &n, &m)) {
    *v = (float)((double)n / (double)m);
  } else {
    return 0;
  }
  return *v >= 0.25f && *v <= 1.0f;
}

static int parseTimes(const char *list, std::vector<float> *times)
{
  size_t n = strlen(list);
  // strtok_r writes zeros over the commas, so it works on a copy that includes the terminator. It
  // also skips empty fields: "1,,2" yields two times.
  std::vector<char> buffer(list, list + n + 1);
  char *save = nullptr;
  for (char *tok = strtok_r(buffer.data(), ",", &save); tok; tok = strtok_r(nullptr, ",", &save)) {
    double t;
    if (!parseDouble(tok, &t)) return 0;
    times->push_back((float)t);
  }
  return !times->empty();
}

// Usable only where why and whySize are in scope, as it returns from the calling function. The
// do-while makes it a single statement, so it can stand before an else.
#define FAIL(...)                              \
  do {                                         \
    snprintf(why, (size_t)whySize, __VA_ARGS__); \
    return 0;                                  \
  } while (0)

int parseRenderOptions(int argc, char **argv, RenderOptions *o, char *why, int whySize)
{
  *o = RenderOptions{};
  // modes counts the modes named on the line. stills is a weight, not a count: each --time adds 1
  // and each --times adds 2.
  int modes = 0, stills = 0;
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (!strcmp(a, "--help") || !strcmp(a, "-h") || !strcmp(a, "--version")) {
      // Asked for: the usage or the version alone (the first of them),
      // whatever else the line holds.
      o->mode = a[2] == 'v' ? RENDER_VERSION : RENDER_HELP;
      return 1;
    }
    if (!strcmp(a, "--info") || !strcmp(a, "--bench") || !strcmp(a, "--play")) {
      o->mode = a[2] == 'i' ? RENDER_INFO : a[2] == 'b' ? RENDER_BENCH : RENDER_PLAY;
      modes++;
      continue;
    }
    if (!strcmp(a, "--full-quality")) {
      o->fullQuality = 1;
      continue;
    }
    // From here on every option takes a value. The next argument is taken as it stands, even with
    // a leading minus, so --from -2 works.
    const char *v = i + 1 < argc ? argv[i + 1] : nullptr;
    if (!v) FAIL("%s needs a value", a);
    i++;
    if (!strcmp(a, "--size")) {
      if (!showParseSize(v, &o->width, &o->height)) FAIL("--size wants WxH, 16 to 8192 each");
    } else if (!strcmp(a, "--aspect")) {
      int x, y;
      if (!parsePair(v, ':', &x, &y)) FAIL("--aspect wants W:H");
      o->aspect = (float)x / (float)y;
    } else if (!strcmp(a, "--time")) {
      double t;
      if (!parseDouble(v, &t)) FAIL("--time wants a number");
      // Times are appended, so repeated --time and --times options build one list in the order
      // given.
      o->times.push_back((float)t);
      stills++;
    } else if (!strcmp(a, "--times")) {
      if (!parseTimes(v, &o->times)) FAIL("--times wants numbers separated by commas");
      stills += 2;
    } else if (!strcmp(a, "--from")) {
      if (!parseDouble(v, &o->from)) FAIL("--from wants a number");
      o->hasFrom = 1;
    } else if (!strcmp(a, "--to")) {
      if (!parseDouble(v, &o->to)) FAIL("--to wants a number");
      o->hasTo = 1;
    } else if (!strcmp(a, "--fps")) {
      if (!parseDouble(v, &o->fps) || o->fps <= 0.0 || o->fps > 1000.0) FAIL("--fps wants a rate above 0, at most 1000");
    } else if (!strcmp(a, "--out")) {
      // Only the pointer is kept, so argv must outlive the options; --video and --preset do the
      // same.
      o->out = v;
    } else if (!strcmp(a, "--video")) {
      o->out = v;
      o->mode = RENDER_VIDEO;
      modes++;
    } else if (!strcmp(a, "--steps")) {
      if (!parseInt(v, 1, 1000, &o->steps)) FAIL("--steps wants frames per unit, 1 to 1000");
    } else if (!strcmp(a, "--crf")) {
      if (!parseInt(v, 0, 51, &o->crf)) FAIL("--crf wants 0 to 51");
    } else if (!strcmp(a, "--preset")) {
      o->preset = v;
    } else if (!strcmp(a, "--scale")) {
      if (!parseScale(v, &o->scale)) FAIL("--scale wants 1/4 to 1, as a decimal or a fraction N/M");
      o->hasScale = 1;
    } else {
      FAIL("unknown option %s", a);
    }
  }
  // Still options count as one mode however many there are. A single --time gives weight 1 and
  // names a file; two of them, or a --times list of even one entry, give at least 2 and name a
  // directory.
  if (stills) {
    modes++;
    o->mode = stills == 1 ? RENDER_STILL : RENDER_STILLS;
  } else if (!modes && (o->hasFrom || o->hasTo)) {
    modes++;
    o->mode = RENDER_SEQUENCE;
  }
  if (modes != 1) FAIL("choose one of --time, --times, --from/--to, --video, --bench, --play, --info");
  if (o->fullQuality && o->mode != RENDER_PLAY) FAIL("--full-quality goes with --play");
  if (o->hasScale && o->mode == RENDER_INFO) FAIL("--info draws no frames; --scale does not go with it");

  switch (o->mode) {
  case RENDER_STILL:
  case RENDER_STILLS:
    if (!o->out) FAIL("--time and --times need --out");
    if (o->hasFrom || o->hasTo) FAIL("--from/--to do not go with --time or --times");
    break;
  case RENDER_SEQUENCE:
    // An fps of 0 can only mean that --fps was not given, because the loop refuses 0 as a value.
    if (!o->hasFrom || !o->hasTo || o->fps == 0.0) FAIL("a sequence needs --from, --to and --fps");
    break;
  case RENDER_VIDEO:
    if (!o->hasFrom) o->from = 0.0;
    if (!o->hasTo) o->to = DEMO_END_TIME;
    if (o->fps == 0.0) o->fps = 60.0;
    // The audio is cut from the soundtrack, which has no negative positions.
    if (o->from < 0.0) FAIL("--from must not be negative for a video");
    // yuv420p stores colour at half the width and half the height.
    if (o->width % 2 || o->height % 2) FAIL("a video needs an even width and height (yuv420p)");
    if (!o->preset[0] || strlen(o->preset) > 32) FAIL("--preset wants an x264 preset name");
    break;
  case RENDER_PLAY:
    if (!o->hasFrom) o->from = 0.0;
    if (!o->hasTo) o->to = DEMO_END_TIME;
    // The music has no negative positions and stops at the end time.
    if (o->from < 0.0 || o->from >= DEMO_END_TIME) FAIL("--from must lie from 0 to before the end for --play");
    if (o->out) FAIL("--play writes no files; no --out");
    if (o->fps != 0.0) FAIL("--play goes at the music's pace; no --fps");
    break;
  default:
    break;
  }
  // This follows the switch so that it also sees the defaults: a video whose --from lies past
  // DEMO_END_TIME with no --to is refused here.
  if ((o->mode == RENDER_SEQUENCE || o->mode == RENDER_VIDEO || o->mode == RENDER_PLAY) && o->to <= o->from)
    FAIL("--to must lie after --from");
  return 1;
}
