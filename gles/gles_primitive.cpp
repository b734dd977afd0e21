// GL primitives in ES terms (see gles_primitive.h).
#include "gles_primitive.h"

// Maps GL draw modes to ES ones: quads and polygons become index lists of separate triangles,
// while the other accepted modes pass through. The triangle count gives the size the array must
// have before glesPrimitiveTriangles fills it.
int glesPrimitiveValid(GLenum mode)
{
  switch (mode) {
  case GL_POINTS:
  case GL_LINES:
  case GL_LINE_LOOP:
  case GL_LINE_STRIP:
  case GL_TRIANGLES:
  case GL_TRIANGLE_STRIP:
  case GL_TRIANGLE_FAN:
  case GL_QUADS:
  case GL_POLYGON: return 1;
  default: return 0;
  }
}

GLenum glesPrimitiveMode(GLenum mode) { return mode == GL_QUADS || mode == GL_POLYGON ? GL_TRIANGLES : mode; }

int glesPrimitiveSplit(GLenum mode) { return mode == GL_QUADS || mode == GL_POLYGON; }

int glesPrimitiveTriangleCount(GLenum mode, int count)
{
  // Integer division drops a trailing partial quad: 7 vertices make one quad, so 6 indices.
  if (mode == GL_QUADS) return count / 4 * 6;
  if (mode == GL_POLYGON) return count >= 3 ? (count - 2) * 3 : 0;
  return 0;
}

void glesPrimitiveTriangles(GLenum mode, int count, int *out)
{
  if (mode == GL_QUADS) {
    for (int q = 0; q + 3 < count; q += 4) {
      *out++ = q;
      *out++ = q + 1;
      *out++ = q + 3;
      *out++ = q + 1;
      *out++ = q + 2;
      *out++ = q + 3;
    }
    return;
  }
  for (int i = 0; i + 2 < count; i++) {
    *out++ = 0;
    *out++ = i + 1;
    *out++ = i + 2;
  }
}
