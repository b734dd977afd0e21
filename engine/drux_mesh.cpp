// Mesh constructors, smooth normals across seams and display-list compiling.
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include "drux_core.h"
#include "drux_loadbar.h"
#include "drux_gl.h"
#include "drux_mesh.h"
#include "drux_report.h"

// Takes the cross product of the edges leaving p2, so the corner order sets the side it points to.
// Corners (1,0,0), (0,1,0), (0,0,0) give (0,0,1); swapping the first two gives (0,0,-1).
void druxFaceNormal(const float *p0, const float *p1, const float *p2, float *normal)
{
  float ax = p0[0] - p2[0], ay = p0[1] - p2[1], az = p0[2] - p2[2];
  float bx = p1[0] - p2[0], by = p1[1] - p2[1], bz = p1[2] - p2[2];
  float nx = ay * bz - by * az;
  float ny = az * bx - bz * ax;
  float nz = ax * by - bx * ay;
  float length = sqrtf(nx * nx + ny * ny + nz * nz);
  // A triangle with two corners at one position has no direction; its
  // normal stays zero so it adds nothing to its corners.
  float scale = length > 0.0f ? (float)(1.0 / length) : 0.0f;
  normal[0] = nx * scale;
  normal[1] = ny * scale;
  normal[2] = nz * scale;
}

// Sums the unit normals of the faces around each vertex, then scales each sum to length 1, so a
// small face counts as much as a large one. The normals array must already hold three floats per
// vertex.
void druxMeshNormals(Mesh *mesh)
{
  float *normals = mesh->normals;
  const float *positions = mesh->positions;
  memset(normals, 0, sizeof(float) * 3 * (size_t)mesh->vertexCount);
  // When present, positionTriangles names one shared vertex per position, so faces on both sides
  // of a texture seam add to the same sum.
  const unsigned *corners = mesh->positionTriangles ? mesh->positionTriangles : mesh->triangles;
  for (int t = 0; t < mesh->triangleCount; t++) {
    const unsigned *c = corners + (size_t)t * 3;
    float n[3];
    druxFaceNormal(positions + c[0] * 3, positions + c[1] * 3, positions + c[2] * 3, n);
    for (int k = 0; k < 3; k++) {
      float *dst = normals + c[k] * 3;
      dst[0] += n[0];
      dst[1] += n[1];
      dst[2] += n[2];
    }
  }
  // The extra vertices of a seam received no face normals above. Each pair is (extra, first), and
  // the copy goes from first to extra before scaling, so both sides end up equal.
  if (mesh->positionTriangles && mesh->seamPairs)
    for (int s = 0; s < mesh->seamPairCount; s++) {
      unsigned a = mesh->seamPairs[s * 2], b = mesh->seamPairs[s * 2 + 1];
      memcpy(normals + a * 3, normals + b * 3, sizeof(float) * 3);
    }
  for (int v = 0; v < mesh->vertexCount; v++) {
    float *n = normals + (size_t)v * 3;
    float length = sqrtf(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length <= 0.0f) continue;   // a vertex of no face keeps (0, 0, 0)
    float scale = (float)(1.0 / length);
    n[0] *= scale;
    n[1] *= scale;
    n[2] *= scale;
  }
}

void druxResetClientArrays(void)
{
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  // Unit 0 comes last so that it stays the active client unit for later texture pointer calls.
  static const int units[] = {7, 3, 2, 1, 0};
  for (int unit : units) {
    glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  }
}

void druxCompileMesh(unsigned list, const float *positions, const float *normals, const float *texcoords,
                     const unsigned *triangles, int triangleCount)
{
  glPushAttrib(0xFFFFF);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  druxResetClientArrays();
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positions);
  if (normals) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, normals);
  }
  if (texcoords) {
    for (int unit = 3; unit >= 0; unit--) {
      glClientActiveTextureARB(GL_TEXTURE0_ARB + unit);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(3, GL_FLOAT, 0, texcoords);
    }
  }
  // The array setup is client state and runs at once instead of being recorded. glDrawElements
  // reads the arrays while the list compiles, so they must be valid now but not when the list is
  // called.
  glNewList(list, GL_COMPILE);
  if (triangleCount > 0) glDrawElements(GL_TRIANGLES, 3 * triangleCount, GL_UNSIGNED_INT, triangles);
  glEndList();
  glPopClientAttrib();
  glPopAttrib();
}

