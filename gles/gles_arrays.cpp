// Client arrays, buffer objects and array draws. WebGL has no client-side
// vertex arrays: arrays in client memory are copied into a streaming
// buffer for each draw; arrays in buffer objects are pointed at directly.
#include <string.h>
#include <vector>
#include "gles_arrays.h"
#include "gles_draw.h"
#include "gles_error.h"
#include "gles_lists.h"
#include "gles_primitive.h"
#include "gles_stream.h"

// Vertex arrays set through the client calls are only recorded in glesClient; ES sees them at draw
// time. A draw call checks its arguments, binds one vertex array object kept for array draws,
// points the slots the program reads at buffer objects or at fresh copies in a streaming buffer,
// and then issues the ES draw. Indices always go through a second streaming buffer as unsigned
// ints, and primitive modes ES lacks are turned into triangles on the way. The pointers last sent
// to ES are remembered so that unchanged ones are not sent again, which means deleting a buffer
// must also drop them. glesArraysInit has to run before any draw, with a context current.
GlesClient glesClient;

// The pointer ES has for one slot of the array vertex object.
struct Pointer {
  GLuint buffer;
  GLint size;
  GLenum type;
  GLboolean normalized;
  GLsizei stride;
  size_t offset;
};

// Mirrors what the vertex array object holds in ES: `enabled` is the slot mask handed to
// glesEnableArrays, `sent` the last pointer per slot. Changing that object outside this
// bookkeeping would make point() skip a call that is needed. `scratch` keeps its memory between
// draws.
static struct {
  GLuint vao;
  uint32_t enabled;
  Pointer sent[GLES_ATTRS];
  GlesStream vertices, indices;
  std::vector<unsigned char> scratch;
} state;

// Initial sizes: 1 MiB for vertices and a quarter of that, 256 KiB, for indices.
static const size_t STREAM_BYTES = 1 << 20;

// Back to GL's initial client state: all arrays off, no buffer bound, texture unit 0, four floats
// per element, pixel rows aligned to 4 bytes.
void glesClientReset(void)
{
  memset(&glesClient, 0, sizeof(glesClient));
  for (GlesArray &a : glesClient.arrays) {
    a.size = 4;
    a.type = GL_FLOAT;
  }
  // glNormalPointer has no size argument; a normal is always three components.
  glesClient.arrays[GLES_ATTR_NORMAL].size = 3;
  glesClient.packAlignment = glesClient.unpackAlignment = 4;
}

static void forgetPointers(void)
{
  for (Pointer &p : state.sent) {
    p = Pointer{};
    // No buffer object is expected to have this name, so the next point() for the slot cannot
    // match and sends its pointer.
    p.buffer = (GLuint)-1;
  }
}

void glesArraysInit(void)
{
  glGenVertexArrays(1, &state.vao);
  state.enabled = 0;
  forgetPointers();
  // The element array binding belongs to the bound vertex array object, so ours is bound before
  // the index stream is created.
  glesBindVertexArray(state.vao);
  glesStreamCreate(&state.vertices, GL_ARRAY_BUFFER, STREAM_BYTES);
  glesStreamCreate(&state.indices, GL_ELEMENT_ARRAY_BUFFER, STREAM_BYTES / 4);
}

void glesArraysShutdown(void)
{
  glesStreamDestroy(&state.vertices);
  glesBindVertexArray(0);
  glesStreamDestroy(&state.indices);
  if (state.vao) glDeleteVertexArrays(1, &state.vao);
  state.vao = 0;
  state.scratch.clear();
  state.scratch.shrink_to_fit();
}

// Bytes per component. 0 marks a type the layer does not carry, and callers use it as the validity
// test.
int glesTypeSize(GLenum type)
{
  switch (type) {
  case GL_FLOAT: return 4;
  case GL_UNSIGNED_BYTE: return 1;
  default: return 0;
  }
}

// Stride 0 means tightly packed in GL, so the real step is computed: two floats give 8 bytes,
// three unsigned bytes give 3.
size_t glesArrayStride(const GlesArray *a)
{
  return a->stride ? (size_t)a->stride : (size_t)a->size * (size_t)glesTypeSize(a->type);
}

