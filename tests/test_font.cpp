// The font's width scan over the glyph grid and the layout of a text run.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <vector>
#include "drux_core.h"
#include "drux_font.h"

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
  unsetenv("FUCK_DRUX");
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
  unsetenv("FUCK_DRUX");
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
  setenv("FUCK_DRUX", "1", 1);
  int faults = druxFontMeasure(rgb.data(), 64, 64, map.bytes, &font);
  unsetenv("FUCK_DRUX");
  EXPECT_EQ(faults, 1);
  EXPECT_EQ(font.width[map.bytes[2]], 0.0f);
  EXPECT_FLOAT_EQ(font.width[map.bytes[3]], 0.5f);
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

}  // namespace
