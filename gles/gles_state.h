// The compatibility GL state the layer keeps: what the engine set, as GL
// defines it. It reaches ES only when something is drawn or cleared
// (gles_draw.cpp compares it with what ES was last given), so redundant
// settings cost a store. The attribute stack (gles_attrib.cpp) saves and
// restores groups of it.
#pragma once
#include <stdint.h>
#include "gles_es.h"

// Texture units with fixed-function state, and texture coordinate sets.
enum { GLES_UNITS = 8 };

// Vertex attribute slots, the same in every program the layer builds.
enum {
  GLES_ATTR_POSITION = 0,
  GLES_ATTR_NORMAL = 1,
  GLES_ATTR_COLOR = 2,
  GLES_ATTR_TEXCOORD0 = 3,   // ... GLES_ATTR_TEXCOORD0 + 7
  GLES_ATTRS = GLES_ATTR_TEXCOORD0 + GLES_UNITS
};

// Capabilities of glEnable that are not per texture unit.
enum : uint32_t {
  GLES_CAP_ALPHA_TEST = 1u << 0,
  GLES_CAP_BLEND = 1u << 1,
  GLES_CAP_CULL_FACE = 1u << 2,
  GLES_CAP_DEPTH_TEST = 1u << 3,
  GLES_CAP_SCISSOR_TEST = 1u << 4,
  GLES_CAP_STENCIL_TEST = 1u << 5,
  GLES_CAP_DITHER = 1u << 6,
  GLES_CAP_LIGHTING = 1u << 7,
  GLES_CAP_FOG = 1u << 8,
  GLES_CAP_NORMALIZE = 1u << 9,
  GLES_CAP_AUTO_NORMAL = 1u << 10,
  GLES_CAP_COLOR_MATERIAL = 1u << 11,
  GLES_CAP_LINE_SMOOTH = 1u << 12,
  GLES_CAP_POLYGON_SMOOTH = 1u << 13,
  GLES_CAP_POINT_SMOOTH = 1u << 14,
  GLES_CAP_LINE_STIPPLE = 1u << 15,
  GLES_CAP_COLOR_LOGIC_OP = 1u << 16,
  GLES_CAP_POINT_SPRITE = 1u << 17,
  GLES_CAP_PROGRAM_POINT_SIZE = 1u << 18,
  GLES_CAP_CLIP_PLANE0 = 1u << 19,   // ... six planes
  GLES_CAP_ALL = (1u << 25) - 1
};
// Caps that change the picture in ways the layer does not draw: on at a
// draw, they are reported (glesUnsupported).
constexpr uint32_t GLES_CAPS_NOT_DRAWN = GLES_CAP_LIGHTING | GLES_CAP_FOG | GLES_CAP_LINE_SMOOTH |
                                         GLES_CAP_POLYGON_SMOOTH | GLES_CAP_POINT_SMOOTH | GLES_CAP_LINE_STIPPLE |
                                         GLES_CAP_COLOR_LOGIC_OP | (0x3Fu * GLES_CAP_CLIP_PLANE0);

// Texture coordinate generation modes, as stored per coordinate.
enum { GLES_GEN_OBJECT = 1, GLES_GEN_EYE, GLES_GEN_SPHERE, GLES_GEN_REFLECTION };

struct GlesUnit {
  GLuint texture2D, texture3D;   // bindings
  uint8_t enable2D, enable3D;
  uint8_t genEnable;             // bit per coordinate s, t, r, q
  uint8_t genMode[4];            // GLES_GEN_*
  float objectPlane[4][4];
  float eyePlane[4][4];          // in eye space, as stored by glTexGen
  GLenum envMode;
  float envColor[4];
  uint8_t coordReplace;
};

struct GlesMaterial {
  float ambient[4], diffuse[4], specular[4], emission[4];
  float shininess;
};

// Everything glPushAttrib can save, grouped as its bits group it.
struct GlesServer {
  // GL_CURRENT_BIT
  float color[4];
  float normal[3];
  float texCoord[GLES_UNITS][4];
  // glEnable state (GL_ENABLE_BIT and the groups owning each cap)
  uint32_t caps;
  // GL_POLYGON_BIT
  GLenum cullMode, frontFace;
  GLenum polygonMode[2];   // front, back
  // GL_LIGHTING_BIT
  GLenum shadeModel;
  GlesMaterial material[2];   // front, back
  // GL_DEPTH_BUFFER_BIT
  GLenum depthFunc;
  GLboolean depthMask;
  float clearDepth;
  // GL_STENCIL_BUFFER_BIT
  GLenum stencilFunc;
  GLint stencilRef;
  GLuint stencilValueMask;
  GLenum stencilFail, stencilZFail, stencilZPass;
  GLuint stencilWriteMask;
  GLint clearStencil;
  // GL_VIEWPORT_BIT
  GLint viewport[4];
  // GL_COLOR_BUFFER_BIT (the draw buffers are the framebuffer's, saved apart)
  GLenum alphaFunc;
  float alphaRef;
  GLenum blendSrc, blendDst;
  GLboolean colorMask[4];
  float clearColor[4];
  // GL_SCISSOR_BIT
  GLint scissor[4];
  // GL_HINT_BIT
  GLenum hints[5];   // perspective, point, line, polygon, fog
  // GL_TRANSFORM_BIT
  GLenum matrixMode;
  // GL_POINT_BIT
  float pointSize;
  // GL_TEXTURE_BIT
  GLuint activeUnit;   // 0 .. GLES_UNITS - 1
  GlesUnit unit[GLES_UNITS];
};

extern GlesServer glesServer;

// What changed since the draw path last looked (gles_draw.cpp clears them).
enum : uint32_t {
  GLES_DIRTY_RASTER = 1u << 0,    // blend, depth, cull, stencil, masks, viewport, scissor, dither
  GLES_DIRTY_FIXED = 1u << 1,     // what the fixed-function program depends on
  GLES_DIRTY_ALL = 0xFFFFFFFFu
};
extern uint32_t glesDirty;

// GL's initial state; viewport and scissor from the screen's size.
void glesStateReset(int width, int height);
// The unit index of a GL_TEXTUREi enum, or -1 (error recorded).
int glesUnitIndex(GLenum unit);
// The texture-coordinate index of a GL_S .. GL_Q enum, or -1.
int glesCoordIndex(GLenum coord);
// The GLES_CAP_* bit of a glEnable enum that is not per unit; 0 for any
// other enum (no error recorded).
uint32_t glesCapBit(GLenum cap);
