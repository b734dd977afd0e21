// The engine's random generator and cosine ease.
#pragma once

extern unsigned druxRandState;
int druxRand(void);      // 0..32767
float druxRandf(void);   // 0..about 1.0004659
float druxEaseCos(float x);
