/*
 * Looks up generated glyph data: a byte selects a glyph, and the glyph's offset finds its coverage
 * in one shared pixel array.
 */
#include "plat_dialog_font.h"
#include "plat_dialog_font_data.h"   // generated: the glyphs and their pixels

int platFontAscent(void) { return platFontDataAscent; }
int platFontDescent(void) { return platFontDataDescent; }

const PlatFontGlyph *platFontGlyph(unsigned char c)
{
  if (c < PLAT_FONT_FIRST || c > PLAT_FONT_LAST) c = '?';
  return &platFontGlyphs[c - PLAT_FONT_FIRST];
}

const uint8_t *platFontCoverage(const PlatFontGlyph *g) { return platFontPixels + g->offset; }

// Sums the same advances that platCanvasText moves its pen by, so measured and drawn text agree.
int platFontTextWidth(const char *text)
{
  int width = 0;
  for (const unsigned char *p = (const unsigned char *)text; *p; p++) width += platFontGlyph(*p)->advance;
  return width;
}
