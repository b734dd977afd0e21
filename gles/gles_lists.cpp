// Display lists (see gles_lists.h). A recorded draw keeps one buffer with
// a block per distinct client array (texture sets that share one array,
// as the engine's meshes do, share one block), an index buffer, and a
// vertex array object pointing at them. Calling the list also leaves the
// current values where GL leaves them: at the last vertex's.
#include <string.h>
#include <vector>
#include "gles_arrays.h"
#include "gles_draw.h"
#include "gles_error.h"
#include "gles_lists.h"
#include "gles_primitive.h"

namespace {

struct Draw {
  GLuint vao, buffer, indexBuffer;
  GLenum mode;
  GLenum glMode;      // the primitive as compiled (for the program's choice)
  GLsizei count;
  GLenum indexType;   // 0: no indices
  uint32_t arrays;    // slots with data
  uint32_t enabled;   // the vertex object's enabled arrays
  float last[GLES_ATTRS][4];   // the last vertex's values per slot
};

struct List {
  int known;
  std::vector<Draw> draws;
};

struct {
  std::vector<List> lists;
  GLuint compiling;   // 0 outside glNewList .. glEndList
  GLenum compileMode;
  GLuint nextName = 1;
} state;

List *find(GLuint name)
{
  if (name == 0 || name >= state.lists.size() || !state.lists[name].known) return nullptr;
  return &state.lists[name];
}

void freeDraw(Draw &d)
{
  glesBindVertexArray(0);
  glDeleteVertexArrays(1, &d.vao);
  glesForgetArrayBuffer(d.buffer);
  glDeleteBuffers(1, &d.buffer);
  if (d.indexBuffer) glDeleteBuffers(1, &d.indexBuffer);
}

void play(const Draw &d)
{
  uint32_t reads = glesDrawSetup(d.glMode);
  if (!reads) return;
  glesBindVertexArray(d.vao);
  glesDrawConstants(reads, d.arrays);
  if (d.indexType)
    glDrawElements(d.mode, d.count, d.indexType, nullptr);
  else
    glDrawArrays(d.mode, 0, d.count);
  // GL leaves the current values at those of the list's last vertex.
  for (int slot = GLES_ATTR_NORMAL; slot < GLES_ATTRS; slot++) {
    if (!(d.arrays & (1u << slot))) continue;
    if (slot == GLES_ATTR_COLOR)
      memcpy(glesServer.color, d.last[slot], sizeof(float) * 4);
    else if (slot == GLES_ATTR_NORMAL)
      memcpy(glesServer.normal, d.last[slot], sizeof(float) * 3);
    else
      memcpy(glesServer.texCoord[slot - GLES_ATTR_TEXCOORD0], d.last[slot], sizeof(float) * 4);
  }
}

// Records a draw of the vertices `index(i)` for i < count, of the enabled
// client arrays.
template <typename IndexOf>
void record(GLenum mode, GLsizei count, IndexOf index)
{
  List *list = find(state.compiling);
  if (!list || count <= 0) return;
  if (!glesPrimitiveValid(mode)) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  const GlesArray *arrays = glesClient.arrays;
  if (!arrays[GLES_ATTR_POSITION].enabled) return;
  // Split primitives become triangles through an index order.
  int split = glesPrimitiveSplit(mode);
  int n = split ? glesPrimitiveTriangleCount(mode, count) : count;
  std::vector<int> order((size_t)n);
  if (split)
    glesPrimitiveTriangles(mode, count, order.data());
  else
    for (int i = 0; i < n; i++) order[(size_t)i] = i;
  size_t low = (size_t)-1, high = 0;
  for (int i = 0; i < n; i++) {
    size_t v = index(order[(size_t)i]);
    if (v < low) low = v;
    if (v > high) high = v;
  }
  if (n == 0) return;
  size_t vertices = high - low + 1;

  Draw d = {};
  d.glMode = mode;
  d.mode = glesPrimitiveMode(mode);
  d.count = n;
  // One block per distinct array, floats of the array's size.
  struct Block {
    const GlesArray *array;
    size_t offset;
  };
  std::vector<Block> blocks;
  std::vector<float> data;
  int slotBlock[GLES_ATTRS];
  for (int slot = 0; slot < GLES_ATTRS; slot++) {
    slotBlock[slot] = -1;
    const GlesArray &a = arrays[slot];
    if (!a.enabled) continue;
    if (a.buffer) {
      glesUnsupported("a buffer-object array compiled into a display list");
      return;
    }
    for (size_t b = 0; b < blocks.size(); b++) {
      const GlesArray &o = *blocks[b].array;
      if (o.pointer == a.pointer && o.size == a.size && o.type == a.type && o.stride == a.stride)
        slotBlock[slot] = (int)b;
    }
    if (slotBlock[slot] < 0) {
      slotBlock[slot] = (int)blocks.size();
      blocks.push_back({&a, data.size() * sizeof(float)});
      for (size_t v = 0; v < vertices; v++) {
        float value[4];
        if (!glesArrayFetch(slot, &a, low + v, value)) {
          glesUnsupported("a vertex array type the layer cannot copy into a display list");
          return;
        }
        data.insert(data.end(), value, value + a.size);
      }
    }
    d.arrays |= 1u << slot;
    float full[4];
    glesArrayFetch(slot, &a, index(order[(size_t)n - 1]), full);
    memcpy(d.last[slot], full, sizeof(full));
  }

  glGenVertexArrays(1, &d.vao);
  glesBindVertexArray(d.vao);
  glGenBuffers(1, &d.buffer);
  glesBindArrayBuffer(d.buffer);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  for (int slot = 0; slot < GLES_ATTRS; slot++) {
    if (slotBlock[slot] < 0) continue;
    const Block &b = blocks[(size_t)slotBlock[slot]];
    glVertexAttribPointer((GLuint)slot, b.array->size, GL_FLOAT, GL_FALSE, 0, (const void *)b.offset);
  }
  d.enabled = 0;
  glesEnableArrays(&d.enabled, d.arrays);
  // Indices from the first vertex copied; 16 bits when they fit below the
  // restart index WebGL always honours.
  int contiguous = !split && vertices == (size_t)n;
  for (int i = 0; contiguous && i < n; i++) contiguous = index(i) == low + (size_t)i;
  if (!contiguous) {
    glGenBuffers(1, &d.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d.indexBuffer);
    if (vertices < 0xFFFF) {
      std::vector<GLushort> out((size_t)n);
      for (int i = 0; i < n; i++) out[(size_t)i] = (GLushort)(index(order[(size_t)i]) - low);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(out.size() * 2), out.data(), GL_STATIC_DRAW);
      d.indexType = GL_UNSIGNED_SHORT;
    } else {
      std::vector<GLuint> out((size_t)n);
      for (int i = 0; i < n; i++) out[(size_t)i] = (GLuint)(index(order[(size_t)i]) - low);
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(out.size() * 4), out.data(), GL_STATIC_DRAW);
      d.indexType = GL_UNSIGNED_INT;
    }
  }
  list->draws.push_back(d);
  if (state.compileMode == GL_COMPILE_AND_EXECUTE) play(list->draws.back());
}

}  // namespace

