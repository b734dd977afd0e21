// Proportional bitmap font cut from an 8 x 8 grid image, and text drawing.
#pragma once
#include "drux_types.h"

Font *druxCreateFont(const char *imagePath, const char *alphaPath, const unsigned char *characterMap);
void druxDrawText(const Font *font, float x, float y, int rotate, float angle, float size, float spacing,
                  int centre, const float *colours, const float *offsets, const float *scales,
                  unsigned flags, const char *format, ...) __attribute__((format(printf, 13, 14)));
void druxTextRun(const Font *font, float spacing, int centre, const float *colours, const float *offsets,
                 const float *scales, const char *text);
