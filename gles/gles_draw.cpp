// The draw path (see gles_draw.h). The compatibility state reaches ES here,
// compared field by field with what ES was last given, so the engine's
// habit of setting everything before every draw costs no ES calls.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include "gles_draw.h"
#include "gles_error.h"
#include "gles_fixed.h"
#include "gles_framebuffer.h"
#include "gles_matrix.h"
#include "gles_program.h"

// Turns the recorded compatibility state into ES calls just before a draw or clear. glesDrawSetup
// sends changed raster state, picks the engine's program or a fixed-function one, binds it and
// feeds its uniforms; glesDrawConstants then supplies the attributes that no array provides. The
// es struct mirrors what ES holds, so bindings and state it shadows must change through this code
// or the mirror goes stale. Uniforms are tracked per program in GlesFeed, by serials that are
// compared with the last ones sent. This serial starts at 1 because a new feed is zeroed and must
// see the planes as unsent.
uint32_t glesPlanesSerial = 1;

// What ES was last given. Fields start at values ES never has, so the
// first validation sends everything.
static struct {
  // Holds just the bits in ES_CAPS; the other compatibility caps have no ES switch here.
  uint32_t caps;   // the GLES_CAP_* bits ES carries
  GLenum blendSrc, blendDst;
  GLenum depthFunc;
  GLboolean depthMask;
  GLenum cullMode, frontFace;
  GLenum stencilFunc, stencilFail, stencilZFail, stencilZPass;
  GLint stencilRef;
  GLuint stencilValueMask, stencilWriteMask;
  GLint viewport[4], scissor[4];
  GLboolean colorMask[4];
  float clearColor[4];
  float clearDepth;
  GLint clearStencil;
  GLuint arrayBuffer, vao, program;
  int activeUnit;
  float constant[GLES_ATTRS][4];
  uint32_t constantValid;   // slots whose constant ES holds
  // Needed because all ones is a legal value for some fields, such as a stencil write mask of
  // 0xFFFFFFFF, which a comparison alone would take as already sent.
  int known;   // 0 until the first validation
} es;

// Has to name the same bits as the esCaps table below: a bit found only here would be recorded as
// sent without any glEnable or glDisable.
static const uint32_t ES_CAPS = GLES_CAP_BLEND | GLES_CAP_CULL_FACE | GLES_CAP_DEPTH_TEST | GLES_CAP_SCISSOR_TEST |
                                GLES_CAP_STENCIL_TEST | GLES_CAP_DITHER;

static const struct {
  uint32_t bit;
  GLenum cap;
} esCaps[] = {
  {GLES_CAP_BLEND, GL_BLEND},           {GLES_CAP_CULL_FACE, GL_CULL_FACE},
  {GLES_CAP_DEPTH_TEST, GL_DEPTH_TEST}, {GLES_CAP_SCISSOR_TEST, GL_SCISSOR_TEST},
  {GLES_CAP_STENCIL_TEST, GL_STENCIL_TEST}, {GLES_CAP_DITHER, GL_DITHER},
};

void glesDrawInit(void)
{
  // All ones: no enum, mask or float (a NaN) ES could hold, so the first
  // validation sends every field; the bindings are ES's initial ones.
  memset(&es, 0xFF, sizeof(es));
  es.arrayBuffer = es.vao = es.program = 0;
  es.activeUnit = 0;
  es.constantValid = 0;
  es.known = 0;
  glesDirty = GLES_DIRTY_ALL;
}

void glesDrawShutdown(void) { memset(&es, 0, sizeof(es)); }

void glesBindArrayBuffer(GLuint buffer)
{
  if (es.arrayBuffer == buffer) return;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  es.arrayBuffer = buffer;
}

// Deleting a bound buffer makes ES revert the binding to 0, and the shadow follows. Without this,
// a new buffer given the same name would look bound already and the bind would be skipped.
void glesForgetArrayBuffer(GLuint buffer)
{
  if (es.arrayBuffer == buffer) es.arrayBuffer = 0;
}

void glesBindVertexArray(GLuint vao)
{
  if (es.vao == vao) return;
  glBindVertexArray(vao);
  es.vao = vao;
}

void glesUseEsProgram(GLuint program)
{
  if (es.program == program) return;
  glUseProgram(program);
  es.program = program;
}

