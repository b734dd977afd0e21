// libpng reports errors by longjmp back to the setjmp below, so nothing
// between the two may need a destructor: the row is plain malloc'd memory,
// allocated before the jump point and freed on both paths.
#include <png.h>
#include <stdio.h>
#include <stdlib.h>  // malloc, free
#include <string.h>
#include "png_write.h"

int writePNG(const char *path, int w, int h, const unsigned char *rgba)
{
  if (w <= 0 || h <= 0) return 0;
  unsigned char *row = (unsigned char *)malloc((size_t)w * 3);
  if (!row) return 0;
  FILE *f = fopen(path, "wb");
  if (!f) {
    free(row);
    return 0;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    free(row);
    return 0;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; y++) {
    const unsigned char *src = rgba + (size_t)(h - 1 - y) * w * 4;
    for (int x = 0; x < w; x++) memcpy(row + (size_t)x * 3, src + (size_t)x * 4, 3);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  free(row);
  return fclose(f) == 0;
}
