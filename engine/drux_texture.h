// Texture binding modes and texture-matrix operations.
#pragma once
#include "drux_gl.h"
#include "drux_types.h"

void druxTexParameters(unsigned flags);
void druxBindTexture(const Texture *texture, unsigned flags);
void druxTexScale(int unit, float x, float y, float z);
void druxTexTranslate(int unit, float x, float y, float z);
// The target's first colour texture on `unit`, its texture matrix scaled
// to the part in use at the render scale (identity at 1).
void druxBindTargetTexture(const druxTarget *target, GLenum unit, unsigned flags);
