// Procedural textures, the engine's windowed-sinc mipmap builder and the
// scratch arena it runs in.
#pragma once
#include <stddef.h>
#include "drux_types.h"

Texture *druxNoiseTexture(int width, int height, unsigned flags);
Texture *druxGreyNoiseTexture(int width, int height, int low, int high, unsigned flags);
Texture *druxNoiseVolume(int width, int height, int depth, unsigned flags);
Texture *druxSolidTexture(int width, int height, int r, int g, int b, int a, unsigned flags);
// The noise textures in two halves, so the texels can be made on a loader
// thread: the texels (random draws from *rng, messages to `report`, null
// when the size is refused), then on the main thread the texture (the
// engine's chain or GLU's for mipmaps, as the creators above use) with one
// loading step; the texels are freed there.
struct druxReport;
unsigned char *druxNoiseTexels(int width, int height, unsigned *rng, druxReport *report);
unsigned char *druxGreyNoiseTexels(int width, int height, int low, int high, unsigned *rng, druxReport *report);
unsigned char *druxNoiseVolumeTexels(int width, int height, int depth, unsigned *rng, druxReport *report);
Texture *druxTexelTexture(int width, int height, unsigned char *rgba, unsigned flags, int engineChain);
Texture *druxTexelVolume(int width, int height, int depth, unsigned char *rgba, unsigned flags);

// Uploads level 0 and every smaller level to the bound 2D texture; overwrites rgba.
void druxBuildMipmaps(int width, int height, unsigned char *rgba);

void *tempmalloc(size_t size);   // tempmalloc(0) marks the top
void tmpfree(void *pointer);
