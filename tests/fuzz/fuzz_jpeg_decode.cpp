// JPEG files through the decoding half, no GL: druxReadJPEG, druxDecodeJPEG
// and the texel images the loader thread makes (druxTextureImage, with the
// checks on a colour and alpha pair). The first byte picks the call (bits
// 0-2), the override (bit 3) and a report for the messages (bit 4, shown
// after the call as the main thread shows it); the rest is the file. Every
// buffer must be as long as its size says and the size within the limits;
// a refused file gives the 1 x 1 stand-in. Without the override a fatal
// message ends the input: at once, or when the report is shown, exactly
// when it holds one.
#include <stdlib.h>
#include "drux_core.h"
#include "drux_image.h"
#include "drux_report.h"
#include "fuzz_fatal.h"
#include "fuzz_make_jpeg.h"
#include "fuzz_modes.h"
#include "fuzz_support.h"

namespace {

// A valid 8 x 8 image for the half of a pair that is not fuzzed.
const char *pairPath;

struct Decode {
  int call;
  const char *path;
  druxReport *report;
  unsigned char *rgb;   // JPEG_READ, JPEG_DECODE and JPEG_KEEP's colour image
  int width, height;
  druxImage image;      // the texel image of the others
};

void decode(void *context)
{
  Decode *d = (Decode *)context;
  const char *path = d->path;
  switch (d->call) {
  case JPEG_READ: d->rgb = druxReadJPEG(path, &d->width, &d->height); break;
  case JPEG_DECODE: d->rgb = druxDecodeJPEG(path, &d->width, &d->height, d->report); break;
  case JPEG_COLOUR: d->image = druxTextureImage(path, nullptr, d->report); break;
  case JPEG_ALPHA: d->image = druxTextureImage(nullptr, path, d->report); break;
  case JPEG_BOTH: d->image = druxTextureImage(path, path, d->report); break;
  case JPEG_PAIR_ALPHA: d->image = druxTextureImage(pairPath, path, d->report); break;
  case JPEG_PAIR_COLOUR: d->image = druxTextureImage(path, pairPath, d->report); break;
  case JPEG_KEEP: d->image = druxTextureImageKeep(path, nullptr, d->report, &d->rgb); break;
  }
}

void checkSize(int w, int h)
{
  if (w <= 0 || h <= 0) fuzzFail("empty image size");
  if (w > DRUX_MAX_IMAGE_SIDE || h > DRUX_MAX_IMAGE_SIDE || (long)w * h > DRUX_MAX_IMAGE_PIXELS)
    fuzzFail("an image beyond the limits");
}

// Reads the first and last byte, so a short buffer is caught.
void touch(const unsigned char *p, size_t bytes)
{
  if (!p) fuzzFail("no image buffer");
  volatile unsigned char sink = p[0] ^ p[bytes - 1];
  (void)sink;
}

void show(void *report) { druxReportShow((druxReport *)report, nullptr, nullptr); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  unsigned char *jpeg = nullptr;
  size_t size = fuzzMakeJPEG(8, 8, 3, 0, &jpeg);
  pairPath = fuzzWriteInput("pair.jpg", jpeg, size);
  free(jpeg);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 1) return 0;
  int override = (data[0] & JPEG_OVERRIDE) != 0, call = data[0] & JPEG_CALL;
  int reported = call != JPEG_READ && (data[0] & JPEG_REPORT) != 0;
  Decode d = {call, fuzzWriteInput("input.jpg", data + 1, size - 1), nullptr, nullptr, 0, 0, {nullptr, 0, 0}};
  druxReport report{};
  if (reported) d.report = &report;
  fuzzSetOverride(override);
  // The decoder closes the file before any message, so a fatal's leftovers
  // can go; into a report the decoding always ends.
  if (!fuzzRunLoader(decode, &d, reported ? FUZZ_KEEP_LEFTOVERS : FUZZ_FREE_LEFTOVERS)) {
    if (override || reported) fuzzFail("a fatal ended the decoding under the override or into a report");
    fuzzSetOverride(0);
    return 0;
  }
  int fatals = report.fatals + report.lost;
  if (call == JPEG_READ || call == JPEG_DECODE) {
    checkSize(d.width, d.height);
    touch(d.rgb, (size_t)d.width * d.height * 3);
    if (fatals > 0 && (d.width != 1 || d.height != 1)) fuzzFail("a refused file did not give the 1 x 1 stand-in");
  } else {
    checkSize(d.image.width, d.image.height);
    touch(d.image.rgba, (size_t)d.image.width * d.image.height * 4);
    if (call == JPEG_KEEP) touch(d.rgb, (size_t)d.image.width * d.image.height * 3);
  }
  free(d.rgb);
  free(d.image.rgba);
  if (reported) {
    int shown = fuzzRunLoader(show, &report, FUZZ_KEEP_LEFTOVERS);
    if (override ? !shown : shown == (fatals > 0)) fuzzFail("showing the report ended the program, or did not, wrongly");
    druxReportFree(&report);
  }
  fuzzSetOverride(0);
  return 0;
}
