// Rasterises the scroller font: 8 x 8 cells of 128 pixels in the order of fontCharMap, each
// glyph centred in its cell on a common baseline, with a shaded face and a dark outline.
// Writes <data dir>/afont.jpg (colour) and afont_a.jpg (mask including the outline).
// Usage: gen_font <font.ttf> <data dir> [preview.ppm]
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include <ft2build.h>
#include FT_FREETYPE_H
#include "art_common.h"
#include "font_map.h"

using namespace art;

static const int CELL = 128, GRID = 8, SIZE = CELL * GRID;
static const int OUTLINE = 5;  // outline radius in pixels

struct Glyph {
  int w = 0, h = 0, left = 0, top = 0;
  std::vector<unsigned char> cov;
};

static bool loadGlyph(FT_Face face, unsigned code, Glyph *g) {
  if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_NO_HINTING)) return false;
  FT_Bitmap &bm = face->glyph->bitmap;
  g->w = (int)bm.width; g->h = (int)bm.rows;
  g->left = face->glyph->bitmap_left; g->top = face->glyph->bitmap_top;
  g->cov.assign((size_t)g->w * g->h, 0);
  for (int y = 0; y < g->h; y++)
    for (int x = 0; x < g->w; x++) g->cov[(size_t)y * g->w + x] = bm.buffer[y * bm.pitch + x];
  return g->w > 0 && g->h > 0;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <font.ttf> <data dir> [preview.ppm]\n", argv[0]);
    return 2;
  }
  FT_Library lib;
  FT_Face face;
  if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &face)) {
    std::fprintf(stderr, "cannot open font %s\n", argv[1]);
    return 1;
  }
  // Size the font so that the tallest and deepest glyphs of the map fit a cell with outline.
  int px = 100;
  for (int pass = 0; pass < 2; pass++) {
    FT_Set_Pixel_Sizes(face, 0, (FT_UInt)px);
    int maxTop = 0, maxBottom = 0, maxW = 0;
    for (int i = 0; i < 64; i++) {
      Glyph g;
      if (!loadGlyph(face, fontCharMap[i], &g)) continue;
      maxTop = std::max(maxTop, g.top);
      maxBottom = std::max(maxBottom, g.h - g.top);
      maxW = std::max(maxW, g.w);
    }
    int room = CELL - 2 * OUTLINE - 6;
    double k = std::min((double)room / (maxTop + maxBottom), (double)room / maxW);
    if (pass == 0) px = (int)std::floor(px * k);
  }
  FT_Set_Pixel_Sizes(face, 0, (FT_UInt)px);
  int maxTop = 0, maxBottom = 0;
  for (int i = 0; i < 64; i++) {
    Glyph g;
    if (!loadGlyph(face, fontCharMap[i], &g)) continue;
    maxTop = std::max(maxTop, g.top);
    maxBottom = std::max(maxBottom, g.h - g.top);
  }
  int baseline = (CELL - (maxTop + maxBottom)) / 2 + maxTop;
  // Face gradient runs from cap height to descender, the same for every glyph.
  double capTop = baseline - face->size->metrics.ascender / 64.0 * 0.95;
  double gradBottom = baseline + 0.1 * px;

  std::vector<unsigned char> colour((size_t)SIZE * SIZE * 3, 0), alpha((size_t)SIZE * SIZE * 3, 0);
  for (int i = 0; i < 64; i++) {
    Glyph g;
    if (!loadGlyph(face, fontCharMap[i], &g)) {
      std::fprintf(stderr, "glyph %02x missing\n", fontCharMap[i]);
      return 1;
    }
    // Coverage in the cell, ink centred horizontally.
    std::vector<float> cov((size_t)CELL * CELL, 0.f), out((size_t)CELL * CELL, 0.f), blur((size_t)CELL * CELL, 0.f);
    int ox = (CELL - g.w) / 2, oy = baseline - g.top;
    for (int y = 0; y < g.h; y++)
      for (int x = 0; x < g.w; x++) {
        int cx = ox + x, cy = oy + y;
        if (cx >= 0 && cy >= 0 && cx < CELL && cy < CELL) cov[cy * CELL + cx] = g.cov[(size_t)y * g.w + x] / 255.f;
      }
    // Outline: coverage dilated by a disc, with a soft rim.
    for (int y = 0; y < CELL; y++)
      for (int x = 0; x < CELL; x++) {
        float m = 0;
        for (int dy = -OUTLINE - 1; dy <= OUTLINE + 1; dy++)
          for (int dx = -OUTLINE - 1; dx <= OUTLINE + 1; dx++) {
            int sx = x + dx, sy = y + dy;
            if (sx < 0 || sy < 0 || sx >= CELL || sy >= CELL) continue;
            float c = cov[sy * CELL + sx];
            if (c <= 0) continue;
            float w = (float)clamp01(OUTLINE + 0.5 - std::sqrt((double)(dx * dx + dy * dy)));
            m = std::max(m, c * w);
          }
        out[y * CELL + x] = m;
      }
    // Blurred coverage for an embossed, lit-from-top-left face.
    for (int y = 0; y < CELL; y++)
      for (int x = 0; x < CELL; x++) {
        float s = 0, n = 0;
        for (int dy = -3; dy <= 3; dy++)
          for (int dx = -3; dx <= 3; dx++) {
            int sx = x + dx, sy = y + dy;
            float w = (float)std::exp(-(dx * dx + dy * dy) / 5.0);
            n += w;
            if (sx >= 0 && sy >= 0 && sx < CELL && sy < CELL) s += w * cov[sy * CELL + sx];
          }
        blur[y * CELL + x] = s / n;
      }
    int col = i % GRID, row = i / GRID;
    for (int y = 0; y < CELL; y++)
      for (int x = 0; x < CELL; x++) {
        float c = cov[y * CELL + x], o = out[y * CELL + x];
        auto B = [&](int xx, int yy) {
          xx = std::clamp(xx, 0, CELL - 1); yy = std::clamp(yy, 0, CELL - 1);
          return blur[yy * CELL + xx];
        };
        double light = (B(x - 2, y - 2) - B(x + 2, y + 2)) * 1.6;
        double t = clamp01((y - capTop) / (gradBottom - capTop));
        // white-gold top, a bright horizon line, then deep orange to red at the feet
        double r, gg, b;
        if (t < 0.5) {
          double k = t / 0.5;
          r = 1.0; gg = mix(1.0, 0.80, k); b = mix(0.92, 0.30, k * k);
        } else {
          double k = (t - 0.5) / 0.5;
          r = mix(1.0, 0.92, k); gg = mix(0.62, 0.22, k); b = mix(0.12, 0.10, k);
        }
        double shine = 0.35 * std::exp(-std::pow((t - 0.5) / 0.045, 2));
        r = r + shine; gg = gg + shine; b = b + shine * 1.3;
        double lit = 1.0 + 0.55 * light;
        r *= lit; gg *= lit; b *= lit;
        double oR = 0.12, oG = 0.03, oB = 0.22;  // dark violet rim
        double R = r * c + oR * (o - c), G = gg * c + oG * (o - c), Bc = b * c + oB * (o - c);
        if (o < c) o = c;
        size_t p = ((size_t)(row * CELL + y) * SIZE + col * CELL + x) * 3;
        colour[p] = toByte(R); colour[p + 1] = toByte(G); colour[p + 2] = toByte(Bc);
        alpha[p] = alpha[p + 1] = alpha[p + 2] = toByte(o);
      }
  }
  std::string dir = argv[2];
  if (!writeJPEG((dir + "/afont.jpg").c_str(), SIZE, SIZE, colour.data(), 97)) return 1;
  if (!writeJPEG((dir + "/afont_a.jpg").c_str(), SIZE, SIZE, alpha.data(), 97)) return 1;
  std::printf("font %s at %d px, baseline %d\n", argv[1], px, baseline);

  if (argc > 3) {
    // Preview: a line set with the engine's width rule over a busy stripe background.
    const char *text = "quenzal invites you! 3d, #1 & 2:00 - ok.";
    int W = 2400, H = 200;
    std::vector<unsigned char> img((size_t)W * H * 3);
    for (int y = 0; y < H; y++)
      for (int x = 0; x < W; x++) {
        size_t p = ((size_t)y * W + x) * 3;
        img[p] = (unsigned char)(60 + 50 * std::sin(x * 0.03)); img[p + 1] = (unsigned char)(90 + 60 * std::sin(y * 0.05 + x * 0.01));
        img[p + 2] = 140;
      }
    double pen = 64 * 1.0;  // units: half a cell = 64 px
    for (const char *s = text; *s; s++) {
      unsigned char ch = (unsigned char)*s;
      if (ch == ' ') { pen += 64; continue; }
      int idx = -1;
      for (int k = 0; k < 64; k++) if (fontCharMap[k] == ch) idx = k;
      if (idx < 0) continue;
      int col = idx % GRID, row = idx / GRID, start = -1, end = -1;
      for (int l = 0; l < CELL && start < 0; l++)
        for (int y = 0; y < CELL; y++) if (colour[((size_t)(row * CELL + y) * SIZE + col * CELL + l) * 3] > 8) { start = l; break; }
      for (int l = CELL - 1; l >= 0 && end < 0; l--)
        for (int y = 0; y < CELL; y++) if (colour[((size_t)(row * CELL + y) * SIZE + col * CELL + l) * 3] > 8) { end = l; break; }
      double gw = (end - start) / 128.0 + 0.05;
      double right = pen + gw * 64;  // the cell's right edge sits g units right of the pen
      int x0 = (int)(right - CELL);
      for (int y = 0; y < CELL; y++)
        for (int x = 0; x < CELL; x++) {
          int X = x0 + x, Y = 36 + y;
          if (X < 0 || X >= W) continue;
          size_t s2 = ((size_t)(row * CELL + y) * SIZE + col * CELL + x) * 3, d = ((size_t)Y * W + X) * 3;
          double a = alpha[s2] / 255.0;
          for (int k = 0; k < 3; k++) img[d + k] = toByte((colour[s2 + k] + (1 - a) * img[d + k]) / 255.0);
        }
      pen += 2 * gw * 64;
    }
    writePPM(argv[3], W, H, img.data());
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return 0;
}
