// The compatibility state's setters: each stores what GL would store and
// marks what the draw path must look at again.
#include <string.h>
#include "gles_draw.h"   // glesPlanesSerial
#include "gles_error.h"
#include "gles_matrix.h"
#include "gles_state.h"

// Turns GL state calls into writes to one struct, glesServer; no setter here issues an ES call
// itself. Most setters check their enums first, so a refused call records an error and leaves the
// old value standing. What the draw path has to notice goes out through glesDirty and through
// glesPlanesSerial for the texture generation planes. Per-unit settings land in the unit that
// glesActiveTexture last chose. glesStateReset has to run before the setters, since many GL
// defaults are not zero.
GlesServer glesServer;
// Starts with every bit set, so the first look by the draw path takes in the whole state.
uint32_t glesDirty = GLES_DIRTY_ALL;

// GL's initial s and t planes, the same for object and eye space. The r and q planes start as
// zeros, so they need no constant.
static const float PLANE_S[4] = {1, 0, 0, 0}, PLANE_T[4] = {0, 1, 0, 0};

// Clears everything and then writes only the defaults that are not zero. A new field therefore
// needs a line here only if GL starts it at something else. Unit 0 becomes active and the bindings
// become 0. The matrix mode is set, but no matrix is touched.
void glesStateReset(int width, int height)
{
  GlesServer &s = glesServer;
  memset(&s, 0, sizeof(s));
  const float white[4] = {1, 1, 1, 1};
  memcpy(s.color, white, sizeof(white));
  s.normal[2] = 1;
  // The default coordinate is (0, 0, 0, 1); with q at 1, dividing by q leaves s and t as they are.
  for (auto &tc : s.texCoord) tc[3] = 1;
  // Of the capabilities held in caps, dithering is the one GL starts with enabled.
  s.caps = GLES_CAP_DITHER;
  s.cullMode = GL_BACK;
  s.frontFace = GL_CCW;
  s.polygonMode[0] = s.polygonMode[1] = GL_FILL;
  s.shadeModel = GL_SMOOTH;
  for (GlesMaterial &m : s.material) {
    const float ambient[4] = {0.2f, 0.2f, 0.2f, 1}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1}, black[4] = {0, 0, 0, 1};
    memcpy(m.ambient, ambient, sizeof(ambient));
    memcpy(m.diffuse, diffuse, sizeof(diffuse));
    memcpy(m.specular, black, sizeof(black));
    memcpy(m.emission, black, sizeof(black));
    m.shininess = 0;
  }
  s.depthFunc = GL_LESS;
  s.depthMask = GL_TRUE;
  s.clearDepth = 1;
  s.stencilFunc = GL_ALWAYS;
  s.stencilValueMask = 0xFFFFFFFFu;
  s.stencilFail = s.stencilZFail = s.stencilZPass = GL_KEEP;
  s.stencilWriteMask = 0xFFFFFFFFu;
  // Only width and height are written; the memset already put both origins at 0, 0.
  s.viewport[2] = s.scissor[2] = width;
  s.viewport[3] = s.scissor[3] = height;
  s.alphaFunc = GL_ALWAYS;
  s.blendSrc = GL_ONE;
  s.blendDst = GL_ZERO;
  for (GLboolean &b : s.colorMask) b = GL_TRUE;
  for (GLenum &h : s.hints) h = GL_DONT_CARE;
  s.matrixMode = GL_MODELVIEW;
  s.pointSize = 1;
  for (GlesUnit &u : s.unit) {
    // The GLES_GEN_* values start at 1, so the zero left by the memset would name no mode.
    for (uint8_t &mode : u.genMode) mode = GLES_GEN_EYE;
    memcpy(u.objectPlane[0], PLANE_S, sizeof(PLANE_S));
    memcpy(u.objectPlane[1], PLANE_T, sizeof(PLANE_T));
    memcpy(u.eyePlane[0], PLANE_S, sizeof(PLANE_S));
    memcpy(u.eyePlane[1], PLANE_T, sizeof(PLANE_T));
    u.envMode = GL_MODULATE;
  }
  // The planes above were copied without setPlane, so their serial has to be raised by hand.
  // Otherwise programs holding planes from before the reset would not be given the new ones.
  glesDirty = GLES_DIRTY_ALL;
  glesPlanesSerial++;
}

