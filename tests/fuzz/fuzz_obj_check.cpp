/*
 * Walks a parsed model, calling fuzzFail on a broken rule, and later frees it. Both passes ask the
 * sanitizer's allocator whether it owns a pointer, to tell the loader's shared entries from meshes
 * on the heap, so this needs a sanitizer build.
 */
#include "fuzz_obj_check.h"
#include <stdlib.h>
#include <string.h>
#include <sanitizer/allocator_interface.h>
#include "drux_mesh.h"
#include "fuzz_support.h"

namespace {

void checkMesh(const Mesh *m, const char *path)
{
  if (!m) fuzzFail("a group entry is null");
  if (m->list != 0) fuzzFail("a display list made by the parse");
  if (m->vertexCount < 0 || m->triangleCount < 0 || m->seamPairCount < 0) fuzzFail("negative count");
  if (m->vertexCount > 999999) fuzzFail("more vertices than the limit");
  if (m->vertexCount > 0 && (!m->positions || !m->normals)) fuzzFail("vertices without positions or normals");
  if (m->triangleCount > 0 && !m->triangles) fuzzFail("triangles counted but not stored");
  // Negative counts were refused above, so the cast keeps the value: with 3 vertices, index 2
  // passes and 3 fails.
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
  // Texture coordinates take three floats a vertex too: with 4 vertices the last element read is
  // 11.
  if (m->vertexCount > 0) {
    sink += m->positions[m->vertexCount * 3 - 1] + m->normals[m->vertexCount * 3 - 1];
    if (m->texcoords) sink += m->texcoords[m->vertexCount * 3 - 1];
  }
  (void)sink;
  if (fuzzSharedEntry(m)) {
    if (m->vertexCount != 0 || m->triangleCount != 0 || m->source[0]) fuzzFail("the shared empty entry was changed");
  } else if (strcmp(m->source, path) != 0) {
    fuzzFail("a mesh does not name its file");
  }
}

}  // namespace

// Null counts as shared as well, since the allocator owns no such block.
bool fuzzSharedEntry(const void *p) { return !__sanitizer_get_ownership(p); }

void fuzzCheckModel(const ObjModel *model, const char *path)
{
  if (!model || !model->groups || model->groupCount < 1) fuzzFail("no model");
  for (int g = 0; g < model->groupCount; g++) checkMesh(model->groups[g], path);
}

void fuzzFreeModel(ObjModel *model)
{
  for (int g = 0; g < model->groupCount; g++) {
    Mesh *m = model->groups[g];
    if (fuzzSharedEntry(m)) continue;
    druxMeshReleaseArrays(m);
    free(m);
  }
  // Freed from the inside out: the loop reads each mesh through groups, and groups is read from
  // the model.
  if (!fuzzSharedEntry(model->groups)) free(model->groups);
  if (!fuzzSharedEntry(model)) free(model);
}
