// Key search and interpolation.
#include <assert.h>
#include <limits.h>
#include <math.h>
#include "sync.h"

int sync_search_key(const sync_track *t, int row)
{
  int lo = 0, hi = t->num_keys;
  while (lo < hi) {
    int mi = (lo + hi) / 2;
    assert(mi != hi);
    if (t->keys[mi].row < row)
      lo = mi + 1;
    else if (t->keys[mi].row > row)
      hi = mi;
    else
      return mi;
  }
  return -lo - 1;
}

// floor(v) as an int without an undefined conversion: beyond int clamps,
// NaN reads as `nan`.
static int floorToInt(double v, int nan)
{
  v = floor(v);
  if (v != v) return nan;
  if (v <= (double)INT_MIN) return INT_MIN;
  if (v >= (double)INT_MAX) return INT_MAX;
  return (int)v;
}

float sync_get_value(const sync_track *t, double row)
{
  if (!t || t->num_keys == 0) return 0.0f;
  // Rows may come from outside (a seek, an editor): a row beyond int reads
  // the first or last key, a NaN one the first.
  if (row != row) return t->keys[0].value;
  int irow = floorToInt(row, INT_MIN);
  int idx = sync_search_key(t, irow);
  if (idx < 0) {
    idx = -idx - 2;
    if (idx < 0) return t->keys[0].value;
  }
  if (idx > t->num_keys - 2) return t->keys[t->num_keys - 1].value;
  const track_key &k0 = t->keys[idx];
  const track_key &k1 = t->keys[idx + 1];
  // Rows are ordered strictly, so the span is at least 1 (wide enough for any two int rows).
  double x = (row - k0.row) / ((double)k1.row - (double)k0.row);
  double a = k0.value, b = k1.value;
  switch (k0.type) {
  case KEY_LINEAR: return (float)(a + (b - a) * x);
  case KEY_SMOOTH: return (float)(a + (b - a) * x * x * (3 - 2 * x));
  case KEY_RAMP: return (float)(a + (b - a) * pow(x, 2.0));
  default: return (float)a;  // step, and unknown types read as steps
  }
}

int sync_get_int(const sync_track *t, double row)
{
  // A damaged file can hold any float: values beyond int are clamped and
  // NaN reads as 0.
  return floorToInt(sync_get_value(t, row), 0);
}