GLuint glesEsProgram(void) { return es.program; }

// ES keeps a deleted program current until another replaces it, so the shadow becomes a name no
// program has rather than 0. The next glesUseEsProgram then always reaches ES, even for 0 or a
// reused name.
void glesForgetEsProgram(GLuint program)
{
  if (es.program == program) es.program = (GLuint)-1;
}

void glesEsActiveTexture(int unit)
{
  if (es.activeUnit == unit) return;
  glActiveTexture(GL_TEXTURE0 + (GLenum)unit);
  es.activeUnit = unit;
}

// The exclusive or leaves just the slots that differ. Going from 0101 to 0110 gives 0011: slot 0
// is disabled, slot 1 enabled and slot 2 left alone. The set must belong to the vertex array
// object bound now, since ES stores the enables there.
void glesEnableArrays(uint32_t *enabled, uint32_t wanted)
{
  uint32_t change = *enabled ^ wanted;
  for (int slot = 0; change; slot++, change >>= 1) {
    if (!(change & 1)) continue;
    if (wanted & (1u << slot))
      glEnableVertexAttribArray((GLuint)slot);
    else
      glDisableVertexAttribArray((GLuint)slot);
  }
  *enabled = wanted;
}

// The first five names are returned as literals and leave buffer untouched, so callers must use
// the result and not the buffer. For a per-unit name the remainder gives the unit:
// GLES_U_OBJECT_PLANE0 + 1 is GLES_UNITS + 1 past the first texture matrix, which yields
// gles_ObjectPlane1.
const char *glesBuiltinName(int which, char *buffer, size_t room)
{
  static const char *fixed[] = {"gles_ModelViewMatrix", "gles_ProjectionMatrix", "gles_ModelViewProjectionMatrix",
                                "gles_NormalMatrix", "gles_AlphaRef"};
  if (which < GLES_U_TEXTURE0) return fixed[which];
  const char *stem = which < GLES_U_OBJECT_PLANE0 ? "gles_TextureMatrix"
                     : which < GLES_U_EYE_PLANE0  ? "gles_ObjectPlane"
                                                  : "gles_EyePlane";
  snprintf(buffer, room, "%s%d", stem, (which - GLES_U_TEXTURE0) % GLES_UNITS);
  return buffer;
}

void glesFeedInit(GlesFeed *f, GLuint program, uint32_t attributes)
{
  // A zeroed sent array marks every uniform as not yet given.
  memset(f, 0, sizeof(*f));
  f->program = program;
  f->attributes = attributes;
  char name[40];
  for (int i = 0; i < GLES_U_COUNT; i++) {
    f->location[i] = glGetUniformLocation(program, glesBuiltinName(i, name, sizeof(name)));
    // A location of -1 means the program does not use the uniform, and its bit stays clear so that
    // feeding skips it. The mask is 64 bits wide, which limits GLES_U_COUNT to 64.
    if (f->location[i] >= 0) f->present |= 1ull << i;
  }
}

