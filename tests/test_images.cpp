// JPEG decoding and textures from a colour image with an optional alpha image.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>
#include <filesystem>  // removing the fixture directory at exit
#include <functional>
#include <string>
#include <vector>
#include "override.h"
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_image.h"
#include "gl_context.h"

namespace {

std::string tempDir()
{
  static std::string dir;
  if (dir.empty()) {
    char pattern[] = "/tmp/quenzal-images-XXXXXX";
    dir = mkdtemp(pattern);
    atexit([] { std::filesystem::remove_all(dir); });
  }
  return dir;
}

// Writes a baseline JPEG of `components` values a pixel given as `in`,
// stored as `stored`; adobe: with Adobe's marker, as Photoshop writes CMYK
// (inverted: 255 is no ink).
std::string writeJpegAs(const char *name, int width, int height, int components, J_COLOR_SPACE in,
                        J_COLOR_SPACE stored, int adobe, const std::function<unsigned char(int, int, int)> &texel)
{
  std::string path = tempDir() + "/" + name;
  FILE *f = fopen(path.c_str(), "wb");
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, f);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = in;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, stored);
  info.write_Adobe_marker = adobe ? TRUE : FALSE;
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(width * components);
  for (int y = 0; y < height; y++) {
    for (int x = 0; x < width; x++)
      for (int c = 0; c < components; c++) row[x * components + c] = texel(x, y, c);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  fclose(f);
  return path;
}

// RGB (components 3) or greyscale (components 1), as the art is.
std::string writeJpeg(const char *name, int width, int height, int components,
                      unsigned char (*texel)(int x, int y, int c))
{
  // Stored as libjpeg's defaults store them: colour as YCbCr.
  if (components == 3) return writeJpegAs(name, width, height, 3, JCS_RGB, JCS_YCbCr, 0, texel);
  return writeJpegAs(name, width, height, 1, JCS_GRAYSCALE, JCS_GRAYSCALE, 0, texel);
}

// A flat 16 x 8 picture of one pixel value in any colour space.
std::string writeFlatJpeg(const char *name, int components, J_COLOR_SPACE in, J_COLOR_SPACE stored, int adobe,
                          const unsigned char *pixel)
{
  return writeJpegAs(name, 16, 8, components, in, stored, adobe, [pixel](int, int, int c) { return pixel[c]; });
}

unsigned char gradient(int x, int y, int c) { return (unsigned char)(c == 0 ? x * 8 : c == 1 ? y * 16 : 255 - x * 4); }
unsigned char flatGrey(int, int, int) { return 90; }

std::string colourFile() { return writeJpeg("colour.jpg", 32, 16, 3, gradient); }

void ensureGL()
{
  static int ok = testOpenGL(64, 36);
  ASSERT_TRUE(ok);
}

std::vector<unsigned char> level0(const Texture *t)
{
  std::vector<unsigned char> rgba((size_t)t->width * t->height * 4);
  glBindTexture(GL_TEXTURE_2D, t->name);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  return rgba;
}

// druxReadJPEG under the developer override, where a fatal returns; the
// warnings it wrote go to *err.
unsigned char *readUnderOverride(const std::string &path, int *w, int *h, std::string *err)
{
  unsigned char *rgb = nullptr;
  withOverride([&] {
    ::testing::internal::CaptureStderr();
    rgb = druxReadJPEG(path.c_str(), w, h);
    *err = ::testing::internal::GetCapturedStderr();
  });
  return rgb;
}

}  // namespace

TEST(Images, ColourAndAlphaFromOneFileGiveAlphaEqualToRed)
{
  ensureGL();
  std::string path = colourFile();
  int w = 0, h = 0;
  unsigned char *rgb = druxReadJPEG(path.c_str(), &w, &h);
  ASSERT_EQ(w, 32);
  ASSERT_EQ(h, 16);
  int stepsBefore = druxLoadingCount;
  Texture *t = druxLoadTexture(path.c_str(), path.c_str(), TEX_NOMIPMAP);
  EXPECT_EQ(druxLoadingCount, stepsBefore + 1);
  EXPECT_EQ(t->width, 32);
  EXPECT_EQ(t->height, 16);
  EXPECT_EQ(t->flags, (unsigned)TEX_NOMIPMAP);
  std::vector<unsigned char> rgba = level0(t);
  for (int i = 0; i < w * h; i++) {
    ASSERT_EQ(rgba[i * 4 + 0], rgb[i * 3 + 0]) << i;
    ASSERT_EQ(rgba[i * 4 + 1], rgb[i * 3 + 1]) << i;
    ASSERT_EQ(rgba[i * 4 + 2], rgb[i * 3 + 2]) << i;
    ASSERT_EQ(rgba[i * 4 + 3], rgb[i * 3 + 0]) << i;
  }
  // The top row of the file is the first row of the texture.
  EXPECT_LT(rgba[1], 40);
  free(rgb);
}

