// The attribute stacks. glPushAttrib saves the whole compatibility state
// with the mask; glPopAttrib restores the groups the mask names. As in
// Mesa, GL_COLOR_BUFFER_BIT and GL_PIXEL_MODE_BIT restore the draw and
// read buffers onto the framebuffer bound at the pop, and
// GL_TEXTURE_BIT restores the bindings of every unit and the sampling
// parameters the bound textures had at the push.
#include <string.h>
#include "gles_client.h"
#include "gles_context.h"
#include "gles_draw.h"
#include "gles_error.h"
#include "gles_framebuffer.h"
#include "gles_state.h"
#include "gles_texture.h"

// Keeps two fixed-depth stacks of snapshots, one of the server state and one of the client state.
// A push copies the whole state struct along with its mask, so what comes back is decided at the
// pop, group by group. Plain fields are written straight into glesServer, and the pop then marks
// everything dirty so that later validation carries the differences to ES. Texture bindings,
// sampling parameters and the draw and read buffers go through calls of their own modules instead.
enum { ATTRIB_DEPTH = 16, CLIENT_DEPTH = 16 };

// params and hasParams mean something only when mask has GL_TEXTURE_BIT; a push without it leaves
// there whatever an earlier push stored in the same slot.
struct Saved {
  GLbitfield mask;
  GlesServer server;
  GLenum drawBuffers[2];
  GLenum readBuffer;
  GlesTexParams params[GLES_UNITS][2];   // 2D, 3D
  uint8_t hasParams[GLES_UNITS][2];
};

struct SavedClient {
  GLbitfield mask;
  GlesClient client;
};

// Both depths count saved entries, from 0 to 16: a push writes at the depth, a pop reads at the
// depth minus one.
static struct {
  Saved stack[ATTRIB_DEPTH];
  int depth;
  SavedClient clientStack[CLIENT_DEPTH];
  int clientDepth;
} state;

// The caps each group owns besides GL_ENABLE_BIT.
static const struct {
  GLbitfield group;
  uint32_t caps;
} CAP_GROUPS[] = {
  {GL_COLOR_BUFFER_BIT, GLES_CAP_ALPHA_TEST | GLES_CAP_BLEND | GLES_CAP_DITHER | GLES_CAP_COLOR_LOGIC_OP},
  {GL_DEPTH_BUFFER_BIT, GLES_CAP_DEPTH_TEST},
  {GL_FOG_BIT, GLES_CAP_FOG},
  {GL_LIGHTING_BIT, GLES_CAP_LIGHTING | GLES_CAP_COLOR_MATERIAL},
  {GL_LINE_BIT, GLES_CAP_LINE_SMOOTH | GLES_CAP_LINE_STIPPLE},
  {GL_POINT_BIT, GLES_CAP_POINT_SMOOTH | GLES_CAP_POINT_SPRITE},
  {GL_POLYGON_BIT, GLES_CAP_CULL_FACE | GLES_CAP_POLYGON_SMOOTH},
  {GL_SCISSOR_BIT, GLES_CAP_SCISSOR_TEST},
  {GL_STENCIL_BUFFER_BIT, GLES_CAP_STENCIL_TEST},
  {GL_TRANSFORM_BIT, GLES_CAP_NORMALIZE | (0x3Fu * GLES_CAP_CLIP_PLANE0)},
  {GL_EVAL_BIT, GLES_CAP_AUTO_NORMAL},
  {GL_ENABLE_BIT, GLES_CAP_ALL},
};

int glesAttribDepth(void) { return state.depth; }
int glesClientAttribDepth(void) { return state.clientDepth; }