// Reads one element from client memory as four floats. It returns 0 and leaves `out` alone when
// the array lives in a buffer object, has no pointer or has an unknown type.
int glesArrayFetch(int slot, const GlesArray *a, size_t index, float out[4])
{
  if (a->buffer || !a->pointer || !glesTypeSize(a->type)) return 0;
  // Components the array does not supply take GL's defaults 0, 0, 0, 1, so a three-component
  // colour gets alpha 1.
  out[0] = out[1] = out[2] = 0;
  out[3] = 1;
  const unsigned char *at = (const unsigned char *)a->pointer + index * glesArrayStride(a);
  // Colour bytes are scaled to 0..1 (255 becomes 1.0, 51 becomes 0.2); bytes in other slots keep
  // their value. point() applies the same rule through its normalized flag.
  for (int c = 0; c < a->size; c++) {
    if (a->type == GL_FLOAT)
      memcpy(&out[c], at + 4 * c, 4);
    else
      out[c] = slot == GLES_ATTR_COLOR ? at[c] / 255.0f : (float)at[c];
  }
  return 1;
}

void glesClientActiveTexture(GLenum unit)
{
  int u = glesUnitIndex(unit);
  if (u >= 0) glesClient.clientUnit = (GLuint)u;
}

// Texture coordinates resolve to the slot of the current client unit, so glesClientActiveTexture
// must come before the enable or disable call it is meant for.
static GlesArray *arrayOf(GLenum array)
{
  switch (array) {
  case GL_VERTEX_ARRAY: return &glesClient.arrays[GLES_ATTR_POSITION];
  case GL_NORMAL_ARRAY: return &glesClient.arrays[GLES_ATTR_NORMAL];
  case GL_COLOR_ARRAY: return &glesClient.arrays[GLES_ATTR_COLOR];
  case GL_TEXTURE_COORD_ARRAY: return &glesClient.arrays[GLES_ATTR_TEXCOORD0 + glesClient.clientUnit];
  default: glesSetError(GL_INVALID_ENUM); return nullptr;
  }
}

void glesEnableClientState(GLenum array)
{
  GlesArray *a = arrayOf(array);
  if (a) a->enabled = 1;
}

void glesDisableClientState(GLenum array)
{
  GlesArray *a = arrayOf(array);
  if (a) a->enabled = 0;
}

// A rejected call leaves the slot's earlier pointer in place.
static void setPointer(int slot, GLint size, GLenum type, GLsizei stride, const void *pointer)
{
  if (!glesTypeSize(type)) {
    glesUnsupported("a vertex array type other than GL_FLOAT (or bytes for colours)");
    return;
  }
  if (stride < 0 || size < 1 || size > 4) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  GlesArray &a = glesClient.arrays[slot];
  a.size = size;
  a.type = type;
  a.stride = stride;
  a.pointer = pointer;
  // The buffer is latched here, as in GL: binding another one later does not affect this array.
  // With a buffer, `pointer` is a byte offset into it; with 0 it is a client address that is read
  // at draw time.
  a.buffer = glesClient.arrayBuffer;
}

void glesVertexPointer(GLint size, GLenum type, GLsizei stride, const void *pointer)
{
  if (size < 2) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  setPointer(GLES_ATTR_POSITION, size, type, stride, pointer);
}

void glesNormalPointer(GLenum type, GLsizei stride, const void *pointer)
{
  setPointer(GLES_ATTR_NORMAL, 3, type, stride, pointer);
}

void glesColorPointer(GLint size, GLenum type, GLsizei stride, const void *pointer)
{
  if (size < 3) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  setPointer(GLES_ATTR_COLOR, size, type, stride, pointer);
}

void glesTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void *pointer)
{
  setPointer(GLES_ATTR_TEXCOORD0 + (int)glesClient.clientUnit, size, type, stride, pointer);
}

void glesGenBuffers(GLsizei n, GLuint *buffers)
{
  if (n < 0) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  glGenBuffers(n, buffers);
}

void glesBindBuffer(GLenum target, GLuint buffer)
{
  if (target != GL_ARRAY_BUFFER) {
    // The engine draws indices from client memory only.
    glesUnsupported("buffer targets other than GL_ARRAY_BUFFER");
    return;
  }
  // Only recorded. The ES binding is made when glesBufferData or point() needs it.
  glesClient.arrayBuffer = buffer;
}

