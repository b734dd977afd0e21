// Contracts of the generated art: image files, the font's cells, the logo mesh, the
// scroller text and the block pictures.
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>
#include <jpeglib.h>  // decoding directly keeps the file checks free of the engine
#include "drux_font.h"       // druxFontMeasure
#include "drux_image.h"      // druxReadJPEG
#include "drux_obj.h"        // druxParseOBJ
#include "drux_particles.h"  // sampleMeshSurface
#include "drux_types.h"
#include "gl_context.h"
#include "font_map.h"
#include "pictures.h"
#include "scroller_text.h"

namespace {

// Checks the generated art twice over: first as raw data, then through the readers the demo uses.
// The image and font tests decode the JPEG files with libjpeg into a packed byte buffer and index
// it by row, column and channel. The logo test parses the OBJ text itself and checks its geometry,
// while the text and picture tests read tables compiled into the program. The last two tests hand
// the font sheet and the logo to the engine's functions and apply matching limits there. Paths are
// relative, so the tests must run from the directory that holds data.
struct Rgb {
  int w = 0, h = 0, components = 0;
  // Starts true so that the baseline check can only pass once a header has really been read.
  bool progressive = true;
  std::vector<unsigned char> px;
};

// Returns false only when the file cannot be opened. On a fatal decode error the standard libjpeg
// error manager ends the process, so no caller sees a half-filled result for that case.
bool readJpeg(const std::string &path, Rgb *out) {
  FILE *f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  jpeg_decompress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_decompress(&c);
  jpeg_stdio_src(&c, f);
  jpeg_read_header(&c, TRUE);
  // Both fields describe the file as stored and are known once the header is read; the output size
  // and output component count are set by jpeg_start_decompress, so they are read after it.
  out->progressive = c.progressive_mode;
  out->components = c.num_components;
  jpeg_start_decompress(&c);
  out->w = (int)c.output_width;
  out->h = (int)c.output_height;
  // The cast comes first so that the whole product is computed in size_t rather than int.
  out->px.resize((size_t)out->w * out->h * c.output_components);
  // jpeg_read_scanlines advances output_scanline itself, which is what ends this loop. Rows land
  // in the buffer top row first, with no padding between them.
  while (c.output_scanline < c.output_height) {
    JSAMPROW row = out->px.data() + (size_t)c.output_scanline * out->w * c.output_components;
    jpeg_read_scanlines(&c, &row, 1);
  }
  jpeg_finish_decompress(&c);
  jpeg_destroy_decompress(&c);
  std::fclose(f);
  return true;
}

TEST(ArtImages, EveryImageIsABaselineColourJpegOfItsSize) {
  struct Case { const char *path; int w, h; } cases[] = {
      {"data/stars_sparse2.jpg", 2048, 1024}, {"data/suf.jpg", 512, 512},     {"data/grad.jpg", 256, 256},
      {"data/flare.jpg", 1024, 512},          {"data/pallo.jpg", 64, 64},     {"data/stone.jpg", 512, 512},
      {"data/envi.jpg", 512, 512},            {"data/afont.jpg", 1024, 1024}, {"data/afont_a.jpg", 1024, 1024},
  };
  for (const Case &c : cases) {
    Rgb im;
    ASSERT_TRUE(readJpeg(c.path, &im)) << c.path;
    EXPECT_EQ(im.w, c.w) << c.path;
    EXPECT_EQ(im.h, c.h) << c.path;
    // The other tests step through pixels three bytes at a time, which is only right while this
    // holds.
    EXPECT_EQ(im.components, 3) << c.path;
    EXPECT_FALSE(im.progressive) << c.path;
  }
}

TEST(ArtImages, SpriteAndFlareFadeToBlackAtTheirEdges) {
  // The sprite's alpha is its red channel and the flare is added: a lit rim would show as a box.
  for (const char *path : {"data/pallo.jpg", "data/flare.jpg", "data/grad.jpg"}) {
    Rgb im;
    ASSERT_TRUE(readJpeg(path, &im));
    int worst = 0;
    // Row h - 1 is the bottom of the picture, and offset 0 of each pixel is its red byte.
    for (int x = 0; x < im.w; x++) worst = std::max(worst, (int)im.px[((size_t)(im.h - 1) * im.w + x) * 3]);
    // The gradient is held to a black bottom row only; the other two must also have a black left
    // column.
    if (std::strcmp(path, "data/grad.jpg") != 0)
      for (int y = 0; y < im.h; y++) worst = std::max(worst, (int)im.px[((size_t)y * im.w) * 3]);
    EXPECT_LE(worst, 3) << path;
  }
  Rgb sprite;
  ASSERT_TRUE(readJpeg("data/pallo.jpg", &sprite));
  // The pixel at column 32, row 32 of the 64 by 64 sprite, byte 6240 of the buffer, must be nearly
  // full red, so an all-black sprite cannot pass on its dark edges alone.
  EXPECT_GE(sprite.px[((size_t)32 * 64 + 32) * 3], 240);
}

// The engine's width scan: first and last cell columns with a red byte above 8.
TEST(ArtFont, WidthScanAcceptsEveryCellWithPlausibleWidths) {
  Rgb im, alpha;
  ASSERT_TRUE(readJpeg("data/afont.jpg", &im));
  // The mask is indexed with the colour sheet's dimensions below, so both sheets must have the
  // same size.
  ASSERT_TRUE(readJpeg("data/afont_a.jpg", &alpha));
  const int W = im.w, H = im.h, cw = W / 8, ch = H / 8;
  std::map<unsigned char, float> width;
  for (int j = 0; j < 8; j++)
    for (int k = 0; k < 8; k++) {
      // Cells run row by row: the character at index 8 * j + k sits in row j, column k.
      unsigned char c = fontCharMap[8 * j + k];
      // Tells whether a column of the current cell has any pixel above the threshold, over the
      // full cell height.
      auto ink = [&](int col) {
        for (int y = 0; y < ch; y++)
          if (im.px[((size_t)(j * H / 8 + y) * W + k * W / 8 + col) * 3] > 8) return true;
        return false;
      };
      int start = -1, end = -1;
      for (int l = 0; l < cw && start == -1; l++) if (ink(l)) start = l;
      for (int n = cw - 1; n >= 0 && end == -1; n--) if (ink(n)) end = n;
      ASSERT_NE(start, -1) << "cell of " << (int)c;
      ASSERT_NE(end, -1) << "cell of " << (int)c;
      // Equal columns would give the glyph a width of zero.
      ASSERT_NE(start, end) << "cell of " << (int)c;
      // Width is a fraction of the cell. On a 1024 pixel sheet a cell is 128 wide, so ink from
      // column 20 to column 83 gives 63 / 128, about 0.49.
      width[c] = (end - start) / (W * 0.125f);
      EXPECT_NEAR((start + end) / 2.0, cw / 2.0, 3.0) << "glyph not centred: " << (int)c;
      // a clear black margin keeps neighbouring cells from bleeding into each other
      EXPECT_GE(start, 2) << (int)c;
      // The mirror of the left margin: in a 128 pixel cell the last ink may be in column 125,
      // leaving 126 and 127 black.
      EXPECT_LE(end, cw - 3) << (int)c;
      // Checks the two top and two bottom rows over the full cell width, in the colour sheet and
      // in the mask.
      for (int x = 0; x < cw; x++)
        for (int y : {0, 1, ch - 2, ch - 1}) {
          size_t p = ((size_t)(j * ch + y) * W + k * cw + x) * 3;
          ASSERT_LE(im.px[p], 8) << "cell " << (int)c << " touches its top or bottom edge";
          ASSERT_LE(alpha.px[p], 8) << "cell " << (int)c;
        }
    }
  EXPECT_LT(width['i'], 0.35f);
  EXPECT_LT(width['.'], width['a']);
  for (unsigned char c : {'m', 'w'}) {
    EXPECT_GT(width[c], 0.6f) << c;
    EXPECT_GT(width[c], 2 * width['i']) << c;
  }
  for (auto &w : width) EXPECT_LT(w.second, 1.0f);
  // The mask covers the shaded glyph: wherever the colour has ink, the alpha is opaque-ish.
  long inkNoAlpha = 0, ink = 0;
  for (size_t i = 0; i < im.px.size(); i += 3)
    if (im.px[i] > 64) { ink++; if (alpha.px[i] < 128) inkNoAlpha++; }
  // Keeps the ratio below meaningful: a blank sheet would have no uncovered ink and would pass it.
  // The ratio allows under half a percent of the ink pixels to lack mask.
  EXPECT_GT(ink, 100000);
  EXPECT_LT(inkNoAlpha, ink / 200);
}

TEST(ArtFont, MapHoldsSixtyFourDistinctCharactersWithTheAlphabet) {
  std::set<unsigned char> seen(fontCharMap, fontCharMap + 64);
  // A repeated character would have two cells, and the later one would overwrite the first one's
  // width in a table keyed by character.
  EXPECT_EQ(seen.size(), 64u);
  for (unsigned char c = 'a'; c <= 'z'; c++) EXPECT_TRUE(seen.count(c)) << c;
  for (unsigned char c = '0'; c <= '9'; c++) EXPECT_TRUE(seen.count(c)) << c;
  EXPECT_FALSE(seen.count(' '));
  EXPECT_FALSE(seen.count('%'));
}

TEST(ArtScroller, TextHasTheAgreedForm) {
  const std::string t = scrollerText;
  EXPECT_EQ(t.size(), 923u);
  std::set<char> allowed;
  for (char c = 'a'; c <= 'z'; c++) allowed.insert(c);
  // The text may use only the digits 0 to 3, although the font holds all ten.
  for (char c : std::string("0123 !#&,-./:")) allowed.insert(c);
  for (char c : t) {
    EXPECT_TRUE(allowed.count(c)) << "character " << (int)(unsigned char)c;
    // The font has no cell for the space, so only the other characters are looked up in the map.
    if (c != ' ') {
      EXPECT_NE(std::memchr(fontCharMap, c, 64), nullptr) << c;
    }
  }
  std::vector<int> runs;
  // Collects the lengths of space runs in order, leaving out single spaces between words. For "ab
  // c d" it records 2 for the run at index 2 and skips the lone space at index 5.
  for (size_t i = 0; i < t.size();) {
    if (t[i] != ' ') { i++; continue; }
    size_t j = i;
    while (j < t.size() && t[j] == ' ') j++;
    if (j - i >= 2) runs.push_back((int)(j - i));
    i = j;
  }
  // The pauses of the scroll, in order. They add up to 473 of the 923 characters, so changing any
  // one of them also changes the text length checked above.
  const std::vector<int> expected = {33, 33, 93, 194, 4, 51, 2, 2, 2, 44, 15};
  EXPECT_EQ(runs, expected);
  EXPECT_EQ(t.substr(t.size() - 15), std::string(15, ' '));  // the last run ends the text
  EXPECT_NE(t[t.size() - 16], ' ');
  EXPECT_NE(t[0], ' ');
  EXPECT_NE(t.find("quenzal"), std::string::npos);
  for (const char *compo : {"demo", "intro", "music", "graphics", "ascii", "ohp demo", "wild"})
    EXPECT_NE(t.find(compo), std::string::npos) << compo;
}

TEST(ArtPictures, LetterTilesAreFilledAndIndicesValid) {
  for (int n = 0; n < 23; n++) {
    // Tiles are 16 by 16 blocks, eight to a row, in letter order from A to W. Tile 22, the W, has
    // r = 2 and c = 6, so it covers rows 32 to 47 and columns 96 to 111.
    int r = n / 8, c = n % 8, blocks = 0;
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) {
        int a = shapePicture[r * 16 + y][c * 16 + x];
        // The range is asserted before the value is used as a palette index.
        ASSERT_GE(a, 0);
        ASSERT_LT(a, 256);
        // Index 0 means no block, so its palette colour is not tested for brightness.
        if (a > 0) {
          blocks++;
          const int *col = shapePalette[a];
          EXPECT_GT(col[0] + col[1] + col[2], 90) << "dark block in tile " << n;  // dark blocks would not pop out
        }
      }
    EXPECT_GE(blocks, 40) << "tile " << n << " ('" << (char)('A' + n) << "')";
    EXPECT_LE(blocks, 180) << "tile " << n;
  }
  // 'I' is narrower than 'M' and 'W'.
  auto count = [](int n) {
    int k = 0;
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 16; x++) k += shapePicture[n / 8 * 16 + y][n % 8 * 16 + x] > 0;
    return k;
  };
  EXPECT_LT(count('I' - 'A'), count('M' - 'A'));
  EXPECT_LT(count('I' - 'A'), count('W' - 'A'));
  std::set<int> used;
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++) {
      ASSERT_GE(colourPicture[y][x], 0);
      ASSERT_LT(colourPicture[y][x], 256);
      used.insert(colourPicture[y][x]);
    }
  EXPECT_GT(used.size(), 128u);  // colourful, not a few flat colours
  // Covers all 256 entries of both palettes, including those no picture uses.
  for (int i = 0; i < 256; i++)
    for (int ch = 0; ch < 3; ch++) {
      EXPECT_GE(colourPalette[i][ch], 0);
      EXPECT_LE(colourPalette[i][ch], 255);
      EXPECT_GE(shapePalette[i][ch], 0);
      EXPECT_LE(shapePalette[i][ch], 255);
    }
}