TEST(Images, AlphaOnlyIsWhiteAtTheAlphaImagesSize)
{
  ensureGL();
  std::string path = colourFile();
  int w = 0, h = 0;
  unsigned char *rgb = druxReadJPEG(path.c_str(), &w, &h);
  Texture *t = druxLoadTexture(nullptr, path.c_str(), TEX_NOMIPMAP);
  EXPECT_EQ(t->width, 32);
  EXPECT_EQ(t->height, 16);
  std::vector<unsigned char> rgba = level0(t);
  for (int i = 0; i < w * h; i++) {
    ASSERT_EQ(rgba[i * 4 + 0], 255);
    ASSERT_EQ(rgba[i * 4 + 1], 255);
    ASSERT_EQ(rgba[i * 4 + 2], 255);
    ASSERT_EQ(rgba[i * 4 + 3], rgb[i * 3]);
  }
  free(rgb);
}

TEST(Images, NonPowerOfTwoColourImageKeepsItsSizeInTheRecord)
{
  ensureGL();
  std::string path = writeJpeg("wide.jpg", 300, 200, 3, gradient);
  Texture *t = druxLoadTexture(path.c_str(), nullptr, 0);
  EXPECT_EQ(t->width, 300);
  EXPECT_EQ(t->height, 200);
  EXPECT_EQ(t->scale[0], 1.0f);
  EXPECT_EQ(t->scale[1], 1.0f);
  EXPECT_EQ(t->scale[2], 1.0f);
  glBindTexture(GL_TEXTURE_2D, t->name);
  GLint level1 = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
  EXPECT_GT(level1, 0) << "a mipmap chain was built";
}

namespace {

// The image ends right before a page that cannot be read, so any read past
// it ends the process. Exits 0 once the chain is made.
void chainFromGuardedImage(int width, int height)
{
  ensureGL();
  size_t bytes = (size_t)width * height * 4, page = (size_t)sysconf(_SC_PAGESIZE);
  size_t span = (bytes + page - 1) / page * page;
  unsigned char *m =
      (unsigned char *)mmap(nullptr, span + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // Without its guard page the test would prove nothing: not 0.
  if (m == MAP_FAILED || mprotect(m + span, page, PROT_NONE) != 0) exit(3);
  unsigned char *rgba = m + span - bytes;
  for (size_t i = 0; i < bytes; i++) rgba[i] = (unsigned char)(i * 7);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  druxGluMipmaps(width, height, rgba);
  GLint level1 = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1);
  exit(level1 > 0 ? 0 : 2);   // 2: no chain
}

}  // namespace

// Found by fuzzing: a 16 x 3 JPEG crashed druxLoadTexture inside
// gluBuild2DMipmaps, whose scaler reads one texel past the last row when the
// width is a power of two and the height is not.
TEST(Images, GluChainsNeverReadPastTheImage)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Size { int width, height; };
  const Size sizes[] = {{16, 3}, {1, 3}, {8, 5}, {64, 100}, {4, 33}, {3, 16}, {17, 9}, {16, 16}};
  for (const Size &s : sizes)
    EXPECT_EXIT(chainFromGuardedImage(s.width, s.height), ::testing::ExitedWithCode(0), "")
        << s.width << " x " << s.height;
}

