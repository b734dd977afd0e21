// Texture objects: what the layer knows of each (size, defined levels, the
// ES format standing in for the GL one, sampling parameters), the formats
// without an ES equal, and the pixel store.
#pragma once
#include <stdint.h>
#include "gles_es.h"

// How a GL format is stored in ES.
enum {
  GLES_KIND_PLAIN,       // the same format
  GLES_KIND_ALPHA,       // GL_ALPHA8 as RGBA8 with colour 0 (ES cannot render to alpha)
  GLES_KIND_LUMINANCE_FLOAT,   // GL_LUMINANCE32F_ARB as R32F: reads give (L, 0, 0, 1)
  GLES_KIND_FLOAT        // RGBA32F
};

struct GlesTexParams {
  GLenum minFilter, magFilter, wrapS, wrapT, wrapR;
};

// 1 when the texture named is complete for the target, as GL decides it
// (level 0 defined; every level when the minifying filter uses mipmaps).
int glesTextureComplete(GLuint name, GLenum target);
// GLES_KIND_* of a texture (GLES_KIND_PLAIN for unknown names).
int glesTextureKind(GLuint name);
// Its sampling parameters; 0 for unknown names.
int glesTextureGetParams(GLuint name, GlesTexParams *out);
// Gives a texture bound on a unit back its saved parameters (the
// attribute stack's GL_TEXTURE_BIT).
void glesTextureSetParams(int unit, GLenum target, GLuint name, const GlesTexParams *params);
// Binds on the unit in ES and in the compatibility state.
void glesTextureBind(int unit, GLenum target, GLuint name);
// The pixel store as the engine set it, given to ES before a transfer.
void glesApplyUnpack(void);
void glesApplyPack(void);
// Whether ES filters float textures linearly (OES_texture_float_linear).
void glesTextureInit(int floatLinear);
void glesTextureShutdown(void);