// The logo as the engine's OBJ reader sees it: record kinds by their first two characters.
TEST(ArtLogo, ObjIsOneGroupOfTrianglesWithinTheLoadersLimits) {
  FILE *f = std::fopen("data/quenzal-logo-text2.obj", "rb");
  ASSERT_NE(f, nullptr);
  std::vector<std::array<float, 3>> v, n;
  std::vector<std::array<float, 2>> t;
  struct Corner { int p, t, n; };
  std::vector<Corner> corners;
  int groups = 0;
  bool faceSeen = false, positionAfterFace = false;
  // Larger than the 998 character limit, so a line somewhat over it is read whole and fails the
  // length check; one too long for the buffer fails the newline check instead.
  char line[1200];
  while (std::fgets(line, sizeof line, f)) {
    size_t len = std::strlen(line);
    ASSERT_TRUE(len > 0 && line[len - 1] == '\n') << "line without newline (dropped by the loader)";
    ASSERT_LE(len - 1, 998u);
    if (!std::strncmp(line, "g ", 2)) groups++;
    else if (!std::strncmp(line, "v ", 2)) {
      std::array<float, 3> a{};
      ASSERT_EQ(std::sscanf(line, "v %f %f %f", &a[0], &a[1], &a[2]), 3);
      v.push_back(a);
      if (faceSeen) positionAfterFace = true;
    } else if (!std::strncmp(line, "vt", 2)) {
      std::array<float, 2> a{};
      ASSERT_EQ(std::sscanf(line, "vt %f %f", &a[0], &a[1]), 2);
      t.push_back(a);
    } else if (!std::strncmp(line, "vn", 2)) {
      std::array<float, 3> a{};
      ASSERT_EQ(std::sscanf(line, "vn %f %f %f", &a[0], &a[1], &a[2]), 3);
      n.push_back(a);
    } else if (!std::strncmp(line, "f ", 2)) {
      faceSeen = true;
      Corner c[3];
      int extra = 0;
      // %n is not counted in the result, hence 9. The space before it swallows the newline, so
      // extra ends on the terminator unless something follows the third corner.
      ASSERT_EQ(std::sscanf(line, "f %d/%d/%d %d/%d/%d %d/%d/%d %n", &c[0].p, &c[0].t, &c[0].n, &c[1].p, &c[1].t,
                            &c[1].n, &c[2].p, &c[2].t, &c[2].n, &extra), 9);
      ASSERT_EQ(line[extra], '\0') << "more than three corners: " << line;
      // OBJ indices count from 1. A zero or negative index becomes negative here and is caught by
      // the range checks below.
      for (Corner &k : c) corners.push_back({k.p - 1, k.t - 1, k.n - 1});
    }
  }
  std::fclose(f);
  EXPECT_EQ(groups, 1);
  EXPECT_FALSE(positionAfterFace) << "a second block of vertex data would need a second group";
  const size_t tris = corners.size() / 3;
  ASSERT_GT(tris, 0u);
  std::map<int, std::set<std::pair<int, int>>> perPosition;
  // Each distinct position, texture and normal combination is one vertex: a position shared by two
  // faces with different normals counts twice.
  std::set<std::tuple<int, int, int>> vertices;
  for (const Corner &c : corners) {
    ASSERT_GE(c.p, 0); ASSERT_LT(c.p, (int)v.size());
    ASSERT_GE(c.t, 0); ASSERT_LT(c.t, (int)t.size());
    ASSERT_GE(c.n, 0); ASSERT_LT(c.n, (int)n.size());
    perPosition[c.p].insert({c.t, c.n});
    vertices.insert({c.p, c.t, c.n});
  }
  size_t worstBucket = 0;
  for (auto &b : perPosition) worstBucket = std::max(worstBucket, b.second.size());
  EXPECT_LE(worstBucket, 16u) << "the loader keeps 16 combinations per position";
  EXPECT_LE(vertices.size(), 999999u);

  // Winding: counter-clockwise from outside, so the face normal agrees with the file's normals.
  long disagree = 0;
  double particles = 0, xmin = 1e9, xmax = -1e9;
  for (size_t i = 0; i < tris; i++) {
    const auto &p0 = v[corners[3 * i].p], &p1 = v[corners[3 * i + 1].p], &p2 = v[corners[3 * i + 2].p];
    // Crosses the edges p0 - p2 and p1 - p2. For (0,0,0), (1,0,0), (0,1,0) this gives (0,0,1),
    // pointing at a viewer who sees the corners counter-clockwise.
    float ax = p0[0] - p2[0], ay = p0[1] - p2[1], az = p0[2] - p2[2];
    float bx = p1[0] - p2[0], by = p1[1] - p2[1], bz = p1[2] - p2[2];
    float fx = ay * bz - by * az, fy = az * bx - bz * ax, fz = ax * by - bx * ay;
    float sx = 0, sy = 0, sz = 0;
    for (int k = 0; k < 3; k++) {
      const auto &nn = n[corners[3 * i + k].n];
      sx += nn[0]; sy += nn[1]; sz += nn[2];
    }
    // Only the sign matters, so nothing is normalised. A triangle without area gives zero and
    // counts as a disagreement too.
    if (fx * sx + fy * sy + fz * sz <= 0) disagree++;
    auto dist = [](const std::array<float, 3> &a, const std::array<float, 3> &b) {
      return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
    };
    float P = (float)(dist(p0, p1) + dist(p1, p2) + dist(p2, p0));
    // Estimates particles per triangle from the squared perimeter, at least one each. A perimeter
    // of 0.05 gives 10.24 + 1, truncated to 11. The density of 4096 and the limits on the total
    // match those in the engine test.
    particles += std::trunc(P * P * 4096.0f + 1.0f);
    for (const auto *p : {&p0, &p1, &p2}) { xmin = std::min(xmin, (double)(*p)[0]); xmax = std::max(xmax, (double)(*p)[0]); }
  }
  EXPECT_EQ(disagree, 0);
  // Closed and outward: every directed edge once with its reverse, and a positive volume.
  std::map<std::pair<int, int>, int> edges;
  double volume = 0;
  for (size_t i = 0; i < tris; i++) {
    int a = corners[3 * i].p, b = corners[3 * i + 1].p, c = corners[3 * i + 2].p;
    // Edges are keyed by position index alone, so a seam in texture coordinates or normals does
    // not count as a gap, but two positions with equal coordinates and different indices do.
    edges[{a, b}]++; edges[{b, c}]++; edges[{c, a}]++;
    const auto &p = v[a], &q = v[b], &r = v[c];
    // Signed volume of the tetrahedron between the origin and the triangle. Over a closed mesh the
    // sum is the enclosed volume wherever the origin lies, and it is negative if the faces wind
    // inwards.
    volume += (p[0] * (q[1] * r[2] - q[2] * r[1]) - p[1] * (q[0] * r[2] - q[2] * r[0]) + p[2] * (q[0] * r[1] - q[1] * r[0])) / 6;
  }
  long open = 0;
  for (auto &e : edges)
    if (e.second != 1 || !edges.count({e.first.second, e.first.first})) open++;
  EXPECT_EQ(open, 0);
  EXPECT_GT(volume, 0.0);
  EXPECT_GE(particles, 60000);
  EXPECT_LE(particles, 250000);
  EXPECT_NEAR(xmax - xmin, 1.0, 0.1);
  EXPECT_NEAR((xmax + xmin) / 2, 0.03, 0.02);
  RecordProperty("positions", (int)v.size());
  RecordProperty("vertices", (int)vertices.size());
  RecordProperty("triangles", (int)tris);
  RecordProperty("particles", (int)particles);
  std::printf("logo: %zu positions, %zu vertices, %zu triangles, %.0f particles\n", v.size(), vertices.size(), tris,
              particles);
}

