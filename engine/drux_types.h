// Shared engine records and the render-flags word. Plain data only: every
// module of the engine and the demo includes this.
#pragma once
#include <stdint.h>

// The engine's own PI; it differs from the true value in the fifth decimal
// and the pictures depend on it.
constexpr double PI = 3.141582653589793;

struct druxColor { float r, g, b, a; };

// Texture bits of the render-flags word.
enum : unsigned {
  TEX_NEAREST      = 0x1,
  TEX_CLAMP        = 0x2,
  TEX_SPHEREMAP    = 0x4,
  TEX_EYELINEAR    = 0x8,
  TEX_OBJECTLINEAR = 0x10,
  TEX_NOMIPMAP     = 0x20,
  TEX_TRILINEAR    = 0x4000000,
  TEX_REFLECTION   = 0x8000000,
};
// The ways passes read textures: texel for texel with the edges clamped
// (render targets read at their texel centres), filtered with the edges
// clamped, and texel for texel tiled (noise).
constexpr unsigned TEX_TEXEL_EXACT = TEX_NEAREST | TEX_CLAMP | TEX_NOMIPMAP;
constexpr unsigned TEX_SMOOTH_CLAMPED = TEX_CLAMP | TEX_NOMIPMAP;
constexpr unsigned TEX_TEXEL_TILED = TEX_NEAREST | TEX_NOMIPMAP;

// State bits of the render-flags word.
enum : unsigned {
  DRUX_NOCULL       = 0x40,
  DRUX_CULLFRONT    = 0x80,
  DRUX_NODEPTH      = 0x100,
  DRUX_NODEPTHWRITE = 0x200,
  DRUX_ADD          = 0x400,
  DRUX_INVMUL       = 0x800,
  DRUX_MUL          = 0x1000,
  DRUX_ALPHA        = 0x2000,
  DRUX_ALPHAINV     = 0x4000,
  DRUX_ALPHAADD     = 0x8000,
  DRUX_SCREEN       = 0x40000,
  DRUX_SCREENDST    = 0x80000,
  DRUX_STENCILDEC   = 0x200000,
  DRUX_EXCLUSION    = 0x10000000,
  DRUX_DSTALPHA     = 0x20000000,
  DRUX_DSTALPHAINV  = 0x40000000,
};

struct Texture {
  unsigned name;     // GL texture name
  float scale[3];    // loaded into the texture matrix at every bind
  int width, height;
  unsigned flags;    // the texture's own flags, ORed into every bind
};

struct druxTarget {
  unsigned framebuffer;   // 0 for the screen
  unsigned depthbuffer;
  unsigned colour0;
  unsigned colour1;
  unsigned depthtexture;  // always 0
  int width, height;
};

struct druxCamera {
  float eye[3];
  float target[3];
  float up[3];
  float shift[3];   // z is not read
  float znear, zfar;
  float fov;        // vertical, degrees
  float roll;       // degrees
};

// Room for the name of a mesh's file, for messages about the mesh.
constexpr int DRUX_MESH_SOURCE = 256;

struct Mesh {
  unsigned list;            // display list drawing the whole mesh
  int vertexCount;
  int triangleCount;
  float *positions;         // vertexCount * 3
  float *normals;           // vertexCount * 3
  float *texcoords;         // vertexCount * 3 (u, v, 0) or null
  unsigned *triangles;      // triangleCount * 3
  float centre[3];
  unsigned *positionTriangles;  // triangleCount * 3 or null
  unsigned *seamPairs;          // seamPairCount * 2 or null
  int seamPairCount;
  char source[DRUX_MESH_SOURCE];  // the file it was read from; "" when made by code
};

struct ObjModel {
  int groupCount;
  Mesh **groups;
};

struct Font {
  Texture *texture;
  float width[256];     // ink width as a fraction of the cell width
  float cell[256][3];   // (u, v, 0) of the cell's corner
};
