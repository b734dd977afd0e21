// The font's width scan over the glyph grid and the layout of a text run.
#include <gtest/gtest.h>
#include <algorithm>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "override.h"
#include "drux_core.h"
#include "drux_font.h"
#include "drux_gl.h"
#include "gl_context.h"

namespace {

// 64 distinct codes in map order: 'A' + i would collide with nothing.
struct Map { unsigned char bytes[64]; };
Map testMap()
{
  Map m;
  for (int i = 0; i < 64; i++) m.bytes[i] = (unsigned char)(0x40 + i);
  return m;
}

// A w x h image whose cell c has red ink in columns first[c] .. last[c]
// (relative to the cell) on its middle row; -1 leaves the cell empty.
std::vector<unsigned char> gridImage(int w, int h, const int *first, const int *last, unsigned char red = 255)
{
  std::vector<unsigned char> rgb((size_t)w * h * 3, 0);
  for (int c = 0; c < 64; c++) {
    if (first[c] < 0) continue;
    int x0 = (c % 8) * w / 8, y = (c / 8) * h / 8 + h / 16;
    for (int x = first[c]; x <= last[c]; x++) rgb[((size_t)y * w + x0 + x) * 3] = red;
  }
  return rgb;
}

TEST(FontMeasure, WidthsAndCellsFromTheInkedColumns)
{
  Map map = testMap();
  int first[64], last[64];
  for (int c = 0; c < 64; c++) {
    first[c] = c % 5;      // 0 .. 4
    last[c] = 8 + c % 7;   // 8 .. 14 of a 16-pixel cell
  }
  std::vector<unsigned char> rgb = gridImage(128, 64, first, last);
  Font font;
  ASSERT_EQ(druxFontMeasure(rgb.data(), 128, 64, map.bytes, &font), 0);
  for (int c = 0; c < 64; c++) {
    unsigned char ch = map.bytes[c];
    SCOPED_TRACE(c);
    EXPECT_FLOAT_EQ(font.width[ch], (last[c] - first[c]) / 16.0f);
    EXPECT_FLOAT_EQ(font.cell[ch][0], 0.125f * (c % 8));
    EXPECT_FLOAT_EQ(font.cell[ch][1], 0.125f * (c / 8));
    EXPECT_EQ(font.cell[ch][2], 0.0f);
  }
  // Characters outside the map: no width, the top-left cell.
  for (unsigned char ch : {(unsigned char)' ', (unsigned char)0, (unsigned char)0xff}) {
    EXPECT_EQ(font.width[ch], 0.0f);
    EXPECT_EQ(font.cell[ch][0], 0.0f);
    EXPECT_EQ(font.cell[ch][1], 0.0f);
  }
}

TEST(FontMeasure, OnlyRedAboveEightIsInk)
{
  Map map = testMap();
  int first[64], last[64];
  for (int c = 0; c < 64; c++) first[c] = 2, last[c] = 6;
  std::vector<unsigned char> rgb = gridImage(64, 64, first, last);
  // Cell 0: a faint red column at 0 and a bright green one at 7 are not ink.
  rgb[((size_t)4 * 64 + 0) * 3] = 8;
  rgb[((size_t)4 * 64 + 7) * 3 + 1] = 255;
  // Cell 1: red 9 at column 7 is.
  rgb[((size_t)4 * 64 + 8 + 7) * 3] = 9;
  Font font;
  ASSERT_EQ(druxFontMeasure(rgb.data(), 64, 64, map.bytes, &font), 0);
  EXPECT_FLOAT_EQ(font.width[map.bytes[0]], 4 / 8.0f);
  EXPECT_FLOAT_EQ(font.width[map.bytes[1]], 5 / 8.0f);
}

struct BadGlyph { const char *name; int first, last; const char *message; };

class FontMeasureFatal : public testing::TestWithParam<BadGlyph> {};

TEST_P(FontMeasureFatal, EndsTheProcessWithTheMessage)
{
  const BadGlyph &bad = GetParam();
  Map map = testMap();
  int first[64], last[64];
  for (int c = 0; c < 64; c++) first[c] = 1, last[c] = 5;
  first[9] = bad.first;
  last[9] = bad.last;
  std::vector<unsigned char> rgb = gridImage(64, 64, first, last);
  Font font;
  clearOverride();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(druxFontMeasure(rgb.data(), 64, 64, map.bytes, &font),
              testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE), bad.message);
}

INSTANTIATE_TEST_SUITE_P(Glyphs, FontMeasureFatal,
  testing::Values(
    BadGlyph{"InkInOneColumn", 3, 3, "les erreurs du not finding le start/end of font no 73, start=3, end=3"},
    BadGlyph{"EmptyCell", -1, -1, "les erreurs du not finding le start/end of font no 73, start=-1, end=-1"}),
  [](const testing::TestParamInfo<BadGlyph> &info) { return std::string(info.param.name); });

