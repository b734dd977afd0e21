// The scroller's travelling wave, breathing size and colour shimmer.
#include <math.h>
#include "drux_types.h"
#include "scroller.h"

// Computes the scroller's lift and per-character wave from scroll time alone, keeping no state, so
// equal times give equal output.
float scrollerLift(float x)
{
  double t = x + 8.5;
  if ((t >= 10.5 && t < 16) || (t >= 25.75 && t < 29.75)) return 0.0f;
  return 1.0f;
}

void scrollerWave(float x, float *colours, float *offsets, float *scales)
{
  for (int i = 0; i < SCROLLER_CHARS; i++) {
    float c0 = (float)(0.9 + 0.1 * sin(10 * x + 0.2 * PI * i));
    float c1 = (float)(0.9 + 0.1 * cos(0.15 * PI * i + 30 * x));
    float c2 = (float)(0.9 - 0.1 * sin(0.5 * PI * i + 15 * x));
    colours[4 * i] = c0;
    colours[4 * i + 1] = c1;
    colours[4 * i + 2] = c2;
    colours[4 * i + 3] = 1.0f;
    offsets[3 * i] = c0;
    // One wave spans 20 characters (0.05 * 20 = 1); with c2 in 0.8 to 1, the sum stays within
    // -0.85 to 1.25.
    offsets[3 * i + 1] = (float)(sin(2 * PI * (4 * x + 0.05 * i)) + (c2 - 0.5) / 2);
    offsets[3 * i + 2] = 0.0f;
    // Stays between 0.7 and 1.15, so no character vanishes or flips.
    float s = (float)(0.25 * c1 + 0.7 + 0.2 * sin(8 * PI * x + 0.125 * PI * i));
    scales[3 * i] = s;
    scales[3 * i + 1] = s;
    scales[3 * i + 2] = 0.0f;
  }
}
