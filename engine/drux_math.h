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
