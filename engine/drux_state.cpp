// Render-state presets, the full-screen quads and the cameras. Every draw
// starts from a state set here rather than from what the last one left.
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_passtrace.h"  // druxPassNote in the full-screen quads
#include "drux_state.h"
#include "drux_target.h"
#include "drux_texture.h"
#include "drux_window.h"

// Blend bits in priority order: the first one present wins.
static const struct {
  // Because of that order, flags holding both DRUX_MUL (0x1000) and DRUX_ALPHA (0x2000) blend with
  // GL_ZERO, GL_SRC_COLOR, and the alpha bit is ignored.
  unsigned bit;
  GLenum src, dst;
} blendModes[] = {
  {DRUX_ADD, GL_ONE, GL_ONE},
  {DRUX_INVMUL, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
  {DRUX_SCREENDST, GL_ONE_MINUS_DST_COLOR, GL_ONE},
  {DRUX_MUL, GL_ZERO, GL_SRC_COLOR},
  {DRUX_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
  {DRUX_ALPHAADD, GL_SRC_ALPHA, GL_ONE},
  {DRUX_ALPHAINV, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA},
  {DRUX_DSTALPHAINV, GL_ONE_MINUS_DST_ALPHA, GL_DST_ALPHA},
  {DRUX_DSTALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
  {DRUX_SCREEN, GL_ONE, GL_ONE_MINUS_SRC_COLOR},
  {DRUX_EXCLUSION, GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR},
};

// Without the multitexture entry point GL stays on its one unit, so callers may loop over units
// and merely repeat the same work on it.
static void activeUnit(GLenum unit)
{
  if (glActiveTextureARB) glActiveTextureARB(unit);
}

// Covers culling, depth, alpha test and blending in full, so no earlier setting of these shows
// through. The stencil test is only ever switched on here; druxReset or an enclosing druxPopAll
// puts it back. Textures, lighting and matrices are left to the caller.
void druxState(unsigned flags)
{
  if (flags & DRUX_NOCULL) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace((flags & DRUX_CULLFRONT) ? GL_FRONT : GL_BACK);
  }
  if (flags & DRUX_NODEPTH)
    glDisable(GL_DEPTH_TEST);
  else
    glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask((flags & (DRUX_NODEPTH | DRUX_NODEPTHWRITE)) ? GL_FALSE : GL_TRUE);
  glDisable(GL_ALPHA_TEST);

  glDisable(GL_BLEND);
  for (const auto &m : blendModes) {
    if (!(flags & m.bit)) continue;
    glEnable(GL_BLEND);
    glBlendFunc(m.src, m.dst);
    // A blended pass often redraws geometry already in the depth buffer; at equal depth GL_LESS
    // would reject it.
    glDepthFunc(GL_LEQUAL);
    // With a source factor of alpha, a fragment of alpha 0 leaves the colour as it was. Discarding
    // it also keeps it from writing depth over what lies behind.
    if (m.bit == DRUX_ALPHA || m.bit == DRUX_ALPHAADD) {
      glEnable(GL_ALPHA_TEST);
      glAlphaFunc(GL_GREATER, 0.0f);
    }
    break;
  }
  glShadeModel(GL_SMOOTH);

  if (flags & DRUX_STENCILDEC) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFFu);
    glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
  }
}

// Replaces the projection and modelview matrices through druxOrtho, so callers that need theirs
// afterwards wrap this in druxPushAll and druxPopAll. Coordinate generation is switched off on the
// active texture unit only.
void druxState2D(unsigned flags)
{
  druxState(flags | DRUX_NOCULL | DRUX_NODEPTH);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glDisable(GL_TEXTURE_GEN_R);
  glDisable(GL_TEXTURE_GEN_Q);
  glDisable(GL_AUTO_NORMAL);
  glShadeModel(GL_SMOOTH);
  druxOrtho();
}

