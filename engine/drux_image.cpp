// JPEG decoding through libjpeg and textures made from a colour image plus
// an optional alpha image.
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <jpeglib.h>
#include "drux_core.h"
#include "drux_loadbar.h"
#include "drux_file.h"
#include "drux_gl.h"
#include "drux_image.h"
#include "drux_report.h"

namespace {

// libjpeg's error manager would print and exit on its own; ours jumps back
// so the failure is reported through the engine with the file's name.
struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
  char text[JMSG_LENGTH_MAX];
};

void jpegErrorExit(j_common_ptr info)
{
  JpegError *error = (JpegError *)info->err;
  info->err->format_message(info, error->text);
  longjmp(error->jump, 1);
}

// Corrupt-data warnings (a truncated file among them) would otherwise let
// the decoder pad the picture with grey; a damaged image is refused instead.
void jpegEmitMessage(j_common_ptr info, int level)
{
  if (level < 0) jpegErrorExit(info);
}

// A 1 x 1 black picture for the override path, so callers always get a buffer.
unsigned char *placeholderImage(int *width, int *height, druxReport *report)
{
  *width = 1;
  *height = 1;
  unsigned char *rgb = (unsigned char *)druxReportMalloc(report, 3);
  if (rgb) memset(rgb, 0, 3);
  return rgb;
}

// One row of CMYK (4 bytes a pixel) to RGB: each ink takes its share of
// white away, black from all three.
void cmykToRGB(const unsigned char *in, unsigned char *out, int pixels, int inverted)
{
  for (int i = 0; i < pixels; i++, in += 4, out += 3) {
    int c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    out[0] = (unsigned char)((c * k + 127) / 255);
    out[1] = (unsigned char)((m * k + 127) / 255);
    out[2] = (unsigned char)((y * k + 127) / 255);
  }
}

}  // namespace

unsigned char *druxReadJPEG(const char *path, int *width, int *height)
{
  return druxDecodeJPEG(path, width, height, nullptr);
}

unsigned char *druxDecodeJPEG(const char *path, int *width, int *height, druxReport *report)
{
  FILE *file = druxReportOpenFile(report, path);
  if (!file) return placeholderImage(width, height, report);

  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegErrorExit;
  error.manager.emit_message = jpegEmitMessage;
  unsigned char *volatile rgb = nullptr;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    fclose(file);
    free(rgb);
    druxReportFatalf(report, "error decoding JPEG %s: %s", path, error.text);
    return placeholderImage(width, height, report);
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  // libjpeg's own whole-image buffers (progressive files) stay within this;
  // past it the decoder fails instead of taking memory a header asked for.
  info.mem->max_memory_to_use = DRUX_JPEG_DECODER_MEMORY;
  jpeg_read_header(&info, TRUE);
  // A damaged header can claim any size up to 65535 x 65535: refused before
  // anything of that size is allocated.
  unsigned long iw = info.image_width, ih = info.image_height;
  if (iw > DRUX_MAX_IMAGE_SIDE || ih > DRUX_MAX_IMAGE_SIDE || iw * ih > DRUX_MAX_IMAGE_PIXELS) {
    jpeg_destroy_decompress(&info);
    fclose(file);
    char limit[96];
    if (iw > DRUX_MAX_IMAGE_SIDE || ih > DRUX_MAX_IMAGE_SIDE)
      snprintf(limit, sizeof(limit), "a side of at most %d pixels", DRUX_MAX_IMAGE_SIDE);
    else
      snprintf(limit, sizeof(limit), "%lu pixels in all, at most %d", iw * ih, DRUX_MAX_IMAGE_PIXELS);
    druxReportFatalf(report, "image too large: %s is %lu x %lu pixels (%s)", path, iw, ih, limit);
    return placeholderImage(width, height, report);
  }
  // Greyscale files come out as RGB like every other image; CMYK and YCCK
  // ones are read as CMYK and brought to RGB below. libjpeg converts
  // nothing else to RGB.
  J_COLOR_SPACE space = info.jpeg_color_space;
  int cmyk = space == JCS_CMYK || space == JCS_YCCK;
  if (!cmyk && space != JCS_GRAYSCALE && space != JCS_RGB && space != JCS_YCbCr) {
    int components = info.num_components;
    jpeg_destroy_decompress(&info);
    fclose(file);
    druxReportFatalf(report, "error decoding JPEG %s: its colour space (%s, %d components) cannot be shown", path,
                     space == JCS_UNKNOWN ? "unknown" : "unsupported", components);
    return placeholderImage(width, height, report);
  }
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  // Adobe's files store CMYK inverted (255 is no ink); others store ink.
  int inverted = info.saw_Adobe_marker;
  jpeg_start_decompress(&info);

  int w = (int)info.output_width, h = (int)info.output_height;
  JSAMPARRAY row = (*info.mem->alloc_sarray)((j_common_ptr)&info, JPOOL_IMAGE,
                                              info.output_width * info.output_components, 1);
  rgb = (unsigned char *)druxReportMalloc(report, (size_t)w * h * 3);
  if (!rgb) {
    jpeg_destroy_decompress(&info);
    fclose(file);
    return placeholderImage(width, height, report);
  }
  while (info.output_scanline < info.output_height) {
    unsigned y = info.output_scanline;
    jpeg_read_scanlines(&info, row, 1);
    unsigned char *out = rgb + (size_t)y * w * 3;
    if (cmyk)
      cmykToRGB(row[0], out, w, inverted);
    else
      memcpy(out, row[0], (size_t)w * 3);
  }
  *width = w;
  *height = h;
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  fclose(file);
  return rgb;
}