// The arithmetic shared by both constructors once the arrays are in place:
// the centre, and smooth normals when the mesh came without.
static void prepareMesh(Mesh *mesh, int computeNormals, druxReport *report)
{
  float sum[3] = {0, 0, 0};
  for (int v = 0; v < mesh->vertexCount; v++)
    for (int k = 0; k < 3; k++) sum[k] += mesh->positions[v * 3 + k];
  // A plain average over vertices, so a position split at a seam weighs once per copy. x values 0,
  // 0 and 3 give 1.
  for (int k = 0; k < 3; k++) mesh->centre[k] = mesh->vertexCount > 0 ? sum[k] / mesh->vertexCount : 0.0f;
  if (computeNormals) {
    mesh->normals = (float *)druxReportMalloc(report, sizeof(float) * 3 * (size_t)mesh->vertexCount);
    if (mesh->normals) druxMeshNormals(mesh);
  }
}

void druxMeshUpload(Mesh *mesh)
{
  mesh->list = glGenLists(1);
  // An empty mesh still gets a valid, empty list. If allocating the normals failed, nothing is
  // compiled under the list name, and the loading step is taken either way.
  if (mesh->normals || mesh->vertexCount == 0)
    druxCompileMesh(mesh->list, mesh->positions, mesh->normals, mesh->texcoords, mesh->triangles,
                    mesh->triangleCount);
  druxLoadingStep();
}

// Keeps the array pointers themselves instead of copying the data; druxMeshReleaseArrays later
// passes them to free(), so they must come from malloc or realloc.
Mesh *druxPrepareObjMesh(unsigned *triangles, float *positions, float *texcoords, float *normals,
                         unsigned *positionTriangles, unsigned *seamPairs, int vertexCount, int triangleCount,
                         int seamPairCount, druxReport *report)
{
  Mesh *mesh = (Mesh *)druxReportMalloc(report, sizeof(Mesh));
  if (!mesh) return nullptr;
  // Zeroing also empties source, so a mesh never given a path reads as generated.
  memset(mesh, 0, sizeof(Mesh));
  mesh->vertexCount = vertexCount;
  mesh->triangleCount = triangleCount;
  mesh->positions = positions;
  mesh->normals = normals;
  mesh->texcoords = texcoords;
  mesh->triangles = triangles;
  mesh->positionTriangles = positionTriangles;
  mesh->seamPairs = seamPairs;
  mesh->seamPairCount = seamPairCount;
  prepareMesh(mesh, normals == nullptr, report);
  return mesh;
}

Mesh *druxCreateObjMesh(unsigned *triangles, float *positions, float *texcoords, float *normals,
                        unsigned *positionTriangles, unsigned *seamPairs,
                        int vertexCount, int triangleCount, int seamPairCount, unsigned flags)
{
  (void)flags;   // every build in the system uses 0
  Mesh *mesh = druxPrepareObjMesh(triangles, positions, texcoords, normals, positionTriangles, seamPairs,
                                  vertexCount, triangleCount, seamPairCount, nullptr);
  if (mesh) druxMeshUpload(mesh);
  return mesh;
}

// With no seam data, smoothing reaches only across faces that share vertex indices; vertices
// repeated at one position keep separate normals.
Mesh *druxCreateMesh(unsigned *triangles, float *positions, float *texcoords,
                     int vertexCount, int triangleCount, unsigned flags)
{
  return druxCreateObjMesh(triangles, positions, texcoords, nullptr, nullptr, nullptr, vertexCount,
                           triangleCount, 0, flags);
}

void druxMeshSetSource(Mesh *mesh, const char *path)
{
  const size_t room = sizeof(mesh->source) - 1;
  size_t length = path ? strlen(path) : 0;
  if (length <= room) {
    memcpy(mesh->source, path ? path : "", length + 1);
    return;
  }
  // The end of a path names the file, so that is the part kept.
  memcpy(mesh->source, "...", 3);
  // The final + 1 copies the terminator. With a 64-byte field, room is 63 and a 100-character path
  // is copied from offset 40: 3 dots, 60 characters and the zero.
  memcpy(mesh->source + 3, path + length - (room - 3), room - 3 + 1);
}

const char *druxMeshSource(const Mesh *mesh)
{
  return mesh && mesh->source[0] ? mesh->source : "a generated mesh";
}

// The record and its list remain. Call this after druxMeshUpload, which reads the arrays. Because
// the pointers are cleared, a second call frees nothing.
void druxMeshReleaseArrays(Mesh *mesh)
{
  if (!mesh) return;
  free(mesh->positions);
  free(mesh->normals);
  free(mesh->texcoords);
  free(mesh->triangles);
  free(mesh->positionTriangles);
  free(mesh->seamPairs);
  mesh->positions = mesh->normals = mesh->texcoords = nullptr;
  mesh->triangles = mesh->positionTriangles = mesh->seamPairs = nullptr;
}