// GL_TEXTURE0 + 3 gives 3; GL_TEXTURE0 + 8 is one past the last unit and gives -1.
int glesUnitIndex(GLenum unit)
{
  if (unit < GL_TEXTURE0 || unit >= GL_TEXTURE0 + GLES_UNITS) {
    glesSetError(GL_INVALID_ENUM);
    return -1;
  }
  return (int)(unit - GL_TEXTURE0);
}

// GL_S, GL_T, GL_R and GL_Q are consecutive enums, so GL_R gives 2. A bad enum has its error
// recorded here, and callers need only return.
int glesCoordIndex(GLenum coord)
{
  if (coord < GL_S || coord > GL_Q) {
    glesSetError(GL_INVALID_ENUM);
    return -1;
  }
  return (int)(coord - GL_S);
}

uint32_t glesCapBit(GLenum cap)
{
  switch (cap) {
  case GL_ALPHA_TEST: return GLES_CAP_ALPHA_TEST;
  case GL_BLEND: return GLES_CAP_BLEND;
  case GL_CULL_FACE: return GLES_CAP_CULL_FACE;
  case GL_DEPTH_TEST: return GLES_CAP_DEPTH_TEST;
  case GL_SCISSOR_TEST: return GLES_CAP_SCISSOR_TEST;
  case GL_STENCIL_TEST: return GLES_CAP_STENCIL_TEST;
  case GL_DITHER: return GLES_CAP_DITHER;
  case GL_LIGHTING: return GLES_CAP_LIGHTING;
  case GL_FOG: return GLES_CAP_FOG;
  case GL_NORMALIZE: return GLES_CAP_NORMALIZE;
  case GL_AUTO_NORMAL: return GLES_CAP_AUTO_NORMAL;
  case GL_COLOR_MATERIAL: return GLES_CAP_COLOR_MATERIAL;
  case GL_LINE_SMOOTH: return GLES_CAP_LINE_SMOOTH;
  case GL_POLYGON_SMOOTH: return GLES_CAP_POLYGON_SMOOTH;
  case GL_POINT_SMOOTH: return GLES_CAP_POINT_SMOOTH;
  case GL_LINE_STIPPLE: return GLES_CAP_LINE_STIPPLE;
  case GL_COLOR_LOGIC_OP: return GLES_CAP_COLOR_LOGIC_OP;
  case GL_POINT_SPRITE: return GLES_CAP_POINT_SPRITE;
  case GL_VERTEX_PROGRAM_POINT_SIZE: return GLES_CAP_PROGRAM_POINT_SIZE;
  default:
    // The six planes take bits 19 to 24, just below the end of GLES_CAP_ALL. GL_CLIP_PLANE0 + 2,
    // for example, gives bit 21.
    if (cap >= GL_CLIP_PLANE0 && cap < GL_CLIP_PLANE0 + 6) return GLES_CAP_CLIP_PLANE0 << (cap - GL_CLIP_PLANE0);
    return 0;
  }
}

// Looks for the enum in three places in turn: the active unit's texture enables, its generation
// bits, then the shared caps. Only an enum found in none of them is an error. The flag must be
// exactly 0 or 1, because it is compared with the stored byte.
static void setCap(GLenum cap, int on)
{
  GlesUnit &u = glesServer.unit[glesServer.activeUnit];
  uint8_t *unitFlag = nullptr;
  uint8_t genBit = 0;
  switch (cap) {
  case GL_TEXTURE_2D: unitFlag = &u.enable2D; break;
  case GL_TEXTURE_3D: unitFlag = &u.enable3D; break;
  case GL_TEXTURE_GEN_S: genBit = 1; break;
  case GL_TEXTURE_GEN_T: genBit = 2; break;
  case GL_TEXTURE_GEN_R: genBit = 4; break;
  case GL_TEXTURE_GEN_Q: genBit = 8; break;
  default: break;
  }
  if (unitFlag) {
    if (*unitFlag != on) glesDirty |= GLES_DIRTY_FIXED;
    *unitFlag = (uint8_t)on;
    return;
  }
  if (genBit) {
    uint8_t was = u.genEnable;
    // With s and t on (3), disabling t clears bit 2 and leaves 1, so only s is still generated.
    u.genEnable = (uint8_t)(on ? was | genBit : was & ~genBit);
    if (u.genEnable != was) glesDirty |= GLES_DIRTY_FIXED;
    return;
  }
  uint32_t bit = glesCapBit(cap);
  if (!bit) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  uint32_t was = glesServer.caps;
  glesServer.caps = on ? was | bit : was & ~bit;
  // Setting a capability to what it already is leaves the dirty bits alone.
  if (glesServer.caps == was) return;
  // The alpha test, normalising and sprites shape the fixed-function program.
  if (bit & (GLES_CAP_ALPHA_TEST | GLES_CAP_NORMALIZE | GLES_CAP_POINT_SPRITE)) glesDirty |= GLES_DIRTY_FIXED;
  else glesDirty |= GLES_DIRTY_RASTER;
}

