// The engine's generator (drux_math.cpp) on a state of the caller's, so a
// loader thread can draw the same numbers the main thread would, in the
// same order, without sharing druxRandState.
#pragma once

inline int druxRandOn(unsigned *state)
{
  *state = *state * 69069u + 1u;
  return (int)(*state >> 17);
}

inline float druxRandfOn(unsigned *state)
{
  *state = *state * 69069u + 1u;
  return (float)(*state * (1.0 / 4292967296.0));
}
