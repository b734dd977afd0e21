// The small font of the program's own setup dialog (plat_dialog_view.cpp):
// anti-aliased glyphs as coverage bitmaps, built into the program, so the
// dialog needs neither GTK nor a font on the system. The table is made by
// tools/gen_ui_font (tools/make-art.sh) into plat_dialog_font_data.h.
#pragma once
#include <stdint.h>

// The glyphs held: printable ASCII.
enum { PLAT_FONT_FIRST = 32, PLAT_FONT_LAST = 126 };

struct PlatFontGlyph {
  int16_t advance;        // pen movement in pixels
  int16_t left, top;      // bitmap position from the pen on the baseline (top: upwards)
  int16_t width, height;  // bitmap size; 0 for a blank
  int32_t offset;         // first coverage byte in platFontCoverage
};

// Pixels from the baseline up to the top of the tallest glyph, and down.
int platFontAscent(void);
int platFontDescent(void);
// The glyph of a byte of text; the one of '?' for bytes outside printable ASCII.
const PlatFontGlyph *platFontGlyph(unsigned char c);
// A glyph's coverage, row after row (width bytes each, 0 to 255).
const uint8_t *platFontCoverage(const PlatFontGlyph *glyph);
// Width of a line of text in pixels; bytes outside printable ASCII count as '?'.
int platFontTextWidth(const char *text);
