// The engine's random generator and cosine ease.
#pragma once

extern unsigned druxRandState;
int druxRand(void);      // 0..32767
float druxRandf(void);   // 0..about 1.0004659
// The generator's state, to run a sequence of one's own through it and
// carry on from where that left off.
unsigned druxRandSave(void);
void druxRandRestore(unsigned state);
float druxEaseCos(float x);
// v held to 0..1 (a value that is not a number stays so).
inline float druxClamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }
