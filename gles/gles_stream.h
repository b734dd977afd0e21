// Streaming ES buffers for data that is drawn once: immediate-mode
// vertices, client-memory arrays and indices. WebGL has no client-side
// arrays and no buffer mapping, so such data is copied in with
// glBufferSubData at a new offset each time; when the ring is full its
// storage is replaced (orphaned), so a draw still reading the old storage
// never waits.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include "gles_es.h"

struct GlesStream {
  GLuint buffer;
  GLenum target;       // GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER
  size_t size;
  size_t offset;       // where the next write may start
  uint32_t storage;    // counts replacements: an offset of an older storage is gone
};

void glesStreamCreate(GlesStream *stream, GLenum target, size_t size);
void glesStreamDestroy(GlesStream *stream);
// Copies the bytes in at an offset that is a multiple of align and returns
// that offset. The buffer is left bound to its target (an element stream
// must be written with the vertex array that uses it bound).
size_t glesStreamWrite(GlesStream *stream, const void *data, size_t bytes, size_t align);
