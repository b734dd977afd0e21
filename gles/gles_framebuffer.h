// Framebuffers and renderbuffers. Framebuffer 0 is the screen: the ES
// framebuffer the platform names (glesSetScreenFramebuffer), which is ES's
// own default framebuffer in a browser and a framebuffer object on a
// surfaceless context. Each framebuffer keeps its draw and read buffers
// as GL names them (GL_BACK for the screen).
#pragma once
#include "gles_es.h"

// The framebuffer the engine has bound (0 for the screen).
GLuint glesFramebufferCurrent(void);
// Its draw buffers (two; GL_NONE past the ones set) and read buffer.
void glesFramebufferGetDrawBuffers(GLenum out[2]);
GLenum glesFramebufferGetReadBuffer(void);
// 1 when the bound framebuffer's colour attachment stands in for an
// alpha-only texture (its colour channels stay masked).
int glesFramebufferAlphaOnly(void);
// The textures attached as colours 0 and 1 to the bound framebuffer (0 for
// none, and for the screen), kept as the bindings change.
extern GLuint glesTargetTextures[2];
// 1 when the texture is a colour attachment of the bound framebuffer.
static inline int glesFramebufferHasTexture(GLuint texture)
{
  return texture && (glesTargetTextures[0] == texture || glesTargetTextures[1] == texture);
}
// Binds the engine's framebuffer again for reading (after the layer read
// from one of its own).
void glesFramebufferRestoreRead(void);
// Width and height of the screen.
void glesScreenSize(int *width, int *height);
void glesFramebufferInit(void);
void glesFramebufferShutdown(void);
