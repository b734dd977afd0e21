// Track files: whatever the bytes, the reader keeps only whole keys with
// strictly rising rows, and every lookup stays inside them and between the
// values the keys hold.
#include <math.h>
#include <stdlib.h>
#include "fuzz_support.h"
#include "sync.h"

namespace {

void checkLookup(const sync_track *t, double row, float lo, float hi, int finite)
{
  float v = sync_get_value(t, row);
  // k0 + (k1 - k0) * t cancels when the keys differ by many orders of
  // magnitude (4e37 and 0.02 give 0 at t = 1), so the range has a margin.
  double margin = 1e-6 * fmax(fabs(lo), fabs(hi));
  if (finite && !(v >= lo - margin && v <= hi + margin)) fuzzFail("value outside the range of the keys");
  int i = sync_get_int(t, row);
  if (fabsf(v) < 1e9f && i != (int)floorf(v)) fuzzFail("sync_get_int is not the floor of the value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  const char *path = fuzzWriteInput("track", data, size);
  sync_track t = {nullptr, nullptr, 0};
  if (!sync_load_track(&t, path)) fuzzFail("an existing file was not opened");
  if (t.num_keys < 0 || (size < 4 && t.num_keys != 0) || (size >= 4 && (size_t)t.num_keys > (size - 4) / 9))
    fuzzFail("more keys than the file holds");
  if (t.num_keys > 0 && !t.keys) fuzzFail("keys counted but none stored");

  float lo = INFINITY, hi = -INFINITY;
  int finite = 1;
  for (int i = 0; i < t.num_keys; i++) {
    if (i > 0 && t.keys[i].row <= t.keys[i - 1].row) fuzzFail("rows do not rise strictly");
    if (t.keys[i].type < -128 || t.keys[i].type > 127) fuzzFail("type not a signed byte");
    float v = t.keys[i].value;
    if (!isfinite(v)) finite = 0;
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  if (t.num_keys == 0) lo = hi = 0.0f;   // a keyless track reads 0 everywhere
  // The demo asks rows 0 to 1992; the keys' own rows and the points between
  // them reach every segment and both ends.
  for (double row = -3.0; row < 2000.0; row += 37.75) checkLookup(&t, row, lo, hi, finite);
  for (int i = 0; i < t.num_keys; i++) {
    double r = t.keys[i].row;
    checkLookup(&t, r, lo, hi, finite);
    checkLookup(&t, r + 0.5, lo, hi, finite);
    if (i + 1 < t.num_keys) checkLookup(&t, (r + t.keys[i + 1].row) / 2.0, lo, hi, finite);
  }
  if (t.num_keys > 0 && sync_get_value(&t, t.keys[0].row) != t.keys[0].value && finite)
    fuzzFail("a row on the first key does not give its value");
  free(t.keys);
  return 0;
}
