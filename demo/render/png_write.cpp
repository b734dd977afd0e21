/*
 * Writes a bottom-up RGBA picture as an 8-bit RGB PNG through libpng, dropping alpha, and returns
 * 1 only when the file was also closed without error.
 */
#include <png.h>
#include <stdio.h>
#include <string.h>
#include <vector>
#include "png_write.h"

int writePNG(const char *path, int w, int h, const unsigned char *rgba)
{
  FILE *f = fopen(path, "wb");
  if (!f) return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports a later error by jumping back here with a nonzero value, so this branch cleans
  // up for failed creation and failed writing alike.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return 0;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> row((size_t)w * 3);
  for (int y = 0; y < h; y++) {
    // Row 0 of the PNG comes from source row h - 1, which turns the picture upright.
    const unsigned char *src = rgba + (size_t)(h - 1 - y) * w * 4;
    for (int x = 0; x < w; x++) memcpy(&row[(size_t)x * 3], src + (size_t)x * 4, 3);
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // fclose flushes the last buffered bytes, so a full disk may only show here.
  return fclose(f) == 0;
}