void glesEnable(GLenum cap) { setCap(cap, 1); }
void glesDisable(GLenum cap) { setCap(cap, 0); }

static int isFace(GLenum face) { return face == GL_FRONT || face == GL_BACK || face == GL_FRONT_AND_BACK; }

void glesCullFace(GLenum mode)
{
  if (!isFace(mode)) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  glesServer.cullMode = mode;
  glesDirty |= GLES_DIRTY_RASTER;
}

void glesFrontFace(GLenum mode)
{
  if (mode != GL_CW && mode != GL_CCW) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  glesServer.frontFace = mode;
  glesDirty |= GLES_DIRTY_RASTER;
}

// The eight comparison enums run without a gap from GL_NEVER to GL_ALWAYS, so a range test covers
// them.
static int isCompare(GLenum func) { return func >= GL_NEVER && func <= GL_ALWAYS; }

void glesDepthFunc(GLenum func)
{
  if (!isCompare(func)) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  glesServer.depthFunc = func;
  glesDirty |= GLES_DIRTY_RASTER;
}

void glesDepthMask(GLboolean flag)
{
  // Any nonzero flag becomes GL_TRUE, so equal settings are also equal as stored bytes.
  glesServer.depthMask = flag ? GL_TRUE : GL_FALSE;
  glesDirty |= GLES_DIRTY_RASTER;
}

void glesBlendFunc(GLenum src, GLenum dst)
{
  glesServer.blendSrc = src;
  glesServer.blendDst = dst;
  glesDirty |= GLES_DIRTY_RASTER;
}

void glesAlphaFunc(GLenum func, GLfloat ref)
{
  if (!isCompare(func)) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  // Tested before the store below, which would hide the change. Going from GL_GREATER to GL_LESS
  // marks the program; a new reference alone does not.
  if (glesServer.alphaFunc != func) glesDirty |= GLES_DIRTY_FIXED;
  glesServer.alphaFunc = func;
  // The reference reaches programs as a uniform, compared by value.
  glesServer.alphaRef = ref < 0.0f ? 0.0f : ref > 1.0f ? 1.0f : ref;
}

void glesShadeModel(GLenum mode)
{
  if (mode != GL_SMOOTH && mode != GL_FLAT) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  glesServer.shadeModel = mode;
}

void glesStencilFunc(GLenum func, GLint ref, GLuint mask)
{
  if (!isCompare(func)) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  glesServer.stencilFunc = func;
  glesServer.stencilRef = ref;
  // This mask applies to the comparison only; the mask for stencil writes is the separate
  // stencilWriteMask.
  glesServer.stencilValueMask = mask;
  glesDirty |= GLES_DIRTY_RASTER;
}

void glesStencilOp(GLenum fail, GLenum zfail, GLenum zpass)
{
  glesServer.stencilFail = fail;
  glesServer.stencilZFail = zfail;
  glesServer.stencilZPass = zpass;
  glesDirty |= GLES_DIRTY_RASTER;
}

// The five hint targets are consecutive enums and index hints directly:
// GL_PERSPECTIVE_CORRECTION_HINT is 0 and GL_FOG_HINT is 4, the last element.
void glesHint(GLenum target, GLenum mode)
{
  if (mode != GL_FASTEST && mode != GL_NICEST && mode != GL_DONT_CARE) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  // Stored for queries and the attribute stack; none changes ES drawing.
  if (target >= GL_PERSPECTIVE_CORRECTION_HINT && target <= GL_FOG_HINT)
    glesServer.hints[target - GL_PERSPECTIVE_CORRECTION_HINT] = mode;
  else
    glesSetError(GL_INVALID_ENUM);
}

void glesColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a)
{
  GLboolean *m = glesServer.colorMask;
  m[0] = r ? GL_TRUE : GL_FALSE;
  m[1] = g ? GL_TRUE : GL_FALSE;
  m[2] = b ? GL_TRUE : GL_FALSE;
  m[3] = a ? GL_TRUE : GL_FALSE;
  glesDirty |= GLES_DIRTY_RASTER;
}

