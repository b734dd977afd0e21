// JPEG images and textures made from them (colour plus optional alpha image).
#pragma once
#include "drux_types.h"

// RGB buffer (width * height * 3, top row first), freed by the caller with free().
unsigned char *druxReadJPEG(const char *path, int *width, int *height);
Texture *druxLoadTexture(const char *colourPath, const char *alphaPath, unsigned flags);
