// The sun's rise, swell and flash level as plain numbers.
#include <math.h>
#include "drux_math.h"
#include "sun.h"


// Derives the values from h, which climbs to 1 at x = 2.25 and then falls to 0 at 6.25; its 16th
// power keeps the flash short.
SunShape sunShape(float x)
{
  SunShape sun;
  float e = druxClamp01(x / 2);
  float g = druxClamp01(x - 1.25f);
  float h = x < 2.25f ? g * g : druxClamp01(1 - 0.25f * (x - 2.25f));
  float m = powf(h, 16);
  // From here the level starts at 0.64.
  if (x >= 2.25f) m = 0.8f * m;
  sun.drawn = x < 2.25f;
  sun.colour[0] = 0.85f * e + 0.5f * m;
  sun.colour[1] = 0.25f * e + 0.75f * m;
  sun.colour[2] = 0.01f * e + 1.7f * m;
  sun.height = 67 * druxEaseCos(x / 2) - 61;
  sun.radius = 325 * (m * m * m * m) + 30;
  sun.level = m * m;
  return sun;
}
