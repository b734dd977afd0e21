// Drawing meshes: under a render-state preset, or in the caller's state.
// Kept apart from the constructors so that building meshes does not pull
// in the state presets.
#include "drux_gl.h"
#include "drux_mesh.h"
#include "drux_state.h"

void druxDrawMesh(const Mesh *mesh, unsigned flags)
{
  if (!mesh) return;
  druxPushAll();
  druxState(flags);
  glCallList(mesh->list);
  druxPopAll();
}

void druxCallMesh(const Mesh *mesh)
{
  if (mesh) glCallList(mesh->list);
}