void druxReset(const druxColor *colour)
{
  glFrontFace(GL_CCW);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glDisable(GL_FOG);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_TEXTURE_GEN_Q);
  glDisable(GL_TEXTURE_GEN_R);
  glDisable(GL_TEXTURE_GEN_S);
  glDisable(GL_TEXTURE_GEN_T);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_NORMALIZE);
  glDisable(GL_AUTO_NORMAL);
  glEnable(GL_ALPHA_TEST);
  // The test is on but passes every fragment, whatever its alpha.
  glAlphaFunc(GL_ALWAYS, 0.0f);
  static const GLenum off[] = {GL_COLOR_MATERIAL, GL_DITHER, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_POINT_SMOOTH,
                               GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_LINE_STIPPLE, GL_COLOR_LOGIC_OP};
  for (GLenum e : off) glDisable(e);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  for (int i = 0; i < 6; i++) glDisable(GL_CLIP_PLANE0 + i);
  glColor4f(1, 1, 1, 1);
  // The masks must be open before the clear at the end, since glClear writes only what they allow.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  static const GLfloat ambient[] = {0, 0, 0, 1}, diffuse[] = {0.8f, 0.8f, 0.8f, 1}, specular[] = {0, 0, 0, 1},
                       emission[] = {0, 0, 0, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
  druxDisableTextureUnits();
  if (colour) druxClear(colour);
}

// Clears to black, then adds the colour with a full-screen quad, so the result is 0 + colour. The
// depth mask must be on when this is called, or the depth buffer keeps its contents. With the
// scissor off, glClear ignores the viewport: on the screen the letter-box bars go black too, while
// the quad colours only the picture.
void druxClear(const druxColor *colour)
{
  druxViewport();
  glClearColor(0, 0, 0, 0);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!colour || colour == &druxBlack) return;   // black is the record itself, not its value
  druxPushAll();
  druxOrtho();
  glDisable(GL_FOG);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glColor4f(colour->r, colour->g, colour->b, colour->a);
  druxQuad();
  druxPopAll();
}

void druxDisableTextureUnits(void)
{
  // Counts down so that unit 0 is the active one afterwards.
  for (int unit = 3; unit >= 0; unit--) {
    activeUnit(GL_TEXTURE0_ARB + unit);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
  }
}

// Attribute groups saved by druxPushAll. Colour-buffer and transform state
// are deliberately not saved.
static const GLbitfield PUSH_ALL_BITS = GL_CURRENT_BIT | GL_POINT_BIT | GL_POLYGON_BIT | GL_POLYGON_STIPPLE_BIT |
                                        GL_PIXEL_MODE_BIT | GL_LIGHTING_BIT | GL_FOG_BIT | GL_DEPTH_BUFFER_BIT |
                                        GL_ACCUM_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_VIEWPORT_BIT |
                                        GL_ENABLE_BIT | GL_HINT_BIT | GL_LIST_BIT | GL_TEXTURE_BIT;
// The line, evaluator and scissor groups are left out as well. The blend and alpha functions
// belong to the colour-buffer group, so they outlive druxPopAll, while the enable bits for
// blending, alpha test and scissor are restored.
static_assert(PUSH_ALL_BITS == 0x6AFFB, "the groups druxPushAll has always saved");

// The texture matrix stack belongs to the active unit, so the matching pop must run with the same
// unit active.
void druxPushMatrices(void)
{
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
}