// A seventeenth nested push records the overflow and saves nothing, so the pop meant for it takes
// the entry of the sixteenth.
void glesPushAttrib(GLbitfield mask)
{
  if (state.depth == ATTRIB_DEPTH) {
    glesSetError(GL_STACK_OVERFLOW);
    return;
  }
  Saved &s = state.stack[state.depth++];
  s.mask = mask;
  s.server = glesServer;
  glesFramebufferGetDrawBuffers(s.drawBuffers);
  s.readBuffer = glesFramebufferGetReadBuffer();
  if (mask & GL_TEXTURE_BIT) {
    for (int u = 0; u < GLES_UNITS; u++) {
      // A result of 0 is kept too, and makes the pop leave the sampling parameters for that target
      // alone.
      s.hasParams[u][0] = (uint8_t)glesTextureGetParams(glesServer.unit[u].texture2D, &s.params[u][0]);
      s.hasParams[u][1] = (uint8_t)glesTextureGetParams(glesServer.unit[u].texture3D, &s.params[u][1]);
    }
  }
}

// Copies a member of the saved state back.
#define RESTORE(member) memcpy(&now.member, &was.member, sizeof(now.member))

static void restoreTextures(const Saved &s)
{
  GlesServer &now = glesServer;
  const GlesServer &was = s.server;
  int planesChanged = 0;
  for (int u = 0; u < GLES_UNITS; u++) {
    GlesUnit &unit = now.unit[u];
    const GlesUnit &saved = was.unit[u];
    // Programs get the planes again only when the pop changes one.
    planesChanged |= memcmp(unit.objectPlane, saved.objectPlane, sizeof(unit.objectPlane)) != 0 ||
                     memcmp(unit.eyePlane, saved.eyePlane, sizeof(unit.eyePlane)) != 0;
    // Everything of the unit but the bindings, which go through ES.
    // Coordinate replacement belongs to GL_POINT_BIT.
    GLuint bound2D = unit.texture2D, bound3D = unit.texture3D;
    uint8_t replace = unit.coordReplace;
    // The planes must be compared before this copy, since afterwards both sides are equal and a
    // change would go unnoticed.
    unit = saved;
    unit.texture2D = bound2D;
    unit.texture3D = bound3D;
    unit.coordReplace = replace;
    glesTextureBind(u, GL_TEXTURE_2D, saved.texture2D);
    glesTextureBind(u, GL_TEXTURE_3D, saved.texture3D);
    if (s.hasParams[u][0]) glesTextureSetParams(u, GL_TEXTURE_2D, saved.texture2D, &s.params[u][0]);
    if (s.hasParams[u][1]) glesTextureSetParams(u, GL_TEXTURE_3D, saved.texture3D, &s.params[u][1]);
  }
  RESTORE(activeUnit);
  // One step is enough for all units, as every plane uniform is checked against this single
  // serial.
  if (planesChanged) glesPlanesSerial++;
}