TEST(FontMeasure, ImageNarrowerThanEightColumnsIsFatal)
{
  Map map = testMap();
  std::vector<unsigned char> rgb(7 * 64 * 3, 255);
  Font font;
  clearOverride();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(druxFontMeasure(rgb.data(), 7, 64, map.bytes, &font), testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE),
              "font no 64, start=-1, end=-1");
}

TEST(FontMeasure, OverrideGoesOnWithTheColumnsFound)
{
  Map map = testMap();
  int first[64], last[64];
  for (int c = 0; c < 64; c++) first[c] = 1, last[c] = 5;
  first[2] = last[2] = 4;
  std::vector<unsigned char> rgb = gridImage(64, 64, first, last);
  Font font;
  withOverride([&] {
    int faults = druxFontMeasure(rgb.data(), 64, 64, map.bytes, &font);
    EXPECT_EQ(faults, 1);
    EXPECT_EQ(font.width[map.bytes[2]], 0.0f);
    EXPECT_FLOAT_EQ(font.width[map.bytes[3]], 0.5f);
  });
}

// Layout: a font with known widths for 'a' and 'b'.
Font layoutFont()
{
  Font font;
  memset(&font, 0, sizeof(font));
  font.width['a'] = 0.5f;
  font.width['b'] = 0.25f;
  return font;
}

struct RunCase {
  const char *name;
  const char *text;
  float spacing;
  int centre;
  std::vector<float> at;   // pen of each character, spaces included
  float end;               // pen after the run
};

class TextLayout : public testing::TestWithParam<RunCase> {};

TEST_P(TextLayout, PensFollowTheRun)
{
  const RunCase &c = GetParam();
  Font font = layoutFont();
  float pen = druxTextStartPen(&font, c.spacing, c.centre, c.text);
  ASSERT_EQ(strlen(c.text), c.at.size());
  for (size_t i = 0; i < c.at.size(); i++) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(druxTextPlace(&font, c.spacing, (unsigned char)c.text[i], (int)i, &pen), c.at[i], 1e-6);
  }
  EXPECT_NEAR(pen, c.end, 1e-6);
}

// g(a) = 0.55, g(b) = 0.3, g(unmapped) = 0.05.
INSTANTIATE_TEST_SUITE_P(Runs, TextLayout,
  testing::Values(
    // The pen moves 1 before the first glyph, then 2 x spacing x g per glyph.
    RunCase{"AB", "ab", 1, 0, {1, 2.1f}, 2.7f},
    RunCase{"ABWideSpacing", "ab", 2, 0, {1, 3.2f}, 4.4f},
    // A leading space moves by 1 and the first-glyph move never happens.
    RunCase{"LeadingSpace", " a", 1, 0, {0, 1}, 2.1f},
    // A space moves by 1 whatever the spacing.
    RunCase{"InnerSpace", "a b", 3, 0, {1, 4.3f, 5.3f}, 7.1f},
    // An unmapped character advances by 2 x spacing x 0.05.
    RunCase{"Unmapped", "aZb", 1, 0, {1, 2.1f, 2.2f}, 2.8f},
    // Centring: sum = 0.55 + 0.5 + 0.3 = 1.35 is shifted back times centre.
    RunCase{"Centred", "a b", 1, 1, {-0.35f, 0.75f, 1.75f}, 2.35f},
    RunCase{"CentredTwice", "ab", 1, 2, {-0.7f, 0.4f}, 1.0f},
    RunCase{"Empty", "", 1, 1, {}, 0}),
  [](const testing::TestParamInfo<RunCase> &info) { return std::string(info.param.name); });

// The quads a text run draws, caught with GL feedback: per character its box
// in window pixels and its colour. Mesa may split a quad into triangles; the
// pieces of one quad share its box.
struct Box { float x0, x1, y0, y1, colour[4]; };

std::vector<Box> feedbackBoxes(void (*draw)())
{
  static GLfloat buffer[1 << 16];
  glFeedbackBuffer(1 << 16, GL_3D_COLOR, buffer);
  glRenderMode(GL_FEEDBACK);
  draw();
  int n = glRenderMode(GL_RENDER);
  std::vector<Box> boxes;
  for (int k = 0; k < n;) {
    if (buffer[k] != GL_POLYGON_TOKEN) { k++; continue; }
    int count = (int)buffer[k + 1];
    Box b = {1e9f, -1e9f, 1e9f, -1e9f, {0, 0, 0, 0}};
    for (int v = 0; v < count; v++) {
      const GLfloat *p = buffer + k + 2 + 7 * v;
      b.x0 = std::min(b.x0, p[0]);
      b.x1 = std::max(b.x1, p[0]);
      b.y0 = std::min(b.y0, p[1]);
      b.y1 = std::max(b.y1, p[1]);
      for (int c = 0; c < 4; c++) b.colour[c] = p[3 + c];
    }
    k += 2 + 7 * count;
    if (boxes.empty() || boxes.back().x0 != b.x0 || boxes.back().x1 != b.x1 || boxes.back().y0 != b.y0 ||
        boxes.back().y1 != b.y1)
      boxes.push_back(b);
  }
  return boxes;
}