static float clamp01(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

void glesClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
  // Unclamped, as GL and ES keep it: fixed-point buffers clamp it when
  // cleared, float ones take it as it is.
  float *c = glesServer.clearColor;
  c[0] = r;
  c[1] = g;
  c[2] = b;
  c[3] = a;
}

// Narrowed to float first, then clamped: 1.5 is stored as 1 and -0.25 as 0.
void glesClearDepth(double depth) { glesServer.clearDepth = clamp01((float)depth); }

// The viewport's or the scissor box's rectangle; a negative size is refused.
static void setRectangle(GLint *r, GLint x, GLint y, GLsizei width, GLsizei height)
{
  // Checked before the first write, so a refused call leaves the previous rectangle whole. The
  // origin may be negative.
  if (width < 0 || height < 0) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  r[0] = x;
  r[1] = y;
  r[2] = width;
  r[3] = height;
  glesDirty |= GLES_DIRTY_RASTER;
}

void glesViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
  setRectangle(glesServer.viewport, x, y, width, height);
}

void glesScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
  setRectangle(glesServer.scissor, x, y, width, height);
}

void glesPolygonMode(GLenum face, GLenum mode)
{
  if (!isFace(face) || (mode != GL_POINT && mode != GL_LINE && mode != GL_FILL)) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  // ES fills polygons only: other modes are kept but not drawn.
  if (mode != GL_FILL) glesUnsupported("glPolygonMode other than GL_FILL (ES and WebGL 2 fill polygons only)");
  // GL_FRONT_AND_BACK passes both tests and sets both entries; GL_FRONT sets only entry 0 and
  // GL_BACK only entry 1.
  if (face != GL_BACK) glesServer.polygonMode[0] = mode;
  if (face != GL_FRONT) glesServer.polygonMode[1] = mode;
}

// Material values are kept for queries and the attribute stack; lighting
// itself is not drawn (GLES_CAPS_NOT_DRAWN).
void glesMaterialfv(GLenum face, GLenum pname, const GLfloat *params)
{
  if (!isFace(face) || !params) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  // Side 0 is front and side 1 is back; GL_FRONT_AND_BACK goes through both. The colour names read
  // four floats from params, GL_SHININESS only one.
  for (int side = 0; side < 2; side++) {
    if ((side == 0 && face == GL_BACK) || (side == 1 && face == GL_FRONT)) continue;
    GlesMaterial &m = glesServer.material[side];
    switch (pname) {
    case GL_AMBIENT: memcpy(m.ambient, params, sizeof(m.ambient)); break;
    case GL_DIFFUSE: memcpy(m.diffuse, params, sizeof(m.diffuse)); break;
    case GL_AMBIENT_AND_DIFFUSE:
      memcpy(m.ambient, params, sizeof(m.ambient));
      memcpy(m.diffuse, params, sizeof(m.diffuse));
      break;
    case GL_SPECULAR: memcpy(m.specular, params, sizeof(m.specular)); break;
    case GL_EMISSION: memcpy(m.emission, params, sizeof(m.emission)); break;
    case GL_SHININESS:
      // A bad value is caught on the first side visited, before anything is stored, so front and
      // back cannot end up half updated.
      if (params[0] < 0.0f || params[0] > 128.0f) {
        glesSetError(GL_INVALID_VALUE);
        return;
      }
      m.shininess = params[0];
      break;
    default: glesSetError(GL_INVALID_ENUM); return;
    }
  }
}

void glesMaterialf(GLenum face, GLenum pname, GLfloat param)
{
  // Shininess is the only material value with a single component. Letting a colour name through
  // would make glesMaterialfv copy four floats from the address of one.
  if (pname != GL_SHININESS) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  glesMaterialfv(face, pname, &param);
}

void glesTexEnvi(GLenum target, GLenum pname, GLint param)
{
  GlesUnit &u = glesServer.unit[glesServer.activeUnit];
  if (target == GL_POINT_SPRITE && pname == GL_COORD_REPLACE) {
    // The parameter is reduced to 0 or 1 before comparing, so going from 1 to 5 is no change.
    if ((uint8_t)(param != 0) != u.coordReplace) glesDirty |= GLES_DIRTY_FIXED;
    u.coordReplace = (uint8_t)(param != 0);
    return;
  }
  if (target != GL_TEXTURE_ENV || pname != GL_TEXTURE_ENV_MODE) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  // Modes other than GL_MODULATE are kept and reported when drawn with.
  if (u.envMode != (GLenum)param) glesDirty |= GLES_DIRTY_FIXED;
  u.envMode = (GLenum)param;
}

