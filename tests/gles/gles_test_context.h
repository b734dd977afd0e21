// A real OpenGL ES 3 context for the layer's tests: the EGL backend's
// window (surfaceless Mesa) with the layer set up on it and its screen
// framebuffer bound.
#pragma once
#include <vector>
#include "gles_es.h"

// Opens a width x height screen; 1 on success.
int glesTestOpen(int width, int height);
void glesTestClose(void);
// RGBA bytes of a rectangle of the bound framebuffer, bottom row first.
std::vector<unsigned char> glesTestRead(int x, int y, int width, int height);
// One pixel of the bound framebuffer.
struct GlesPixel {
  int r, g, b, a;
};
GlesPixel glesTestPixel(int x, int y);
// A program of the layer's from GLSL 1.10 texts; 0 (with the logs on
// stderr) when it does not build.
GLuint glesTestProgram(const char *vertex, const char *fragment);
// The -1..1 square as one GL_QUADS primitive, texture coordinates 0..1 on
// units 0 and 1.
void glesTestSquare(void);
// A texture of RGBA bytes, width x height, nearest filtering, no mipmaps;
// left bound on the active unit.
GLuint glesTestTexture(int width, int height, const unsigned char *rgba);
// The same in any format (pixels may be null: contents undefined).
GLuint glesTestTextureOf(int width, int height, GLint internal, GLenum format, GLenum type, const void *pixels);
// Clears the screen to black and resets what the tests draw with: no
// program, identity matrices, viewport over the whole screen.
void glesTestFreshFrame(void);
