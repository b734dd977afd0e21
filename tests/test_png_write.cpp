// The renderer's PNG writer: the picture upright and whole, and failures
// (a file that cannot be made, a disk that fills up mid-write, a size of
// nothing) answered with 0 instead of a crash or a leak (the sanitizer run
// checks the leak on the write error, which libpng reports by longjmp).
#include <gtest/gtest.h>
#include <png.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "png_write.h"

namespace {

// Bottom-up RGBA: the value of each channel tells its pixel.
std::vector<unsigned char> picture(int w, int h)
{
  std::vector<unsigned char> rgba((size_t)w * h * 4);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      unsigned char *p = &rgba[((size_t)y * w + x) * 4];
      p[0] = (unsigned char)(x * 7);
      p[1] = (unsigned char)(y * 11);
      p[2] = (unsigned char)(x + y);
      p[3] = 17;   // alpha is dropped
    }
  return rgba;
}

TEST(PngWrite, WritesTheRowsTopFirstAsRgb)
{
  const int w = 37, h = 23;
  std::string path = testing::TempDir() + "png_write_ok.png";
  std::vector<unsigned char> rgba = picture(w, h);
  ASSERT_EQ(writePNG(path.c_str(), w, h, rgba.data()), 1);

  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  ASSERT_EQ((int)image.width, w);
  ASSERT_EQ((int)image.height, h);
  image.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> read((size_t)w * h * 3);
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr)) << image.message;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      for (int c = 0; c < 3; c++)
        ASSERT_EQ(read[((size_t)y * w + x) * 3 + c], rgba[((size_t)(h - 1 - y) * w + x) * 4 + c])
            << x << "," << y << " channel " << c;
  remove(path.c_str());
}

TEST(PngWrite, FailuresAnswerZero)
{
  // Noise, so the compressed rows outgrow the C library's buffer and the
  // write error comes inside libpng, not only at the close.
  std::vector<unsigned char> rgba((size_t)256 * 256 * 4);
  unsigned seed = 12345;
  for (unsigned char &b : rgba) b = (unsigned char)((seed = seed * 1103515245u + 12345u) >> 23);
  const struct {
    const char *what;
    std::string path;
    int w, h;
  } cases[] = {
      {"a folder that does not exist", testing::TempDir() + "no/such/folder/x.png", 256, 256},
      // Every write fails with ENOSPC: libpng's error jumps out mid-row.
      {"a full disk", "/dev/full", 256, 256},
      {"no width", testing::TempDir() + "png_write_empty.png", 0, 256},
      {"no height", testing::TempDir() + "png_write_empty.png", 256, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(writePNG(c.path.c_str(), c.w, c.h, rgba.data()), 0) << c.what;
}

}  // namespace