void glesPopAttrib(void)
{
  if (state.depth == 0) {
    glesSetError(GL_STACK_UNDERFLOW);
    return;
  }
  // The reference points into the popped slot, which stays intact because nothing pushes before
  // this function returns.
  const Saved &s = state.stack[--state.depth];
  const GLbitfield mask = s.mask;
  GlesServer &now = glesServer;
  const GlesServer &was = s.server;
  uint32_t caps = 0;
  for (const auto &g : CAP_GROUPS)
    if (mask & g.group) caps |= g.caps;
  // Bits outside the named groups keep their present value. With caps 0011, current bits 0110 and
  // saved bits 0001, the result is 0100 | 0001 = 0101.
  now.caps = (now.caps & ~caps) | (was.caps & caps);
  if (mask & GL_CURRENT_BIT) {
    RESTORE(color);
    RESTORE(normal);
    RESTORE(texCoord);
  }
  if (mask & GL_POLYGON_BIT) {
    RESTORE(cullMode);
    RESTORE(frontFace);
    RESTORE(polygonMode);
  }
  if (mask & GL_LIGHTING_BIT) {
    RESTORE(shadeModel);
    RESTORE(material);
  }
  if (mask & GL_DEPTH_BUFFER_BIT) {
    RESTORE(depthFunc);
    RESTORE(depthMask);
    RESTORE(clearDepth);
  }
  if (mask & GL_STENCIL_BUFFER_BIT) {
    RESTORE(stencilFunc);
    RESTORE(stencilRef);
    RESTORE(stencilValueMask);
    RESTORE(stencilFail);
    RESTORE(stencilZFail);
    RESTORE(stencilZPass);
    RESTORE(stencilWriteMask);
    RESTORE(clearStencil);
  }
  if (mask & GL_VIEWPORT_BIT) RESTORE(viewport);
  if (mask & GL_COLOR_BUFFER_BIT) {
    RESTORE(alphaFunc);
    RESTORE(alphaRef);
    RESTORE(blendSrc);
    RESTORE(blendDst);
    RESTORE(colorMask);
    RESTORE(clearColor);
    GLenum current[2];
    glesFramebufferGetDrawBuffers(current);
    // The buffers are those of the framebuffer bound now, so the call is made only if they differ
    // from the saved pair. A second entry of GL_NONE is passed as a list of one.
    if (memcmp(current, s.drawBuffers, sizeof(current)) != 0)
      glesDrawBuffers(s.drawBuffers[1] == GL_NONE ? 1 : 2, s.drawBuffers);
  }
  if ((mask & GL_PIXEL_MODE_BIT) && glesFramebufferGetReadBuffer() != s.readBuffer) glesReadBuffer(s.readBuffer);
  if (mask & GL_SCISSOR_BIT) RESTORE(scissor);
  if (mask & GL_HINT_BIT) RESTORE(hints);
  if (mask & GL_TRANSFORM_BIT) RESTORE(matrixMode);
  if (mask & GL_POINT_BIT) {
    RESTORE(pointSize);
    // Done before restoreTextures, which carries the current coordReplace across its copy of the
    // unit, so the value set here survives when both bits are in the mask.
    for (int u = 0; u < GLES_UNITS; u++) now.unit[u].coordReplace = was.unit[u].coordReplace;
  }
  if (mask & GL_TEXTURE_BIT) restoreTextures(s);
  // With GL_TEXTURE_BIT the whole unit, these enables included, has already been copied back.
  if ((mask & GL_ENABLE_BIT) && !(mask & GL_TEXTURE_BIT))
    for (int u = 0; u < GLES_UNITS; u++) {
      now.unit[u].enable2D = was.unit[u].enable2D;
      now.unit[u].enable3D = was.unit[u].enable3D;
      now.unit[u].genEnable = was.unit[u].genEnable;
    }
  // The fields were written behind the setters, so every kind of derived state has to be checked
  // again.
  glesDirty = GLES_DIRTY_ALL;
}

#undef RESTORE

void glesPushClientAttrib(GLbitfield mask)
{
  if (state.clientDepth == CLIENT_DEPTH) {
    glesSetError(GL_STACK_OVERFLOW);
    return;
  }
  SavedClient &s = state.clientStack[state.clientDepth++];
  s.mask = mask;
  s.client = glesClient;
}

void glesPopClientAttrib(void)
{
  if (state.clientDepth == 0) {
    glesSetError(GL_STACK_UNDERFLOW);
    return;
  }
  const SavedClient &s = state.clientStack[--state.clientDepth];
  if (s.mask & GL_CLIENT_PIXEL_STORE_BIT) {
    glesClient.packAlignment = s.client.packAlignment;
    glesClient.unpackAlignment = s.client.unpackAlignment;
  }
  // Pointers and buffer names come back, not the vertex data, so client memory they refer to must
  // still exist when it is next read. Only the record of the array-buffer binding changes; no ES
  // call is made here.
  if (s.mask & GL_CLIENT_VERTEX_ARRAY_BIT) {
    memcpy(glesClient.arrays, s.client.arrays, sizeof(glesClient.arrays));
    glesClient.clientUnit = s.client.clientUnit;
    glesClient.arrayBuffer = s.client.arrayBuffer;
  }
}

// Clearing the depths is enough, because a slot is read only after a push has filled it again.
void glesAttribReset(void)
{
  state.depth = 0;
  state.clientDepth = 0;
}