void druxPopMatrices(void)
{
  glMatrixMode(GL_TEXTURE);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void druxPushAll(void)
{
  glPushAttrib(PUSH_ALL_BITS);
  druxPushMatrices();
}

void druxPopAll(void)
{
  // Attributes come first because the texture group brings back the active unit; the texture
  // matrix is then popped from the unit it was pushed on.
  glPopAttrib();
  druxPopMatrices();
}

// Draws at z = 0 through the current matrices, so it fills the viewport only after druxOrtho.
// Units 0 and 1 get the same coordinates, which lets a pass read two textures in step.
void druxQuad(void)
{
  static const float corners[4][4] = {{-1, -1, 0, 0}, {1, -1, 1, 0}, {1, 1, 1, 1}, {-1, 1, 0, 1}};
  druxPassNote();
  glBegin(GL_QUADS);
  for (const auto &c : corners) {
    if (glMultiTexCoord2fARB) {
      glMultiTexCoord2fARB(GL_TEXTURE0_ARB, c[2], c[3]);
      glMultiTexCoord2fARB(GL_TEXTURE1_ARB, c[2], c[3]);
    } else {
      glTexCoord2f(c[2], c[3]);
    }
    // The vertex goes last: it takes the texture coordinates that are current at that moment.
    glVertex2f(c[0], c[1]);
  }
  glEnd();
}

void druxColorQuad(float r, float g, float b, float a, unsigned flags)
{
  druxPushAll();
  druxState2D(flags);
  druxDisableTextureUnits();
  druxState(flags);   // again, so culling and depth follow the flags
  glColor4f(r, g, b, a);
  druxPassNote();
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
  druxPopAll();
}

void druxOrtho(void)
{
  druxViewport();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Near 1 and far -1 make this matrix the identity, so z passes through unchanged. A quad at z =
  // 0 lands at depth 0.5 under the default depth range and passes a depth test against a buffer
  // cleared to 1.
  glOrtho(-1, 1, -1, 1, 1, -1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void druxPerspective(float fov, float shiftX, float shiftY, float shiftZ, float znear, float zfar, float roll)
{
  (void)shiftZ;   // the image moves in x and y only
  druxViewport();
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Multiplied in ahead of the projection, the shift acts on the finished image: 0.5 moves it by a
  // quarter of the picture's width, at every distance.
  glTranslatef(shiftX, shiftY, 0);
  // The quotient is the picture's own aspect whatever the display: 1.3333 / 0.75 = 1.7778, which
  // is 16/9.
  gluPerspective(fov, druxAspect / druxAspectFactor, znear, zfar);
  glRotatef(roll, 0, 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

// The target stays at the origin from the zeroed record. A distance of 5 puts the eye at (0, 0,
// -5) looking along +z, so +x appears on the left. At distance 0 eye and target coincide and there
// is no view direction.
druxCamera druxCameraDefault(float distance)
{
  druxCamera c = {};
  c.eye[2] = -distance;
  c.up[1] = 1;
  c.znear = 0.1f;
  c.zfar = 1000;
  c.fov = 90;
  c.roll = 0;
  return c;
}

void druxCameraApply(const druxCamera *c)
{
  druxPerspective(c->fov, c->shift[0], c->shift[1], c->shift[2], c->znear, c->zfar, c->roll);
  // Has to follow druxPerspective, which leaves an identity modelview selected; the view is
  // multiplied onto that, and object transforms can follow directly.
  gluLookAt(c->eye[0], c->eye[1], c->eye[2], c->target[0], c->target[1], c->target[2], c->up[0], c->up[1], c->up[2]);
}

void druxTexturedSquare(void)
{
  glBegin(GL_POLYGON);
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
}

void druxDrawTexturedQuad(const Texture *texture, const druxQuadPlace *place, unsigned flags)
{
  druxPushAll();
  druxState2D(flags);
  // Binding follows druxState2D, which would otherwise switch off the coordinate generation the
  // flags ask for. It also leaves modelview selected for the transforms below.
  druxBindTexture(texture, flags);
  const float *axis = place->axis;
  if (place->angle != 0) glRotatef(place->angle, axis[0], axis[1], axis[2]);   // a zero axis at angle 0
  glTranslatef(place->offset[0], place->offset[1], place->offset[2]);
  glScalef(place->scale[0], place->scale[1], place->scale[2]);
  druxTexturedSquare();
  druxPopAll();
}