// The raster state ES carries, sent where it differs.
static void validateRaster(void)
{
  const GlesServer &s = glesServer;
  uint32_t caps = s.caps & ES_CAPS;
  if (!es.known || caps != es.caps) {
    for (const auto &c : esCaps) {
      // After the first pass only differing bits cause calls. If ES has blend and depth test while
      // blend and culling are wanted, depth test is disabled, culling enabled and blend not
      // touched.
      if (es.known && !((caps ^ es.caps) & c.bit)) continue;
      if (caps & c.bit)
        glEnable(c.cap);
      else
        glDisable(c.cap);
    }
    es.caps = caps;
  }
  // The factors matter only while blending is on. When it is off the shadow keeps its old values
  // too, so a change made meanwhile is still seen as a difference once blending is enabled. Depth
  // function, cull face, stencil and scissor wait in the same way.
  if ((caps & GLES_CAP_BLEND) && (s.blendSrc != es.blendSrc || s.blendDst != es.blendDst)) {
    glBlendFunc(s.blendSrc, s.blendDst);
    es.blendSrc = s.blendSrc;
    es.blendDst = s.blendDst;
  }
  if ((caps & GLES_CAP_DEPTH_TEST) && s.depthFunc != es.depthFunc) {
    glDepthFunc(s.depthFunc);
    es.depthFunc = s.depthFunc;
  }
  // Sent even with the depth test off, because glClear obeys the depth mask regardless of the
  // test.
  if (!es.known || s.depthMask != es.depthMask) {
    glDepthMask(s.depthMask);
    es.depthMask = s.depthMask;
  }
  if ((caps & GLES_CAP_CULL_FACE) && s.cullMode != es.cullMode) {
    glCullFace(s.cullMode);
    es.cullMode = s.cullMode;
  }
  if (s.frontFace != es.frontFace) {
    glFrontFace(s.frontFace);
    es.frontFace = s.frontFace;
  }
  if (caps & GLES_CAP_STENCIL_TEST) {
    // The three values share one ES call, so a change in one resends them all.
    if (s.stencilFunc != es.stencilFunc || s.stencilRef != es.stencilRef ||
        s.stencilValueMask != es.stencilValueMask) {
      glStencilFunc(s.stencilFunc, s.stencilRef, s.stencilValueMask);
      es.stencilFunc = s.stencilFunc;
      es.stencilRef = s.stencilRef;
      es.stencilValueMask = s.stencilValueMask;
    }
    if (s.stencilFail != es.stencilFail || s.stencilZFail != es.stencilZFail || s.stencilZPass != es.stencilZPass) {
      glStencilOp(s.stencilFail, s.stencilZFail, s.stencilZPass);
      es.stencilFail = s.stencilFail;
      es.stencilZFail = s.stencilZFail;
      es.stencilZPass = s.stencilZPass;
    }
  }
  // Outside the stencil test block for the same reason as the depth mask: clears obey it.
  if (!es.known || s.stencilWriteMask != es.stencilWriteMask) {
    glStencilMask(s.stencilWriteMask);
    es.stencilWriteMask = s.stencilWriteMask;
  }
  if (memcmp(s.viewport, es.viewport, sizeof(es.viewport)) != 0) {
    glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    memcpy(es.viewport, s.viewport, sizeof(es.viewport));
  }
  if ((caps & GLES_CAP_SCISSOR_TEST) && memcmp(s.scissor, es.scissor, sizeof(es.scissor)) != 0) {
    glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
    memcpy(es.scissor, s.scissor, sizeof(es.scissor));
  }
  // A colour attachment standing in for an alpha-only texture keeps its
  // colour channels at zero, as the alpha texture has none to write.
  GLboolean mask[4] = {s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]};
  if (glesFramebufferAlphaOnly()) mask[0] = mask[1] = mask[2] = GL_FALSE;
  if (!es.known || memcmp(mask, es.colorMask, sizeof(mask)) != 0) {
    glColorMask(mask[0], mask[1], mask[2], mask[3]);
    // The mask kept is the one after the alpha-only adjustment, so moving between such a
    // framebuffer and an ordinary one shows up as a change even if glesServer.colorMask stays the
    // same.
    memcpy(es.colorMask, mask, sizeof(mask));
  }
  es.known = 1;
}

void glesClearSetup(void)
{
  // The alpha-only stand-in is seen by the mask, which can change with
  // the framebuffer alone.
  validateRaster();
  glesDirty &= ~GLES_DIRTY_RASTER;
  const GlesServer &s = glesServer;
  // Clear values are compared only here, not in validateRaster, as draws do not use them.
  if (memcmp(s.clearColor, es.clearColor, sizeof(es.clearColor)) != 0) {
    glClearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
    memcpy(es.clearColor, s.clearColor, sizeof(es.clearColor));
  }
  if (s.clearDepth != es.clearDepth) {
    glClearDepthf(s.clearDepth);
    es.clearDepth = s.clearDepth;
  }
  if (s.clearStencil != es.clearStencil) {
    glClearStencil(s.clearStencil);
    es.clearStencil = s.clearStencil;
  }
}