void glesBufferData(GLenum target, GLsizeiptr size, const void *data, GLenum usage)
{
  if (target != GL_ARRAY_BUFFER || !glesClient.arrayBuffer) {
    glesSetError(target != GL_ARRAY_BUFFER ? GL_INVALID_ENUM : GL_INVALID_OPERATION);
    return;
  }
  glesBindArrayBuffer(glesClient.arrayBuffer);
  glBufferData(GL_ARRAY_BUFFER, size, data, usage);
}

void glesDeleteBuffers(GLsizei n, const GLuint *buffers)
{
  if (n < 0) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  for (GLsizei i = 0; i < n; i++) {
    GLuint b = buffers[i];
    // GL ignores name 0, and here 0 stands for client memory.
    if (!b) continue;
    if (glesClient.arrayBuffer == b) glesClient.arrayBuffer = 0;
    for (GlesArray &a : glesClient.arrays)
      if (a.buffer == b) a.buffer = 0;
    // GL may hand out the same name again. Without this, a new buffer with an equal layout would
    // look already sent, and the slot would keep pointing at the old one.
    for (Pointer &p : state.sent)
      if (p.buffer == b) p.buffer = (GLuint)-1;
    glesForgetArrayBuffer(b);
  }
  glDeleteBuffers(n, buffers);
}

// Points a slot of the array vertex object at a buffer, unless it is
// pointed there already.
static void point(int slot, GLuint buffer, const GlesArray &a, size_t offset, GLsizei stride)
{
  Pointer want = {buffer, a.size, a.type, (GLboolean)(a.type == GL_UNSIGNED_BYTE && slot == GLES_ATTR_COLOR),
                  stride, offset};
  Pointer &sent = state.sent[slot];
  if (want.buffer == sent.buffer && want.size == sent.size && want.type == sent.type &&
      want.normalized == sent.normalized && want.stride == sent.stride && want.offset == sent.offset)
    return;
  // glVertexAttribPointer captures the buffer bound to GL_ARRAY_BUFFER at the time of the call, so
  // the bind comes first.
  glesBindArrayBuffer(buffer);
  glVertexAttribPointer((GLuint)slot, a.size, a.type, want.normalized, stride, (const void *)offset);
  sent = want;
}

// The enabled arrays the program reads, pointed at for vertices from
// `base` on: buffer arrays directly, client arrays copied (count vertices).
// Returns the slots set; `shifted` tells whether vertex `base` is now 0.
static uint32_t pointArrays(uint32_t reads, size_t base, size_t count, int *shifted)
{
  uint32_t slots = 0;
  int client = 0;
  // A first pass of its own, because one client array anywhere changes the offsets of all the
  // buffer arrays too.
  for (int slot = 0; slot < GLES_ATTRS; slot++) {
    const GlesArray &a = glesClient.arrays[slot];
    if (!a.enabled || !(reads & (1u << slot))) continue;
    slots |= 1u << slot;
    client |= !a.buffer;
  }
  // With a client array among them every array starts at `base`.
  *shifted = client;
  for (int slot = 0; slot < GLES_ATTRS; slot++) {
    if (!(slots & (1u << slot))) continue;
    const GlesArray &a = glesClient.arrays[slot];
    size_t stride = glesArrayStride(&a);
    if (a.buffer) {
      point(slot, a.buffer, a, (size_t)a.pointer + (client ? base * stride : 0), (GLsizei)a.stride);
      continue;
    }
    size_t element = (size_t)a.size * (size_t)glesTypeSize(a.type);
    // The last vertex counts only its element, not a full stride, so nothing past the caller's
    // array is read. Four vertices of three floats at stride 20 take 3 * 20 + 12 = 72 bytes. This
    // needs count of at least 1, which begin() ensures.
    size_t bytes = (count - 1) * stride + element;
    size_t at = glesStreamWrite(&state.vertices, (const unsigned char *)a.pointer + base * stride, bytes, 4);
    point(slot, state.vertices.buffer, a, at, (GLsizei)a.stride);
  }
  return slots;
}

