// OBJ files, with the developer override on and off (first byte, bit 0).
// Override on: every fatal returns, so the loader must finish inside its
// buffers and hand back a model whose meshes are consistent. Override off:
// a fatal would end the program, so it jumps back here and the input ends.
#include <setjmp.h>
#include <stdlib.h>
#include <sanitizer/allocator_interface.h>
#include <sanitizer/lsan_interface.h>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_obj.h"
#include "fuzz_support.h"

namespace {

void checkMesh(const Mesh *m)
{
  if (!m) fuzzFail("a group entry is null");
  if (m->vertexCount < 0 || m->triangleCount < 0 || m->seamPairCount < 0) fuzzFail("negative count");
  if (m->vertexCount > 999999) fuzzFail("more vertices than the limit");
  if (m->vertexCount > 0 && (!m->positions || !m->normals)) fuzzFail("vertices without positions or normals");
  if (m->triangleCount > 0 && !m->triangles) fuzzFail("triangles counted but not stored");
  for (int i = 0; i < m->triangleCount * 3; i++)
    if (m->triangles[i] >= (unsigned)m->vertexCount) fuzzFail("triangle index past the vertices");
  if (m->seamPairCount > 0 && (!m->seamPairs || !m->positionTriangles)) fuzzFail("seams without their arrays");
  if (m->positionTriangles)
    for (int i = 0; i < m->triangleCount * 3; i++)
      if (m->positionTriangles[i] >= (unsigned)m->vertexCount) fuzzFail("position triangle past the vertices");
  for (int i = 0; i < m->seamPairCount * 2; i++)
    if (m->seamPairs[i] >= (unsigned)m->vertexCount) fuzzFail("seam pair past the vertices");
  // Touch the last element of every array so a short allocation is caught.
  volatile float sink = 0;
  if (m->vertexCount > 0) {
    sink += m->positions[m->vertexCount * 3 - 1] + m->normals[m->vertexCount * 3 - 1];
    if (m->texcoords) sink += m->texcoords[m->vertexCount * 3 - 1];
  }
  (void)sink;
}

int heapOwned(const void *p) { return p && __sanitizer_get_ownership(p); }

// The program never frees a model; the fuzzer loads thousands.
void freeModel(ObjModel *model)
{
  for (int g = 0; g < model->groupCount; g++) {
    Mesh *m = model->groups[g];
    int seen = 0;
    for (int h = 0; h < g; h++) seen |= model->groups[h] == m;
    if (seen || !heapOwned(m)) continue;   // the loader's shared empty entry
    if (m->list) glDeleteLists(m->list, 1);
    free(m->positions);
    free(m->normals);
    free(m->texcoords);
    free(m->triangles);
    free(m->positionTriangles);
    free(m->seamPairs);
    free(m);
  }
  if (heapOwned(model->groups)) free(model->groups);
  if (heapOwned(model)) free(model);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
  fuzzOpenGL();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 1) return 0;
  int override = data[0] & 1;
  const char *path = fuzzWriteInput("obj", data + 1, size - 1);
  fuzzSetOverride(override);
  jmp_buf jump;
  // What a fatal leaves behind is released by the exit it stands for.
  if (!override) __lsan_disable();
  druxFatalJump = &jump;
  if (setjmp(jump) == 0) {
    ObjModel *model = druxParseOBJ(path, 0, nullptr);
    druxUploadOBJ(model, nullptr);
    if (!model || !model->groups || model->groupCount < 1) fuzzFail("no model");
    for (int g = 0; g < model->groupCount; g++) checkMesh(model->groups[g]);
    freeModel(model);
  }
  druxFatalJump = nullptr;
  if (!override) __lsan_enable();
  fuzzSetOverride(0);
  return 0;
}