int glesListCompiling(void) { return state.compiling != 0; }

void glesListRecordElements(GLenum mode, GLsizei count, GLenum type, const void *indices)
{
  record(mode, count, [=](int i) -> size_t {
    switch (type) {
    case GL_UNSIGNED_BYTE: return ((const GLubyte *)indices)[i];
    case GL_UNSIGNED_SHORT: return ((const GLushort *)indices)[i];
    default: return ((const GLuint *)indices)[i];
    }
  });
}

void glesListRecordArrays(GLenum mode, GLint first, GLsizei count)
{
  if (first < 0) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  record(mode, count, [=](int i) -> size_t { return (size_t)first + (size_t)i; });
}

GLuint glesGenLists(GLsizei range)
{
  if (range <= 0) {
    if (range < 0) glesSetError(GL_INVALID_VALUE);
    return 0;
  }
  GLuint base = state.nextName;
  state.nextName += (GLuint)range;
  if (state.lists.size() < state.nextName) state.lists.resize(state.nextName);
  for (GLuint n = base; n < state.nextName; n++) state.lists[n].known = 1;
  return base;
}

void glesNewList(GLuint list, GLenum mode)
{
  if (list == 0 || (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE)) {
    glesSetError(list == 0 ? GL_INVALID_VALUE : GL_INVALID_ENUM);
    return;
  }
  if (state.compiling) {
    glesSetError(GL_INVALID_OPERATION);
    return;
  }
  if (list >= state.lists.size()) state.lists.resize((size_t)list + 1);
  List &l = state.lists[list];
  for (Draw &d : l.draws) freeDraw(d);
  l.draws.clear();
  l.known = 1;
  state.compiling = list;
  state.compileMode = mode;
}

void glesEndList(void)
{
  if (!state.compiling) {
    glesSetError(GL_INVALID_OPERATION);
    return;
  }
  state.compiling = 0;
}

void glesCallList(GLuint list)
{
  List *l = find(list);
  if (!l) return;   // GL ignores a list that was never defined
  for (const Draw &d : l->draws) play(d);
}

void glesListsShutdown(void)
{
  for (List &l : state.lists)
    for (Draw &d : l.draws) freeDraw(d);
  state.lists.clear();
  state.compiling = 0;
  state.nextName = 1;
}