class FontGL : public testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(testOpenGL(320, 180)); }
};

Texture squareTexture = {0, {1, 1, 1}, 64, 64, 0};

Font drawFont()
{
  Font font = layoutFont();
  font.texture = &squareTexture;
  return font;
}

TEST_F(FontGL, RunPlacesQuadsWithPerPositionColoursOffsetsAndScales)
{
  // Window = 10 units of text per 100 pixels around (160, 90).
  glViewport(0, 0, 320, 180);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1.6, 1.6, -0.9, 0.9, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScalef(0.1f, 0.1f, 1);
  glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
  std::vector<Box> boxes = feedbackBoxes([] {
    static Font font = drawFont();
    // Index 1 is the space: its entries are skipped, not shifted onto 'b'.
    static const float colours[] = {1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0.5f};
    static const float offsets[] = {0, 0, 0, 9, 9, 9, 0.5f, 0.25f, 0};
    static const float scales[] = {1, 1, 1, 7, 7, 7, 2, 0.5f, 1};
    druxTextRun(&font, 1, 0, colours, offsets, scales, "a b");
  });
  ASSERT_EQ(boxes.size(), 2u);
  // 'a': pen 1, right edge g = 0.55 beyond it: x -0.45 .. 1.55.
  EXPECT_NEAR(boxes[0].x0, 160 - 4.5f, 1e-3);
  EXPECT_NEAR(boxes[0].x1, 160 + 15.5f, 1e-3);
  EXPECT_NEAR(boxes[0].y0, 80, 1e-3);
  EXPECT_NEAR(boxes[0].y1, 100, 1e-3);
  EXPECT_EQ(boxes[0].colour[0], 1.0f);
  EXPECT_EQ(boxes[0].colour[2], 0.0f);
  // 'b': pen 3.1, offset (0.5, 0.25), scale (2, 0.5): x 0.2 .. 4.2, y -0.25 .. 0.75.
  EXPECT_NEAR(boxes[1].x0, 160 + 2, 1e-3);
  EXPECT_NEAR(boxes[1].x1, 160 + 42, 1e-3);
  EXPECT_NEAR(boxes[1].y0, 90 - 2.5f, 1e-3);
  EXPECT_NEAR(boxes[1].y1, 90 + 7.5f, 1e-3);
  EXPECT_EQ(boxes[1].colour[2], 1.0f);
  EXPECT_EQ(boxes[1].colour[3], 0.5f);
  // The run leaves the colour white.
  GLfloat current[4];
  glGetFloatv(GL_CURRENT_COLOR, current);
  for (float c : current) EXPECT_EQ(c, 1.0f);
}

TEST_F(FontGL, DrawTextPlacesTheRunOnTheSixteenByNinePicture)
{
  std::vector<Box> boxes = feedbackBoxes([] {
    static Font font = drawFont();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    druxDrawText(&font, 0.1f, -0.2f, 0, 0, 0.5f, 1, 0, nullptr, nullptr, nullptr, 0, "%c", 'a');
  });
  ASSERT_EQ(boxes.size(), 1u);
  // x = 0.1 + 0.5 * 0.5625 * (-0.45 .. 1.55), y = -0.2 + 0.5 * (-1 .. 1), in a 320 x 180 viewport.
  EXPECT_NEAR(boxes[0].x0, 160 * (1 + 0.1f - 0.28125f * 0.45f), 1e-2);
  EXPECT_NEAR(boxes[0].x1, 160 * (1 + 0.1f + 0.28125f * 1.55f), 1e-2);
  EXPECT_NEAR(boxes[0].y0, 90 * (1 - 0.7f), 1e-2);
  EXPECT_NEAR(boxes[0].y1, 90 * (1 + 0.3f), 1e-2);
  // And leaves the matrices as it found them.
  GLfloat m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  EXPECT_EQ(m[0], 1.0f);
  EXPECT_EQ(m[12], 0.0f);
}

TEST_F(FontGL, DrawTextAcceptsTheFullBufferAndRejectsMore)
{
  static Font font = drawFont();
  std::string fits(DRUX_TEXT_BUFFER - 1, 'a');
  druxDrawText(&font, 0, 0, 0, 0, 0.01f, 1, 0, nullptr, nullptr, nullptr, 0, "%s", fits.c_str());
  std::string tooLong(DRUX_TEXT_BUFFER, 'a');
  clearOverride();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(druxDrawText(&font, 0, 0, 0, 0, 0.01f, 1, 0, nullptr, nullptr, nullptr, 0, "%s", tooLong.c_str()),
              testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE), "text of 8001 bytes does not fit the text buffer of 8000");
}

}  // namespace
