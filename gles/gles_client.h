// Client state: the vertex arrays as glVertexPointer and friends describe
// them, the client's texture unit, the array-buffer binding and the pixel
// store (what glPushClientAttrib saves).
#pragma once
#include <stdint.h>
#include "gles_state.h"

struct GlesArray {
  uint8_t enabled;
  GLint size;
  GLenum type;
  GLsizei stride;        // as given (0: tightly packed)
  const void *pointer;   // an offset when buffer is not 0
  GLuint buffer;         // the array buffer bound when the pointer was set
};

struct GlesClient {
  GlesArray arrays[GLES_ATTRS];   // by attribute slot
  GLuint clientUnit;
  GLuint arrayBuffer;   // the engine's GL_ARRAY_BUFFER binding
  GLint packAlignment, unpackAlignment;
};

extern GlesClient glesClient;

void glesClientReset(void);
// Bytes of one component of a vertex array type; 0 for types not carried.
int glesTypeSize(GLenum type);