// The same files through the engine's own readers, as the demo loads them.
TEST(ArtEngine, FontMeasureTakesEveryCell) {
  int w = 0, h = 0;
  unsigned char *rgb = druxReadJPEG("data/afont.jpg", &w, &h);
  ASSERT_NE(rgb, nullptr);
  // Static storage starts zeroed, so the final check for widths above zero shows that the
  // measuring filled in each mapped character.
  static Font font;
  EXPECT_EQ(druxFontMeasure(rgb, w, h, fontCharMap, &font), 0);
  // The pixel buffer belongs to the caller and is released with free.
  std::free(rgb);
  EXPECT_LT(font.width['i'], 0.35f);
  EXPECT_GT(font.width['m'], 0.6f);
  EXPECT_GT(font.width['w'], 0.6f);
  for (int i = 0; i < 64; i++) EXPECT_GT(font.width[fontCharMap[i]], 0.0f) << i;
}

TEST(ArtEngine, LogoLoadsAsOneGroupAndScattersItsParticles) {
  // Sets up the GL context before any engine call; without one the test stops here.
  ASSERT_TRUE(testOpenGL(64, 36));
  ObjModel *model = druxParseOBJ("data/quenzal-logo-text2.obj", 0, nullptr);
  ASSERT_NE(model, nullptr);
  // Asserted rather than expected because the first group is read next.
  ASSERT_EQ(model->groupCount, 1);
  const Mesh *mesh = model->groups[0];
  ASSERT_NE(mesh, nullptr);
  EXPECT_GT(mesh->triangleCount, 10000);
  float *positions = nullptr, *normals = nullptr;
  int count = 0;
  sampleMeshSurface(mesh, 4096.0f, 0, &positions, &normals, &count, 0.0f, 0, 1.0f);
  // Same limits as the estimate made from the OBJ text, now applied to the count the engine's
  // sampler reports.
  EXPECT_GE(count, 60000);
  EXPECT_LE(count, 250000);
  RecordProperty("engine_vertices", mesh->vertexCount);
  RecordProperty("engine_triangles", mesh->triangleCount);
  RecordProperty("engine_particles", count);
  std::printf("engine: %d vertices, %d triangles, %d particles\n", mesh->vertexCount, mesh->triangleCount, count);
}

}  // namespace