// Print and scanner files: CMYK and YCCK, with and without Adobe's
// inverted convention, come out as the RGB they show.
TEST(Images, CmykAndYcckAreConvertedToRgb)
{
  struct Case {
    const char *name;
    J_COLOR_SPACE stored;
    int adobe;
    unsigned char cmyk[4];   // as written in the file
    unsigned char rgb[3];
  };
  const Case cases[] = {
      {"cmyk-adobe-red.jpg", JCS_CMYK, 1, {255, 0, 0, 255}, {255, 0, 0}},
      {"cmyk-adobe-half-black.jpg", JCS_CMYK, 1, {255, 255, 255, 128}, {128, 128, 128}},
      {"ycck-adobe-blue.jpg", JCS_YCCK, 1, {0, 0, 255, 255}, {0, 0, 255}},
      {"ycck-adobe-olive.jpg", JCS_YCCK, 1, {200, 200, 60, 160}, {125, 125, 38}},
      {"cmyk-ink-red.jpg", JCS_CMYK, 0, {0, 255, 255, 0}, {255, 0, 0}},
      {"cmyk-ink-white.jpg", JCS_CMYK, 0, {0, 0, 0, 0}, {255, 255, 255}},
  };
  for (const Case &c : cases) {
    std::string path = writeFlatJpeg(c.name, 4, JCS_CMYK, c.stored, c.adobe, c.cmyk);
    int w = 0, h = 0;
    unsigned char *rgb = druxReadJPEG(path.c_str(), &w, &h);
    ASSERT_NE(rgb, nullptr) << c.name;
    ASSERT_EQ(w, 16) << c.name;
    ASSERT_EQ(h, 8) << c.name;
    for (int i = 0; i < w * h; i++)
      for (int k = 0; k < 3; k++) ASSERT_NEAR(rgb[i * 3 + k], c.rgb[k], 3) << c.name << " pixel " << i << " channel " << k;
    free(rgb);
  }
}

TEST(Images, GreyscaleIsConvertedToRgb)
{
  std::string path = writeJpeg("grey.jpg", 16, 8, 1, flatGrey);
  int w = 0, h = 0;
  unsigned char *rgb = druxReadJPEG(path.c_str(), &w, &h);
  ASSERT_EQ(w, 16);
  ASSERT_EQ(h, 8);
  for (int i = 0; i < w * h; i++) {
    EXPECT_NEAR(rgb[i * 3], 90, 2);
    EXPECT_EQ(rgb[i * 3 + 1], rgb[i * 3]);
    EXPECT_EQ(rgb[i * 3 + 2], rgb[i * 3]);
  }
  free(rgb);
}

void readImage(const std::string &path)
{
  int w = 0, h = 0;
  druxReadJPEG(path.c_str(), &w, &h);
}

// Broken files end the process with a message that names the file.
class ImageFailures : public ::testing::Test {
protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
  static std::string damaged(const char *name, long keep, bool scramble)
  {
    std::string good = colourFile();
    FILE *f = fopen(good.c_str(), "rb");
    std::vector<unsigned char> bytes(100000);
    bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
    fclose(f);
    if (keep > 0) bytes.resize(keep);
    if (scramble)
      for (size_t i = 2; i < bytes.size(); i += 7) bytes[i] ^= 0x5a;
    std::string path = tempDir() + "/" + name;
    f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    return path;
  }
};

TEST_F(ImageFailures, DamagedFilesAreFatalWithTheirName)
{
  struct Case { const char *name; long keep; bool scramble; };
  const Case cases[] = {
      {"truncated.jpg", 400, false},   // ends inside the entropy-coded data
      {"header-only.jpg", 20, false},  // ends inside the header
      {"scrambled.jpg", 0, true},      // not a JPEG stream any more
  };
  for (const Case &c : cases) {
    std::string path = damaged(c.name, c.keep, c.scramble);
    EXPECT_EXIT(readImage(path),
        ::testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE), "DRUX error: error decoding JPEG .*" + std::string(c.name))
        << c.name;
  }
}