Texture *druxLoadTexture(const char *colourPath, const char *alphaPath, unsigned flags)
{
  Texture *texture = (Texture *)druxMalloc(sizeof(Texture));
  if (!texture) return nullptr;
  if (!colourPath && !alphaPath) {
    druxFatal("stoopid");
    colourPath = nullptr;   // under the override: a white 1 x 1 texture
  }
  druxImage image = druxTextureImage(colourPath, alphaPath, nullptr);
  return druxImageTexture(texture, &image, flags);
}

druxImage druxTextureImage(const char *colourPath, const char *alphaPath, druxReport *report)
{
  return druxTextureImageKeep(colourPath, alphaPath, report, nullptr);
}

druxImage druxTextureImageKeep(const char *colourPath, const char *alphaPath, druxReport *report,
                               unsigned char **colourRGB)
{
  int width = 1, height = 1;
  unsigned char *alpha = nullptr;
  if (alphaPath) alpha = druxDecodeJPEG(alphaPath, &width, &height, report);
  int alphaWidth = width, alphaHeight = height;

  unsigned char *colour;
  if (colourPath) {
    colour = druxDecodeJPEG(colourPath, &width, &height, report);
  } else {
    colour = (unsigned char *)druxReportMalloc(report, (size_t)width * height * 3);
    if (colour) memset(colour, 255, (size_t)width * height * 3);
  }
  // The alpha bytes are read with the colour image's layout, so a pair of
  // different sizes cannot be combined.
  if (alpha && (alphaWidth != width || alphaHeight != height)) {
    druxReportFatalf(report, "alpha image %s is %d x %d but colour image %s is %d x %d", alphaPath, alphaWidth,
                     alphaHeight, colourPath, width, height);
    free(alpha);
    alpha = nullptr;
  }

  size_t pixels = (size_t)width * height;
  unsigned char *rgba = (unsigned char *)druxReportMalloc(report, pixels * 4);
  if (rgba) {
    memset(rgba, 255, pixels * 4);
    if (colour) {
      for (size_t i = 0; i < pixels; i++) {
        rgba[i * 4 + 0] = colour[i * 3 + 0];
        rgba[i * 4 + 1] = colour[i * 3 + 1];
        rgba[i * 4 + 2] = colour[i * 3 + 2];
        rgba[i * 4 + 3] = alpha ? alpha[i * 3] : 255;
      }
    }
  }
  if (colourRGB)
    *colourRGB = colour;
  else
    free(colour);
  free(alpha);
  return druxImage{rgba, width, height};
}

Texture *druxImageTexture(Texture *texture, druxImage *image, unsigned flags)
{
  int width = image->width, height = image->height;
  glGenTextures(1, &texture->name);
  texture->flags = flags;
  texture->width = width;
  texture->height = height;
  texture->scale[0] = texture->scale[1] = texture->scale[2] = 1.0f;
  glBindTexture(GL_TEXTURE_2D, texture->name);
  if (image->rgba) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (flags & TEX_NOMIPMAP)
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image->rgba);
    else
      druxGluMipmaps(width, height, image->rgba);
  }
  // The driver holds its own copy now.
  free(image->rgba);
  image->rgba = nullptr;
  druxLoadingStep();
  return texture;
}

void druxGluMipmaps(int width, int height, const unsigned char *rgba)
{
  auto powerOfTwo = [](int n) { return n > 0 && (n & (n - 1)) == 0; };
  if (powerOfTwo(width) && powerOfTwo(height)) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return;
  }
  size_t bytes = (size_t)width * height * 4;
  unsigned char *spare = (unsigned char *)druxMalloc(bytes + 4);
  if (!spare) return;   // under the override: the texture stays empty
  memcpy(spare, rgba, bytes);
  memset(spare + bytes, 0, 4);
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, spare);
  free(spare);
}
