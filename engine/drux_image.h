// JPEG images and textures made from them (colour plus optional alpha image).
#pragma once
#include "drux_types.h"

// Largest image accepted: each side, and the whole (4096 x 4096), so a
// damaged header cannot make the loader take gigabytes. The memory libjpeg
// may use for itself is capped as well.
constexpr int DRUX_MAX_IMAGE_SIDE = 8192;
constexpr int DRUX_MAX_IMAGE_PIXELS = 4096 * 4096;
constexpr long DRUX_JPEG_DECODER_MEMORY = 160L * 1024 * 1024;

// RGB buffer (width * height * 3, top row first), freed by the caller with free().
unsigned char *druxReadJPEG(const char *path, int *width, int *height);
Texture *druxLoadTexture(const char *colourPath, const char *alphaPath, unsigned flags);
