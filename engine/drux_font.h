// Proportional bitmap font cut from an 8 x 8 grid image, and text drawing.
#pragma once
#include "drux_image.h"    // druxImage
#include "drux_report.h"
#include "drux_types.h"

Font *druxCreateFont(const char *imagePath, const char *alphaPath, const unsigned char *characterMap);

// druxCreateFont in two halves, so the decoding and measuring can run on a
// loader thread: druxPrepareFont fills the work record (zeroed by the
// caller) and records its messages there; druxFinishFont (main thread)
// shows them where druxCreateFont would, makes the texture (one loading
// step) and the font.
struct druxFontWork {
  druxImage image;
  druxReport textureReport;
  Font metrics;   // widths and cells; no texture
  druxReport measureReport;
};
void druxPrepareFont(const char *imagePath, const char *alphaPath, const unsigned char *characterMap,
                     druxFontWork *work);
Font *druxFinishFont(druxFontWork *work);
void druxDrawText(const Font *font, float x, float y, int rotate, float angle, float size, float spacing,
                  int centre, const float *colours, const float *offsets, const float *scales,
                  unsigned flags, const char *format, ...) __attribute__((format(printf, 13, 14)));
void druxTextRun(const Font *font, float spacing, int centre, const float *colours, const float *offsets,
                 const float *scales, const char *text);

// Capacity of the formatting buffer of druxDrawText, terminating zero included.
constexpr int DRUX_TEXT_BUFFER = 8000;

// Glyph widths and cells from an RGB image (w * h * 3 bytes, top row first)
// and the 64-entry character map. Every cell needs ink in two different
// columns; a cell without is fatal. Returns the number of such cells (only
// non-zero under the developer override).
int druxFontMeasure(const unsigned char *rgb, int w, int h, const unsigned char *map, Font *font);
int druxFontMeasureReport(const unsigned char *rgb, int w, int h, const unsigned char *map, Font *font,
                          druxReport *report);

// Layout of one text run, in cell units (a cell is 2 wide):
// the pen at the start of the run (the centring shift, 0 without centring) ...
float druxTextStartPen(const Font *font, float spacing, int centre, const char *text);
// ... and, for character ch at index i, the pen its quad is drawn from
// (before its offset and scale); *pen then advances past the character.
// A space draws nothing and returns the pen before its advance.
float druxTextPlace(const Font *font, float spacing, unsigned char ch, int index, float *pen);
