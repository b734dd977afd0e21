// GLSL 1.10 (as the engine's shaders are written) to "#version 300 es".
// The built-in attributes become inputs at the layer's fixed slots, the
// built-in matrices uniforms the draw path feeds, the built-in varyings
// plain outputs and inputs, gl_FragColor and gl_FragData[n] two outputs
// (gl_FragColor written to both, as GL writes it to every draw buffer),
// texture2D and friends ES's texture functions. The shader's main is
// renamed and called from a main of the layer's, which clamps the vertex
// colour (as GL does) and, in a fragment stage, applies the alpha test.
#pragma once
#include <stdint.h>
#include <string>
#include "gles_es.h"

// Built-in varyings, as bits: colour and texture coordinate sets.
enum : uint32_t {
  GLES_VARYING_COLOR = 1u << 0,
  GLES_VARYING_TEXCOORD0 = 1u << 1,   // ... eight sets
};

struct GlesTranslation {
  std::string text;
  uint32_t attributes;   // vertex stage: attribute slots read
  uint64_t uniforms;     // built-in uniforms used (1 << GLES_U_*)
  uint32_t varyings;     // built-in varyings written (vertex) or read (fragment)
};

struct GlesTranslateOptions {
  // Fragment stage: the built-in varyings the vertex stage writes; a read
  // of any other reads a constant (texture coordinates: the point sprite's
  // coordinate, as coordinate replacement gives it).
  uint32_t vertexVaryings;
  // Fragment stage: the alpha test (GL_ALWAYS for none).
  GLenum alphaFunc;
};

// A shader's own name as the translation spells it: words that ES keeps
// for itself get a prefix ("sample" -> "gles_x_sample"), array and member
// suffixes kept. Returns name itself when it is unchanged.
const char *glesTranslatedName(const char *name, std::string *buffer);
// The shader's spelling of a translated name (the prefix taken off).
const char *glesShaderName(const char *translated);

// Translates one stage. On failure returns 0 with the reason in error.
int glesTranslate(GLenum stage, const char *source, const GlesTranslateOptions *options, GlesTranslation *out,
                  std::string *error);