// A header may claim up to 65535 x 65535 pixels. Found by fuzzing: a 490-byte
// file claiming 30258 x 60166 made the loader ask for 5.4 GB. Sizes are
// patched into a small file's frame header: refused ones are named as too
// large, accepted ones get as far as decoding the (missing) data.
TEST_F(ImageFailures, HeadersClaimingHugeImagesAreRefusedBeforeAllocating)
{
  // The message names the limit the image breaks.
  struct Case { int width, height; bool refused; const char *limit; };
  const char *side = " \\(a side of at most 8192 pixels\\)";
  const Case cases[] = {
      {8193, 8, true, side},
      {8, 8193, true, side},
      {4097, 4097, true, " \\(16785409 pixels in all, at most 16777216\\)"},
      {8192, 2049, true, " \\(16785408 pixels in all, at most 16777216\\)"},
      // At the limit on either side, and at the pixel limit either way round.
      {8192, 8, false, ""},
      {8, 8192, false, ""},
      {8192, 2048, false, ""},
      {2048, 8192, false, ""},
      {2048, 1024, false, ""},
  };
  std::string small = writeJpeg("small.jpg", 8, 8, 3, gradient);
  FILE *f = fopen(small.c_str(), "rb");
  std::vector<unsigned char> bytes(4096);
  bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
  fclose(f);
  size_t sof = 2;
  while (sof + 9 < bytes.size() && bytes[sof + 1] != 0xC0) sof += 2 + (bytes[sof + 2] << 8 | bytes[sof + 3]);
  ASSERT_EQ(bytes[sof + 1], 0xC0);
  for (const Case &c : cases) {
    std::vector<unsigned char> patched = bytes;
    patched[sof + 5] = (unsigned char)(c.height >> 8);
    patched[sof + 6] = (unsigned char)c.height;
    patched[sof + 7] = (unsigned char)(c.width >> 8);
    patched[sof + 8] = (unsigned char)c.width;
    std::string name = "claims-" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".jpg";
    std::string path = tempDir() + "/" + name;
    f = fopen(path.c_str(), "wb");
    fwrite(patched.data(), 1, patched.size(), f);
    fclose(f);
    std::string expected = c.refused ? "image too large: .*" + name + " is " + std::to_string(c.width) + " x " +
                                           std::to_string(c.height) + " pixels" + c.limit
                                     : "error decoding JPEG .*" + name;
    EXPECT_EXIT(readImage(path), ::testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE), expected) << name;
  }
  std::string found = std::string(QZ_SOURCE_DIR) + "/tests/fixtures/jpeg-huge-header.jpg";
  EXPECT_EXIT(readImage(found), ::testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE),
              "image too large: .*jpeg-huge-header.jpg is 30258 x 60166 pixels");
  // Under the override the caller gets a 1 x 1 picture.
  int w = 0, h = 0;
  std::string err;
  unsigned char *rgb = readUnderOverride(found, &w, &h, &err);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
  EXPECT_NE(err.find("image too large"), std::string::npos);
  free(rgb);
}

// Two components of no known colour space: refused by name, not with
// libjpeg's "Unsupported color conversion request".
TEST_F(ImageFailures, AColourSpaceThatCannotBeShownIsNamed)
{
  const unsigned char pixel[2] = {10, 200};
  std::string path = writeFlatJpeg("two-components.jpg", 2, JCS_UNKNOWN, JCS_UNKNOWN, 0, pixel);
  EXPECT_EXIT(readImage(path), ::testing::ExitedWithCode(DRUX_FATAL_EXIT_CODE),
              "DRUX error: error decoding JPEG .*two-components\\.jpg: its colour space \\(unknown, 2 components\\) "
              "cannot be shown");
}

TEST_F(ImageFailures, MissingFileAndMissingPaths)
{
  EXPECT_EXIT(druxLoadTexture("data/no-such-image.jpg", nullptr, 0), ::testing::ExitedWithCode(1),
              "DRUX error: error opening file: data/no-such-image.jpg");
  EXPECT_EXIT(druxLoadTexture(nullptr, nullptr, 0), ::testing::ExitedWithCode(1), "DRUX error: stoopid");
}

TEST_F(ImageFailures, AlphaImageOfAnotherSizeIsRefused)
{
  std::string colour = colourFile();
  std::string alpha = writeJpeg("small-alpha.jpg", 8, 8, 3, gradient);
  EXPECT_EXIT(
      {
        ensureGL();
        druxLoadTexture(colour.c_str(), alpha.c_str(), TEX_NOMIPMAP);
      },
      ::testing::ExitedWithCode(1), "DRUX error: alpha image .*small-alpha.jpg is 8 x 8");
}

TEST(Images, OverrideKeepsGoingWithSafeResults)
{
  ensureGL();
  withOverride([&] {
    std::string colour = colourFile();
    std::string alpha = writeJpeg("small-alpha2.jpg", 8, 8, 3, gradient);
    ::testing::internal::CaptureStderr();
    Texture *mixed = druxLoadTexture(colour.c_str(), alpha.c_str(), TEX_NOMIPMAP);
    int w = 0, h = 0;
    unsigned char *missing = druxReadJPEG("data/no-such-image.jpg", &w, &h);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("alpha image"), std::string::npos);
    EXPECT_NE(err.find("error opening file: data/no-such-image.jpg"), std::string::npos);
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->width, 32);
    std::vector<unsigned char> rgba = level0(mixed);
    EXPECT_EQ(rgba[3], 255) << "the alpha image of the wrong size is not used";
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    free(missing);
  });
}

TEST_F(ImageFailures, DamagedFileUnderTheOverrideGivesAPlaceholder)
{
  std::string path = damaged("truncated2.jpg", 400, false);
  int w = 0, h = 0;
  std::string err;
  unsigned char *rgb = readUnderOverride(path, &w, &h, &err);
  EXPECT_NE(err.find("DRUX error: error decoding JPEG " + path), std::string::npos) << err;
  ASSERT_NE(rgb, nullptr);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
  free(rgb);
}