// Reports and nothing more: the draw goes on without the effect, with GL_INVALID_OPERATION
// recorded.
static void reportNotDrawn(uint32_t caps)
{
  if (caps & GLES_CAP_LIGHTING) glesUnsupported("GL_LIGHTING is on at a draw; lighting is not drawn by the layer");
  if (caps & GLES_CAP_FOG) glesUnsupported("GL_FOG is on at a draw; fog is not drawn by the layer");
  if (caps & (GLES_CAP_LINE_SMOOTH | GLES_CAP_POLYGON_SMOOTH | GLES_CAP_POINT_SMOOTH))
    glesUnsupported("primitive smoothing is on at a draw; ES does not smooth");
  if (caps & GLES_CAP_LINE_STIPPLE) glesUnsupported("GL_LINE_STIPPLE is on at a draw; ES has no stipple");
  if (caps & GLES_CAP_COLOR_LOGIC_OP) glesUnsupported("GL_COLOR_LOGIC_OP is on at a draw; ES has no logic op");
  if (caps & (0x3Fu * GLES_CAP_CLIP_PLANE0)) glesUnsupported("a clip plane is on at a draw; not drawn by the layer");
}

// The built-in uniforms that changed since the program last got them.
static void feedUniforms(GlesFeed *f)
{
  uint64_t present = f->present;
  if (!present) return;
  // The uniform calls act on the program in use, so f->program has to be bound before this
  // function runs.
  if (present & (1ull << GLES_U_MVP)) {
    const GlesMatrix *m = glesModelviewProjection();
    if (f->sent[GLES_U_MVP] != m->serial) {
      glUniformMatrix4fv(f->location[GLES_U_MVP], 1, GL_FALSE, m->m);
      f->sent[GLES_U_MVP] = m->serial;
    }
  }
  if (present & (1ull << GLES_U_MODELVIEW)) {
    const GlesMatrix *m = glesModelview();
    if (f->sent[GLES_U_MODELVIEW] != m->serial) {
      glUniformMatrix4fv(f->location[GLES_U_MODELVIEW], 1, GL_FALSE, m->m);
      f->sent[GLES_U_MODELVIEW] = m->serial;
    }
  }
  if (present & (1ull << GLES_U_NORMAL)) {
    // The normal matrix is derived from the modelview matrix and has no serial of its own, so the
    // modelview serial decides when it is resent.
    uint32_t serial = glesModelview()->serial;
    if (f->sent[GLES_U_NORMAL] != serial) {
      glUniformMatrix3fv(f->location[GLES_U_NORMAL], 1, GL_FALSE, glesNormalMatrix());
      f->sent[GLES_U_NORMAL] = serial;
    }
  }
  if (present & (1ull << GLES_U_PROJECTION)) {
    const GlesMatrix *m = glesProjection();
    if (f->sent[GLES_U_PROJECTION] != m->serial) {
      glUniformMatrix4fv(f->location[GLES_U_PROJECTION], 1, GL_FALSE, m->m);
      f->sent[GLES_U_PROJECTION] = m->serial;
    }
  }
  if (present & (1ull << GLES_U_ALPHA_REF)) {
    uint32_t bits;
    memcpy(&bits, &glesServer.alphaRef, sizeof(bits));
    // Flipping the sign bit turns 0.0 into 0x80000000, which differs from the zero of a new feed;
    // 0.5, or 0x3F000000, becomes 0xBF000000.
    bits ^= 0x80000000u;   // never 0: a reference of 0.0 is sent too
    if (f->sent[GLES_U_ALPHA_REF] != bits) {
      glUniform1f(f->location[GLES_U_ALPHA_REF], glesServer.alphaRef);
      f->sent[GLES_U_ALPHA_REF] = bits;
    }
  }
  // Shifts the texture matrix bits down to bit 0 and masks off the plane bits above them, so bit u
  // stands for unit u.
  uint64_t units = (present >> GLES_U_TEXTURE0) & ((1u << GLES_UNITS) - 1);
  for (int u = 0; units; u++, units >>= 1) {
    if (!(units & 1)) continue;
    const GlesMatrix *m = glesTextureMatrix(u);
    if (f->sent[GLES_U_TEXTURE0 + u] != m->serial) {
      glUniformMatrix4fv(f->location[GLES_U_TEXTURE0 + u], 1, GL_FALSE, m->m);
      f->sent[GLES_U_TEXTURE0 + u] = m->serial;
    }
  }
  uint64_t planes = present >> GLES_U_OBJECT_PLANE0;
  for (int i = 0; planes; i++, planes >>= 1) {
    if (!(planes & 1)) continue;
    int which = GLES_U_OBJECT_PLANE0 + i;
    if (f->sent[which] == glesPlanesSerial) continue;
    // The bits run through the object planes of all units and then the eye planes, so the
    // remainder is the unit and i below GLES_UNITS means object planes. All four planes of a unit
    // go in one call.
    const GlesUnit &unit = glesServer.unit[i % GLES_UNITS];
    glUniform4fv(f->location[which], 4, i < GLES_UNITS ? &unit.objectPlane[0][0] : &unit.eyePlane[0][0]);
    f->sent[which] = glesPlanesSerial;
  }
}

