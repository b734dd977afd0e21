// Immediate mode: glBegin/glEnd vertices gathered with the current colour
// and the first two texture coordinate sets (what the engine sends inside
// a primitive), split into triangles where ES has no such primitive, and
// streamed into a buffer that a vertex array object of the layer's reads
// at fixed offsets, so a draw needs no pointer changes. The same vertices
// drawn again (a full-screen quad, pass after pass) are not copied again.
#include <string.h>
#include <vector>
#include "gles_context.h"
#include "gles_draw.h"
#include "gles_error.h"
#include "gles_lists.h"
#include "gles_primitive.h"
#include "gles_stream.h"

namespace {

struct Vertex {
  float position[4];
  float color[4];
  float texCoord[2][4];
};

constexpr int CARRIED_UNITS = 2;   // texture sets stored per vertex
constexpr size_t STREAM_BYTES = 1 << 20;
constexpr uint32_t ARRAYS = (1u << GLES_ATTR_POSITION) | (1u << GLES_ATTR_COLOR) |
                            (1u << GLES_ATTR_TEXCOORD0) | (1u << (GLES_ATTR_TEXCOORD0 + 1));

struct {
  GLenum mode;
  int inside;
  std::vector<Vertex> vertices;   // as sent
  std::vector<Vertex> drawn;      // as drawn (triangles for quads and polygons)
  std::vector<int> order;
  GlesStream stream;
  GLuint vao;
  uint32_t enabled;
  // The last vertices written to the stream, for reuse.
  std::vector<Vertex> last;
  size_t lastFirst;
  uint32_t lastStorage;
  int lastValid;
} state;

}  // namespace

void glesImmediateInit(void)
{
  glesStreamCreate(&state.stream, GL_ARRAY_BUFFER, STREAM_BYTES);
  glGenVertexArrays(1, &state.vao);
  glesBindVertexArray(state.vao);
  glesBindArrayBuffer(state.stream.buffer);
  const GLsizei stride = sizeof(Vertex);
  glVertexAttribPointer(GLES_ATTR_POSITION, 4, GL_FLOAT, GL_FALSE, stride, (const void *)offsetof(Vertex, position));
  glVertexAttribPointer(GLES_ATTR_COLOR, 4, GL_FLOAT, GL_FALSE, stride, (const void *)offsetof(Vertex, color));
  for (int u = 0; u < CARRIED_UNITS; u++)
    glVertexAttribPointer((GLuint)(GLES_ATTR_TEXCOORD0 + u), 4, GL_FLOAT, GL_FALSE, stride,
                          (const void *)(offsetof(Vertex, texCoord) + sizeof(float) * 4 * (size_t)u));
  state.enabled = 0;
  state.lastValid = 0;
  state.inside = 0;
  state.vertices.reserve(64);
}

void glesImmediateShutdown(void)
{
  glesBindVertexArray(0);
  if (state.vao) glDeleteVertexArrays(1, &state.vao);
  state.vao = 0;
  glesStreamDestroy(&state.stream);
  state.vertices.clear();
  state.drawn.clear();
  state.last.clear();
  state.lastValid = 0;
}

void glesBegin(GLenum mode)
{
  if (state.inside) {
    glesSetError(GL_INVALID_OPERATION);
    return;
  }
  if (!glesPrimitiveValid(mode)) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  if (glesListCompiling()) glesUnsupported("glBegin inside a display list (the layer records array draws)");
  state.mode = mode;
  state.inside = 1;
  state.vertices.clear();
}

void glesVertex2f(GLfloat x, GLfloat y)
{
  if (!state.inside) return;   // outside a primitive GL ignores it
  state.vertices.emplace_back();
  Vertex &v = state.vertices.back();
  v.position[0] = x;
  v.position[1] = y;
  v.position[2] = 0;
  v.position[3] = 1;
  memcpy(v.color, glesServer.color, sizeof(v.color));
  memcpy(v.texCoord, glesServer.texCoord, sizeof(v.texCoord));
}

void glesColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
  float *c = glesServer.color;
  c[0] = r;
  c[1] = g;
  c[2] = b;
  c[3] = a;
}

void glesColor3f(GLfloat r, GLfloat g, GLfloat b) { glesColor4f(r, g, b, 1.0f); }

void glesMultiTexCoord4f(GLenum unit, GLfloat s, GLfloat t, GLfloat r, GLfloat q)
{
  int u = glesUnitIndex(unit);
  if (u < 0) return;
  if (state.inside && u >= CARRIED_UNITS)
    glesUnsupported("texture coordinates of unit 2 and up inside glBegin/glEnd");
  float *tc = glesServer.texCoord[u];
  tc[0] = s;
  tc[1] = t;
  tc[2] = r;
  tc[3] = q;
}

void glesMultiTexCoord3f(GLenum unit, GLfloat s, GLfloat t, GLfloat r) { glesMultiTexCoord4f(unit, s, t, r, 1.0f); }
void glesMultiTexCoord2f(GLenum unit, GLfloat s, GLfloat t) { glesMultiTexCoord4f(unit, s, t, 0.0f, 1.0f); }
void glesTexCoord2f(GLfloat s, GLfloat t) { glesMultiTexCoord4f(GL_TEXTURE0, s, t, 0.0f, 1.0f); }

void glesEnd(void)
{
  if (!state.inside) {
    glesSetError(GL_INVALID_OPERATION);
    return;
  }
  state.inside = 0;
  GLenum mode = state.mode;
  int count = (int)state.vertices.size();
  const std::vector<Vertex> *drawn = &state.vertices;
  if (glesPrimitiveSplit(mode)) {
    int n = glesPrimitiveTriangleCount(mode, count);
    state.order.resize((size_t)n);
    glesPrimitiveTriangles(mode, count, state.order.data());
    state.drawn.resize((size_t)n);
    for (int i = 0; i < n; i++) state.drawn[(size_t)i] = state.vertices[(size_t)state.order[(size_t)i]];
    drawn = &state.drawn;
    count = n;
  }
  if (count == 0) return;
  uint32_t reads = glesDrawSetup(mode);
  if (!reads) return;
  size_t bytes = sizeof(Vertex) * (size_t)count;
  size_t first;
  if (state.lastValid && state.lastStorage == state.stream.storage && state.last.size() == (size_t)count &&
      memcmp(state.last.data(), drawn->data(), bytes) == 0) {
    first = state.lastFirst;
  } else {
    size_t at = glesStreamWrite(&state.stream, drawn->data(), bytes, sizeof(Vertex));
    first = at / sizeof(Vertex);
    state.last = *drawn;
    state.lastFirst = first;
    // A replaced storage leaves the fixed pointers on the same buffer name.
    state.lastStorage = state.stream.storage;
    state.lastValid = 1;
  }
  glesBindVertexArray(state.vao);
  uint32_t arrays = reads & ARRAYS;
  glesEnableArrays(&state.enabled, arrays);
  glesDrawConstants(reads, arrays);
  glDrawArrays(glesPrimitiveMode(mode), (GLint)first, count);
}
