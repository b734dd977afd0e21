// Procedural textures, the engine's windowed-sinc mipmap builder and the
// scratch arena it runs in.
#pragma once
#include <stddef.h>
#include "drux_types.h"

Texture *druxNoiseTexture(int width, int height, unsigned flags);
Texture *druxGreyNoiseTexture(int width, int height, int low, int high, unsigned flags);
Texture *druxNoiseVolume(int width, int height, int depth, unsigned flags);
Texture *druxSolidTexture(int width, int height, int r, int g, int b, int a, unsigned flags);
// Uploads level 0 and every smaller level to the bound 2D texture; overwrites rgba.
void druxBuildMipmaps(int width, int height, unsigned char *rgba);

void *tempmalloc(size_t size);   // tempmalloc(0) marks the top
void tmpfree(void *pointer);
