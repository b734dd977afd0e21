// Streaming ES buffers (see gles_stream.h).
#include "gles_draw.h"   // glesBindArrayBuffer: the shadowed array-buffer binding
#include "gles_stream.h"

static void bind(const GlesStream *s)
{
  if (s->target == GL_ARRAY_BUFFER)
    glesBindArrayBuffer(s->buffer);
  else
    glBindBuffer(s->target, s->buffer);
}

void glesStreamCreate(GlesStream *s, GLenum target, size_t size)
{
  *s = GlesStream{};
  s->target = target;
  s->size = size;
  glGenBuffers(1, &s->buffer);
  bind(s);
  glBufferData(target, (GLsizeiptr)size, nullptr, GL_STREAM_DRAW);
}

void glesStreamDestroy(GlesStream *s)
{
  if (s->buffer) {
    if (s->target == GL_ARRAY_BUFFER) glesForgetArrayBuffer(s->buffer);
    glDeleteBuffers(1, &s->buffer);
  }
  *s = GlesStream{};
}

size_t glesStreamWrite(GlesStream *s, const void *data, size_t bytes, size_t align)
{
  size_t at = (s->offset + align - 1) / align * align;
  bind(s);
  if (at + bytes > s->size) {
    // A larger piece than the ring: the ring grows to twice its size.
    while (bytes > s->size) s->size *= 2;
    glBufferData(s->target, (GLsizeiptr)s->size, nullptr, GL_STREAM_DRAW);
    s->storage++;
    at = 0;
  }
  glBufferSubData(s->target, (GLintptr)at, (GLsizeiptr)bytes, data);
  s->offset = at + bytes;
  return at;
}
