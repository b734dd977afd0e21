// The controller's rule. Decisions look at the median of the last eight
// frames at the current step (one slow frame, a page fault or another
// program's burst, does not count). The cost of a frame is taken to follow
// the pixels, the square of the scale; it does not quite, as some of it
// (geometry, the program itself) does not shrink, so the guess is too
// hopeful going down, which the next window corrects, and too gloomy going
// up, which keeps a step up from overshooting.
//   - Down, as soon as a full window's median is slower than 30 frames a
//     second: to the largest step whose guess is within 36 a second, at
//     least one step.
//   - Up, one step, when the guess for it is within 36 a second and the
//     current step has held for two seconds.
// Between 30 and 36 (guessed) nothing moves, so a steady load settles.
#include <math.h>
#include "drux_scale.h"
#include "drux_scale_control.h"

static const double SLOW = 1.0 / 30.0;    // a median above this steps down
static const double SETTLE = 1.0 / 36.0;  // a guess within this may be stepped to
static const double UP_HOLD = 2.0;        // seconds at a step before going up
static const double LONGEST = 1.0;        // a frame counts as at most this

void druxScaleControlReset(druxScaleControl *c, int pinned)
{
  *c = druxScaleControl{};
  c->pinned = pinned != 0;
}

float druxScaleControlScale(const druxScaleControl *c) { return druxScaleSteps[c->pinned ? 0 : c->step]; }

static double median(const druxScaleControl *c)
{
  double sorted[DRUX_SCALE_WINDOW];
  int n = c->count;
  for (int i = 0; i < n; i++) {
    double v = c->window[i];
    int j = i;
    for (; j > 0 && sorted[j - 1] > v; j--) sorted[j] = sorted[j - 1];
    sorted[j] = v;
  }
  return n % 2 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
}

// The frame time guessed for step k from the median m at the current step.
static double guess(const druxScaleControl *c, double m, int k)
{
  double r = (double)druxScaleSteps[k] / (double)druxScaleSteps[c->step];
  return m * r * r;
}

static int change(druxScaleControl *c, int step)
{
  c->step = step;
  c->count = c->next = 0;
  c->sinceChange = 0.0;
  return 1;
}

int druxScaleControlFeed(druxScaleControl *c, double seconds)
{
  if (c->pinned) return c->step != 0 ? change(c, 0) : 0;
  if (!(seconds > 0.0) || !isfinite(seconds)) return 0;
  if (seconds > LONGEST) seconds = LONGEST;
  c->window[c->next] = seconds;
  c->next = (c->next + 1) % DRUX_SCALE_WINDOW;
  if (c->count < DRUX_SCALE_WINDOW) c->count++;
  c->sinceChange += seconds;
  if (c->count < DRUX_SCALE_WINDOW) return 0;

  double m = median(c);
  const int last = DRUX_SCALE_STEPS - 1;
  if (m > SLOW && c->step < last) {
    int k = c->step + 1;
    while (k < last && guess(c, m, k) > SETTLE) k++;
    return change(c, k);
  }
  if (c->step > 0 && c->sinceChange >= UP_HOLD && guess(c, m, c->step - 1) <= SETTLE) return change(c, c->step - 1);
  return 0;
}
