// Rasterises the program's own setup dialog font: printable ASCII,
// anti-aliased at a fixed pixel size with light hinting, as a
// table of glyph metrics and coverage bytes (platform/plat_dialog_font_data.h).
// Usage: gen_ui_font <font.ttf> <out.h> [preview.ppm]
#include <cstdio>
#include <string>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H
#include "art_common.h"
#include "plat_dialog_font.h"   // the glyph set and record

static const int PIXEL_SIZE = 13;

struct Glyph {
  PlatFontGlyph metrics = {};
  std::vector<unsigned char> coverage;
};

static bool render(FT_Face face, unsigned code, Glyph *g)
{
  if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) return false;
  FT_GlyphSlot s = face->glyph;
  FT_Bitmap &bm = s->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  g->metrics.advance = (int16_t)((s->advance.x + 32) >> 6);
  g->metrics.left = (int16_t)s->bitmap_left;
  g->metrics.top = (int16_t)s->bitmap_top;
  g->metrics.width = (int16_t)bm.width;
  g->metrics.height = (int16_t)bm.rows;
  for (unsigned y = 0; y < bm.rows; y++)
    for (unsigned x = 0; x < bm.width; x++) g->coverage.push_back(bm.buffer[(int)y * bm.pitch + (int)x]);
  return true;
}

// The sample line of the preview, on the dialog's background.
static void preview(const char *path, const std::vector<Glyph> &glyphs, int ascent, int descent)
{
  const std::string line = "DRUX: 1920 x 1080, 32 bpp 60 Hz  16:10  Fullscreen  Full quality  Run  Exit";
  int width = 8, height = ascent + descent + 8;
  for (char c : line) width += glyphs[(size_t)(c - PLAT_FONT_FIRST)].metrics.advance;
  width += 4;
  std::vector<unsigned char> rgb((size_t)width * height * 3, 246);
  int pen = 4;
  auto draw = [&](const Glyph &g) {
    for (int y = 0; y < g.metrics.height; y++)
      for (int x = 0; x < g.metrics.width; x++) {
        int px = pen + g.metrics.left + x, py = 4 + ascent - g.metrics.top + y;
        if (px < 0 || py < 0 || px >= width || py >= height) continue;
        int a = g.coverage[(size_t)(y * g.metrics.width + x)];
        for (int c = 0; c < 3; c++) {
          unsigned char &v = rgb[((size_t)py * width + px) * 3 + c];
          v = (unsigned char)((v * (255 - a) + 0x2e * a) / 255);
        }
      }
    pen += g.metrics.advance;
  };
  for (char c : line) draw(glyphs[(size_t)(c - PLAT_FONT_FIRST)]);
  art::writePPM(path, width, height, rgb.data());
}

int main(int argc, char **argv)
{
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <font.ttf> <out.h> [preview.ppm]\n", argv[0]);
    return 2;
  }
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face)) {
    std::fprintf(stderr, "cannot open font %s\n", argv[1]);
    return 1;
  }
  FT_Set_Pixel_Sizes(face, 0, PIXEL_SIZE);
  std::vector<unsigned> codes;
  for (unsigned c = PLAT_FONT_FIRST; c <= PLAT_FONT_LAST; c++) codes.push_back(c);
  std::vector<Glyph> glyphs(codes.size());
  int ascent = 0, descent = 0, offset = 0;
  for (size_t i = 0; i < codes.size(); i++) {
    if (!render(face, codes[i], &glyphs[i])) {
      std::fprintf(stderr, "the font has no glyph U+%04X\n", codes[i]);
      return 1;
    }
    PlatFontGlyph &m = glyphs[i].metrics;
    m.offset = offset;
    offset += (int)glyphs[i].coverage.size();
    if (m.height > 0) {
      ascent = std::max(ascent, (int)m.top);
      descent = std::max(descent, m.height - m.top);
    }
  }

  FILE *f = std::fopen(argv[2], "w");
  if (!f) {
    std::fprintf(stderr, "cannot write %s\n", argv[2]);
    return 1;
  }
  std::fprintf(f,
               "// The setup dialog's own font: %s at %d pixels, made by tools/gen_ui_font\n"
               "// (tools/make-art.sh). Do not edit. Read through plat_dialog_font.h.\n"
               "#pragma once\n#include \"plat_dialog_font.h\"\n\n"
               "static const int platFontDataAscent = %d, platFontDataDescent = %d;\n\n"
               "// advance, left, top, width, height, offset; printable ASCII.\n"
               "static const PlatFontGlyph platFontGlyphs[%zu] = {\n",
               face->family_name, PIXEL_SIZE, ascent, descent, codes.size());
  for (size_t i = 0; i < codes.size(); i++) {
    const PlatFontGlyph &m = glyphs[i].metrics;
    std::fprintf(f, "  {%d, %d, %d, %d, %d, %d},  // U+%04X\n", m.advance, m.left, m.top, m.width, m.height,
                 (int)m.offset, codes[i]);
  }
  std::fprintf(f, "};\n\nstatic const uint8_t platFontPixels[%d] = {", offset);
  int n = 0;
  for (const Glyph &g : glyphs)
    for (unsigned char c : g.coverage) std::fprintf(f, "%s%d,", n++ % 24 ? "" : "\n  ", c);
  std::fprintf(f, "\n};\n");
  std::fclose(f);
  if (argc > 3) preview(argv[3], glyphs, ascent, descent);
  std::printf("%zu glyphs, %d coverage bytes, ascent %d, descent %d\n", codes.size(), offset, ascent, descent);
  return 0;
}