void glesTexEnvfv(GLenum target, GLenum pname, const GLfloat *params)
{
  if (target == GL_TEXTURE_ENV && pname == GL_TEXTURE_ENV_COLOR && params) {
    GlesUnit &u = glesServer.unit[glesServer.activeUnit];
    // Each component is clamped on its own: (2, -1, 0.5, 1) is stored as (1, 0, 0.5, 1).
    for (int i = 0; i < 4; i++) u.envColor[i] = clamp01(params[i]);
    return;
  }
  // The remaining names take one value, so the first float is passed on as an integer. GL enums
  // are small enough for a float to hold exactly.
  if (params) glesTexEnvi(target, pname, (GLint)params[0]);
}

// Both the coordinate and the mode are checked before the unit is touched. The mode is kept as a
// small GLES_GEN_* number, which fits the byte in genMode where the GL enum would not.
void glesTexGeni(GLenum coord, GLenum pname, GLint param)
{
  int c = glesCoordIndex(coord);
  if (c < 0) return;
  if (pname != GL_TEXTURE_GEN_MODE) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  uint8_t mode;
  switch (param) {
  case GL_OBJECT_LINEAR: mode = GLES_GEN_OBJECT; break;
  case GL_EYE_LINEAR: mode = GLES_GEN_EYE; break;
  case GL_SPHERE_MAP: mode = GLES_GEN_SPHERE; break;
  case GL_REFLECTION_MAP: mode = GLES_GEN_REFLECTION; break;
  default: glesSetError(GL_INVALID_ENUM); return;
  }
  // Sphere mapping makes s and t only; reflection maps s, t and r.
  if ((mode == GLES_GEN_SPHERE && c >= 2) || (mode == GLES_GEN_REFLECTION && c == 3)) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  GlesUnit &u = glesServer.unit[glesServer.activeUnit];
  if (u.genMode[c] != mode) glesDirty |= GLES_DIRTY_FIXED;
  u.genMode[c] = mode;
}

// The engine sets its planes before every draw; the programs get them
// again only when one really changed.
static void setPlane(float plane[4], const float *value)
{
  // Compares bytes, not numbers: 0 and -0 count as different, which costs no more than one
  // needless update.
  if (memcmp(plane, value, 4 * sizeof(float)) == 0) return;
  memcpy(plane, value, 4 * sizeof(float));
  glesPlanesSerial++;
}

void glesTexGenfv(GLenum coord, GLenum pname, const GLfloat *params)
{
  int c = glesCoordIndex(coord);
  if (c < 0 || !params) return;
  GlesUnit &u = glesServer.unit[glesServer.activeUnit];
  switch (pname) {
  // Handed on so that the mode checks and the dirty mark stay in one place.
  case GL_TEXTURE_GEN_MODE: glesTexGeni(coord, pname, (GLint)params[0]); return;
  case GL_OBJECT_PLANE: setPlane(u.objectPlane[c], params); return;
  case GL_EYE_PLANE: {
    // Kept as GL keeps it: times the inverse of model-view at this call.
    float inv[16], plane[4];
    // The inverse is read by columns, inv[i * 4 + j] being column i, row j. Under a translation by
    // -5 in z, inv[14] is 5, so the plane (0, 0, 1, 0) is stored as (0, 0, 1, 5). A vertex at
    // object z 0 has eye z -5 and still gets -5 + 5 = 0. The model-view matrix must be in place
    // before this call; later changes to it do not alter the stored plane.
    glesModelviewInverse(inv);
    for (int i = 0; i < 4; i++)
      plane[i] = params[0] * inv[i * 4 + 0] + params[1] * inv[i * 4 + 1] + params[2] * inv[i * 4 + 2] +
                 params[3] * inv[i * 4 + 3];
    // The transformed plane is what gets compared, so the same params under a different model-view
    // can still count as a change.
    setPlane(u.eyePlane[c], plane);
    return;
  }
  default: glesSetError(GL_INVALID_ENUM); return;
  }
}

void glesActiveTexture(GLenum unit)
{
  int u = glesUnitIndex(unit);
  // A refused enum keeps the previous unit, so the index stored here stays within unit[], which
  // the other setters index without checking. Nothing is marked dirty, as this only picks where
  // later calls store.
  if (u >= 0) glesServer.activeUnit = (GLuint)u;
}
