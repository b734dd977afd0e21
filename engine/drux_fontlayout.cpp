// The font's pure arithmetic: glyph widths from the image, and where each
// character of a run lands. No GL here, so it can be checked as numbers.
#include "drux_core.h"
#include "drux_font.h"
#include "drux_report.h"

// 1 when any pixel of column x, rows y0 .. y0 + rows - 1, is inked (red above 8).
static int columnHasInk(const unsigned char *rgb, int w, int x, int y0, int rows)
{
  for (int y = y0; y < y0 + rows; y++)
    if (rgb[((size_t)y * (size_t)w + (size_t)x) * 3] > 8) return 1;
  return 0;
}

int druxFontMeasure(const unsigned char *rgb, int w, int h, const unsigned char *map, Font *font)
{
  return druxFontMeasureReport(rgb, w, h, map, font, nullptr);
}

int druxFontMeasureReport(const unsigned char *rgb, int w, int h, const unsigned char *map, Font *font,
                          druxReport *report)
{
  for (int c = 0; c < 256; c++) {
    font->width[c] = 0.0f;
    font->cell[c][0] = font->cell[c][1] = font->cell[c][2] = 0.0f;
  }
  if (w < 0) w = 0;
  if (h < 0) h = 0;
  int cellW = w / 8, cellH = h / 8;
  int faults = 0;
  for (int j = 0; j < 8; j++) {
    for (int k = 0; k < 8; k++) {
      unsigned char ch = map[8 * j + k];
      font->cell[ch][0] = 0.125f * k;
      font->cell[ch][1] = 0.125f * j;
      font->cell[ch][2] = 0.0f;
      int x0 = (k * w) / 8, y0 = (j * h) / 8;
      int start = -1, end = -1;
      for (int l = 0; l < cellW && start == -1; l++)
        if (columnHasInk(rgb, w, x0 + l, y0, cellH)) start = l;
      for (int n = cellW - 1; n >= 0 && end == -1; n--)
        if (columnHasInk(rgb, w, x0 + n, y0, cellH)) end = n;
      if (start == -1 || end == -1 || start == end) {
        faults++;
        druxReportFatalf(report, "les erreurs du not finding le start/end of font no %i, start=%i, end=%i", ch,
                         start, end);
      }
      // Under the override the width still follows the columns found.
      font->width[ch] = cellW ? (float)((end - start) / (w * 0.125)) : 0.0f;
    }
  }
  return faults;
}

float druxTextStartPen(const Font *font, float spacing, int centre, const char *text)
{
  if (!centre) return 0.0f;
  float sum = 0.0f;
  for (const unsigned char *p = (const unsigned char *)text; *p; p++)
    sum = *p == ' ' ? sum + 0.5f : (float)(sum + spacing * (float)(font->width[*p] + 0.05));
  return -sum * (float)centre;
}

float druxTextPlace(const Font *font, float spacing, unsigned char ch, int index, float *pen)
{
  if (ch == ' ') {
    float at = *pen;
    *pen += 1.0f;
    return at;
  }
  float g = (float)(font->width[ch] + 0.05);
  // The first character of a run starts one unit in; the move stays.
  if (index == 0) *pen += 1.0f;
  float at = *pen;
  *pen += 2.0f * spacing * g;
  return at;
}