// The caller must skip the draw on 0. Otherwise the program is bound and fed, and the returned
// slots are what glesDrawConstants and the array set-up have to cover.
uint32_t glesDrawSetup(GLenum mode)
{
  if (glesDirty & GLES_DIRTY_RASTER) {
    validateRaster();
    glesDirty &= ~GLES_DIRTY_RASTER;
  }
  if (glesServer.caps & GLES_CAPS_NOT_DRAWN) reportNotDrawn(glesServer.caps);
  if (glesServer.shadeModel == GL_FLAT) glesUnsupported("GL_FLAT shading is not drawn by the layer");
  GlesFeed *feed;
  GLuint user = glesCurrentProgram();
  if (user) {
    // ES has no alpha test, so the comparison takes part in choosing the program. With the test
    // off, GL_ALWAYS stands for letting every fragment pass.
    GLenum func = (glesServer.caps & GLES_CAP_ALPHA_TEST) ? glesServer.alphaFunc : GL_ALWAYS;
    feed = glesProgramFeed(user, func);
  } else {
    feed = glesFixedFeed(mode);
  }
  // Stops before any program is bound, so the previous one stays in use.
  if (!feed) return 0;
  // WebGL refuses a draw that samples a texture the framebuffer is drawing
  // into; desktop GL draws it undefined. Either way it is a fault here.
  if ((glesTargetTextures[0] | glesTargetTextures[1]) &&
      (user ? glesProgramSamplesTarget(user) : glesFixedSamplesTarget()))
    glesUnsupported("a texture sampled while attached to the framebuffer drawn into (WebGL refuses the draw)");
  // Has to precede feedUniforms, which writes to the current program.
  glesUseEsProgram(feed->program);
  feedUniforms(feed);
  return feed->attributes;
}

void glesDrawConstants(uint32_t slots, uint32_t arrays)
{
  // After a draw that read a slot from an array, ES's current value for it
  // is not relied on.
  es.constantValid &= ~arrays;
  // For slots 0101 with arrays 0001, only slot 2 is left to receive a current value.
  slots &= ~arrays;
  for (int slot = 0; slots; slot++, slots >>= 1) {
    if (!(slots & 1)) continue;
    const float *v;
    float normal[4];
    if (slot == GLES_ATTR_COLOR)
      v = glesServer.color;
    else if (slot == GLES_ATTR_NORMAL) {
      // Normals are stored with three components but the ES call and the shadow take four, so the
      // fourth is filled with 1.
      memcpy(normal, glesServer.normal, sizeof(float) * 3);
      normal[3] = 1;
      v = normal;
    } else if (slot >= GLES_ATTR_TEXCOORD0)
      v = glesServer.texCoord[slot - GLES_ATTR_TEXCOORD0];
    else
      continue;   // a position always comes from an array
    uint32_t bit = 1u << slot;
    // The value is compared only while its valid bit is set; after a draw from an array the slot
    // is sent again even if the number is unchanged.
    if ((es.constantValid & bit) && memcmp(es.constant[slot], v, sizeof(float) * 4) == 0) continue;
    glVertexAttrib4fv((GLuint)slot, v);
    memcpy(es.constant[slot], v, sizeof(float) * 4);
    es.constantValid |= bit;
  }
}

void glesClear(GLbitfield mask)
{
  const GLbitfield buffers = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  // An unknown bit rejects the whole call, and no buffer is cleared.
  if (mask & ~(buffers | GL_ACCUM_BUFFER_BIT)) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  if (mask & GL_ACCUM_BUFFER_BIT) glesUnsupported("the accumulation buffer (none in ES)");
  glesClearSetup();
  // The accumulation bit is dropped here because ES would refuse it, so the other requested
  // buffers are still cleared.
  glClear(mask & buffers);
}
