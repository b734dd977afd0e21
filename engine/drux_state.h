// Render-state presets, the full-screen quads and the cameras.
#pragma once
#include "drux_types.h"

void druxState(unsigned flags);
void druxState2D(unsigned flags);
void druxReset(const druxColor *colour);   // null: no clear
void druxClear(const druxColor *colour);
void druxDisableTextureUnits(void);
void druxPushAll(void);
void druxPopAll(void);
// The texture (active unit), projection and modelview matrices, saved and
// given back; the matrix mode is modelview afterwards.
void druxPushMatrices(void);
void druxPopMatrices(void);
void druxQuad(void);
void druxColorQuad(float r, float g, float b, float a, unsigned flags);
void druxOrtho(void);
void druxPerspective(float fov, float shiftX, float shiftY, float shiftZ, float znear, float zfar, float roll);
druxCamera druxCameraDefault(float distance);
void druxCameraApply(const druxCamera *camera);
// One GL_POLYGON over the -1..1 square, texture (0, 0) to (1, 1), in the
// current state.
void druxTexturedSquare(void);
// Where a textured quad lands: the -1..1 square scaled, then moved, then
// turned by angle degrees about axis (any axis, even zero, at angle 0).
struct druxQuadPlace {
  float scale[3];
  float offset[3];
  float angle;
  float axis[3];
};
// The quad over the whole picture, the texture upside down and mirrored
// (the flash images).
constexpr druxQuadPlace DRUX_QUAD_FLIPPED = {{-4.0f, -4.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, 0.0f, {0.0f, 0.0f, 1.0f}};
void druxDrawTexturedQuad(const Texture *texture, const druxQuadPlace *place, unsigned flags);
