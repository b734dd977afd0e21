// JPEG images and textures made from them (colour plus optional alpha image).
#pragma once
#include "drux_types.h"

// Largest image accepted: each side, and the whole (4096 x 4096), so a
// damaged header cannot make the loader take gigabytes. The memory libjpeg
// may use for itself is capped as well.
constexpr int DRUX_MAX_IMAGE_SIDE = 8192;
constexpr int DRUX_MAX_IMAGE_PIXELS = 4096 * 4096;
constexpr long DRUX_JPEG_DECODER_MEMORY = 160L * 1024 * 1024;

struct druxReport;

// RGB buffer (width * height * 3, top row first), freed by the caller with free().
unsigned char *druxReadJPEG(const char *path, int *width, int *height);
Texture *druxLoadTexture(const char *colourPath, const char *alphaPath, unsigned flags);

// The same in two halves, so the decoding can run on a loader thread:
// druxDecodeJPEG is druxReadJPEG with its messages going to `report` (null:
// shown at once); druxTextureImage makes the RGBA texels druxLoadTexture
// uploads (colour image, or white without one; alpha from the red of the
// alpha image, or 255); druxImageTexture (main thread) uploads them into
// `texture`, frees them and draws one loading step.
struct druxImage {
  unsigned char *rgba;   // width * height * 4, top row first; null after a failed allocation
  int width, height;
};
unsigned char *druxDecodeJPEG(const char *path, int *width, int *height, druxReport *report);
druxImage druxTextureImage(const char *colourPath, const char *alphaPath, druxReport *report);
// The same, handing the decoded colour image (RGB, the texels' size) to the
// caller instead of freeing it.
druxImage druxTextureImageKeep(const char *colourPath, const char *alphaPath, druxReport *report,
                               unsigned char **colourRGB);
Texture *druxImageTexture(Texture *texture, druxImage *image, unsigned flags);

// gluBuild2DMipmaps of an RGBA8 image into the bound 2D texture. GLU's
// scaler reads one texel past the last row (of weight 0) when it rescales
// an image whose width is a power of two and whose height is not; an image
// GLU rescales goes to it from a copy with that texel to spare.
void druxGluMipmaps(int width, int height, const unsigned char *rgba);
