// The engine's linear congruential generator and cosine ease.
#include <math.h>
#include "drux_math.h"
#include "drux_types.h"

unsigned druxRandState = 0;

int druxRand(void)
{
  druxRandState = druxRandState * 69069u + 1u;
  return (int)(druxRandState >> 17);
}

unsigned druxRandSave(void) { return druxRandState; }

void druxRandRestore(unsigned state) { druxRandState = state; }

float druxRandf(void)
{
  druxRandState = druxRandState * 69069u + 1u;
  // Scaled by 1 / (2^32 - 2000000), so results reach slightly above 1.
  return (float)(druxRandState * (1.0 / 4292967296.0));
}

float druxEaseCos(float x)
{
  if (x < 0) return 0.0f;
  if (x > 1) return 1.0f;
  return (float)(1.0 - (cos(x * PI) * 0.5 + 0.5));
}