// Common start of an array draw: 0 when nothing is to be drawn.
static uint32_t begin(GLenum mode, GLsizei count)
{
  if (count < 0) {
    glesSetError(GL_INVALID_VALUE);
    return 0;
  }
  if (!glesPrimitiveValid(mode)) {
    glesSetError(GL_INVALID_ENUM);
    return 0;
  }
  // Without a position array nothing is drawn, and it is not an error.
  if (count == 0 || !glesClient.arrays[GLES_ATTR_POSITION].enabled) return 0;
  uint32_t reads = glesDrawSetup(mode);
  if (!reads) return 0;
  glesBindVertexArray(state.vao);
  return reads;
}

void glesDrawArrays(GLenum mode, GLint first, GLsizei count)
{
  if (glesListCompiling()) {
    glesListRecordArrays(mode, first, count);
    return;
  }
  if (first < 0) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  uint32_t reads = begin(mode, count);
  if (!reads) return;
  int shifted = 0;
  uint32_t arrays = pointArrays(reads, (size_t)first, (size_t)count, &shifted);
  glesEnableArrays(&state.enabled, arrays);
  glesDrawConstants(reads, arrays);
  // After a shift vertex `first` sits at 0; adding `first` again would read past the copied
  // vertices.
  GLint start = shifted ? 0 : first;
  if (!glesPrimitiveSplit(mode)) {
    glDrawArrays(mode, start, count);
    return;
  }
  int n = glesPrimitiveTriangleCount(mode, count);
  if (!n) return;
  state.scratch.resize((size_t)n * sizeof(int));
  int *order = (int *)state.scratch.data();
  glesPrimitiveTriangles(mode, count, order);
  // The triangle order counts from 0, so it is moved to the first vertex: with only buffer arrays
  // and first = 8, entry 2 becomes 10.
  for (int i = 0; i < n; i++) order[i] += start;
  size_t at = glesStreamWrite(&state.indices, order, (size_t)n * sizeof(int), 4);
  glDrawElements(GL_TRIANGLES, n, GL_UNSIGNED_INT, (const void *)at);
}

// The default case is GL_UNSIGNED_INT, as glesDrawElements has turned away other types.
static size_t indexAt(GLenum type, const void *indices, GLsizei i)
{
  switch (type) {
  case GL_UNSIGNED_BYTE: return ((const GLubyte *)indices)[i];
  case GL_UNSIGNED_SHORT: return ((const GLushort *)indices)[i];
  default: return ((const GLuint *)indices)[i];
  }
}

void glesDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices)
{
  if (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  if (!indices) {
    glesUnsupported("glDrawElements with indices in a buffer object");
    return;
  }
  if (glesListCompiling()) {
    glesListRecordElements(mode, count, type, indices);
    return;
  }
  uint32_t reads = begin(mode, count);
  if (!reads) return;
  // The vertices the indices reach, copied from `low` on; the indices are
  // rebased to them and split into triangles where ES has no such mode.
  size_t low = (size_t)-1, high = 0;
  // count is above 0 here, so `low` ends as a real index. Indices 7, 5, 9 give low 5 and high 9,
  // and five vertices are copied, including unused ones between.
  for (GLsizei i = 0; i < count; i++) {
    size_t v = indexAt(type, indices, i);
    if (v < low) low = v;
    if (v > high) high = v;
  }
  int shifted = 0;
  uint32_t arrays = pointArrays(reads, low, high - low + 1, &shifted);
  glesEnableArrays(&state.enabled, arrays);
  glesDrawConstants(reads, arrays);
  // With client arrays those indices become 2, 0, 4. With buffer arrays alone, base is 0 and they
  // stay as given.
  size_t base = shifted ? low : 0;
  int split = glesPrimitiveSplit(mode);
  int n = split ? glesPrimitiveTriangleCount(mode, count) : count;
  state.scratch.resize((size_t)(n + count) * sizeof(GLuint));
  GLuint *out = (GLuint *)state.scratch.data();
  if (split) {
    int *order = (int *)(out + n);
    glesPrimitiveTriangles(mode, count, order);
    for (int i = 0; i < n; i++) out[i] = (GLuint)(indexAt(type, indices, order[i]) - base);
  } else {
    for (GLsizei i = 0; i < count; i++) out[i] = (GLuint)(indexAt(type, indices, i) - base);
  }
  size_t at = glesStreamWrite(&state.indices, out, (size_t)n * sizeof(GLuint), 4);
  glDrawElements(split ? GL_TRIANGLES : mode, n, GL_UNSIGNED_INT, (const void *)at);
}
