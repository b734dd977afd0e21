// Static triangle meshes with display lists, and the box and sphere.
#pragma once
#include "drux_types.h"

Mesh *druxCreateObjMesh(unsigned *triangles, float *positions, float *texcoords, float *normals,
                        unsigned *positionTriangles, unsigned *seamPairs,
                        int vertexCount, int triangleCount, int seamPairCount, unsigned flags);
Mesh *druxCreateMesh(unsigned *triangles, float *positions, float *texcoords,
                     int vertexCount, int triangleCount, unsigned flags);
void druxDrawMesh(const Mesh *mesh, unsigned flags);
void druxCallMesh(const Mesh *mesh);
void druxMeshNormals(Mesh *mesh);
void druxFaceNormal(const float *p0, const float *p1, const float *p2, float *normal);
void druxCompileMesh(unsigned list, const float *positions, const float *normals, const float *texcoords,
                     const unsigned *triangles, int triangleCount);
void druxResetClientArrays(void);

// druxCreateObjMesh in two halves, so the arithmetic can run on a loader
// thread: the record, centre and normals (messages to `report`, null: at
// once), then on the main thread the display list and one loading step.
struct druxReport;
Mesh *druxPrepareObjMesh(unsigned *triangles, float *positions, float *texcoords, float *normals,
                         unsigned *positionTriangles, unsigned *seamPairs, int vertexCount, int triangleCount,
                         int seamPairCount, druxReport *report);
void druxMeshUpload(Mesh *mesh);
// The display list holds its own copy of the data: the arrays can go (the
// counts and the centre stay).
void druxMeshReleaseArrays(Mesh *mesh);

// Where a mesh came from, for its messages: the file's name is kept in
// mesh->source (a longer one by its last characters, after "...");
// druxMeshSource gives it, or "a generated mesh" for a mesh made by code.
void druxMeshSetSource(Mesh *mesh, const char *path);
const char *druxMeshSource(const Mesh *mesh);

Mesh *druxBox(float halfSize, unsigned flags);
Mesh *druxSphere(int slices, int stacks, unsigned flags);
