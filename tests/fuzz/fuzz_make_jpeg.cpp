/*
 * Compresses a computed gradient with libjpeg into memory, one scanline at a time, and leaves the
 * finished buffer to the caller to free.
 */
#include "fuzz_make_jpeg.h"
#include <stdio.h>
#include <stdlib.h>
#include <jpeglib.h>

size_t fuzzMakeJPEG(int width, int height, int components, int progressive, unsigned char **out)
{
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned long size = 0;
  *out = nullptr;
  // With *out null and size 0 libjpeg allocates the buffer itself and may replace it as it grows,
  // so both are final only after jpeg_finish_compress.
  jpeg_mem_dest(&info, out, &size);
  info.image_width = (JDIMENSION)width;
  info.image_height = (JDIMENSION)height;
  info.input_components = components;
  // 4 components: CMYK, as print files hold it.
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 4 ? JCS_CMYK : JCS_RGB;
  // The defaults depend on in_color_space, so that comes first; quality and progression then
  // adjust them.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 80, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  unsigned char *row = (unsigned char *)malloc((size_t)width * components);
  while (info.next_scanline < info.image_height) {
    // A diagonal gradient, so every block has detail to code.
    for (int x = 0; x < width * components; x++) row[x] = (unsigned char)(x * 7 + info.next_scanline * 13);
    jpeg_write_scanlines(&info, &row, 1);
  }
  free(row);
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return (size_t)size;
}
