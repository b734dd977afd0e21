// Texture binding: filtering, wrapping and coordinate generation from the
// render flags, the ordinary single-texture bind, render-target textures
// and the texture-matrix operations.
#include "drux_core.h"
#include "drux_scale.h"    // druxTargetTexArea
#include "drux_texture.h"

static const GLfloat whiteEnvColour[4] = {1, 1, 1, 1};
// Object-linear mapping projects along y: s is x and t is z, so a vertex at (2, 5, 3) reads the
// texture at (2, 3).
static const GLfloat objectPlaneS[4] = {1, 0, 0, 0};
static const GLfloat objectPlaneT[4] = {0, 0, 1, 0};

static void activeUnit(GLenum unit)
{
  if (glActiveTextureARB) glActiveTextureARB(unit);
}

static void texGen(GLenum coord, int on, GLint mode)
{
  if (on) {
    glEnable(coord);
    // The S, T, R, Q enums run consecutively in both families, so the distance from
    // GL_TEXTURE_GEN_S picks the matching coordinate: GL_TEXTURE_GEN_R is 2 on and gives GL_R.
    glTexGeni(GL_S + (coord - GL_TEXTURE_GEN_S), GL_TEXTURE_GEN_MODE, mode);
  } else {
    glDisable(coord);
  }
}

// Works on the texture bound to the active unit. Filters and wrapping are stored in that texture
// and last until its next bind, whereas coordinate generation is state of the unit.
void druxTexParameters(unsigned flags)
{
  GLint minFilter, magFilter;
  if (flags & TEX_NEAREST) {
    magFilter = GL_NEAREST;
    // TEX_NOMIPMAP beats TEX_TRILINEAR. A texture with only its base level needs it, because a
    // mipmap filter makes such a texture incomplete.
    minFilter = (flags & TEX_NOMIPMAP) ? GL_NEAREST
              : (flags & TEX_TRILINEAR) ? GL_NEAREST_MIPMAP_LINEAR
                                        : GL_NEAREST_MIPMAP_NEAREST;
  } else {
    magFilter = GL_LINEAR;
    minFilter = (flags & TEX_NOMIPMAP) ? GL_LINEAR
              : (flags & TEX_TRILINEAR) ? GL_LINEAR_MIPMAP_LINEAR
                                        : GL_LINEAR_MIPMAP_NEAREST;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
  GLint wrap = (flags & TEX_CLAMP) ? GL_CLAMP_TO_EDGE : GL_REPEAT;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);

  // Coordinate generation: the first matching mode wins, in this order.
  GLint mode = 0;
  // Only the reflection map generates a third coordinate; GL does not accept sphere mapping for R.
  int r = 0;
  if (flags & TEX_SPHEREMAP) {
    mode = GL_SPHERE_MAP;
  } else if (flags & TEX_OBJECTLINEAR) {
    mode = GL_OBJECT_LINEAR;
    glTexGenfv(GL_S, GL_OBJECT_PLANE, objectPlaneS);
    glTexGenfv(GL_T, GL_OBJECT_PLANE, objectPlaneT);
  } else if (flags & TEX_EYELINEAR) {
    mode = GL_EYE_LINEAR;
  } else if (flags & TEX_REFLECTION) {
    mode = GL_REFLECTION_MAP;
    r = 1;
  }
  texGen(GL_TEXTURE_GEN_S, mode != 0, mode);
  texGen(GL_TEXTURE_GEN_T, mode != 0, mode);
  texGen(GL_TEXTURE_GEN_R, r, mode);
  texGen(GL_TEXTURE_GEN_Q, 0, 0);
}

// Modulate with a white env colour; the unit's texture matrix becomes the
// given scale (identity for 1, 1, 1) and model-view is selected again.
static void finishBind(float sx, float sy, float sz)
{
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, whiteEnvColour);
  glMatrixMode(GL_TEXTURE);
  // Starting from identity drops any earlier druxTexScale or druxTexTranslate on this unit, so
  // those calls belong after the bind.
  glLoadIdentity();
  glScalef(sx, sy, sz);
  glMatrixMode(GL_MODELVIEW);
}

// Switches off 2D texturing on units 3 to 1, so a multitextured draw binds its base texture with
// this first and adds the other units afterwards. Unit 0 is left active.
void druxBindTexture(const Texture *texture, unsigned flags)
{
  if (!texture) {
    druxFatal("error: NULL texture");
    return;
  }
  for (int unit = 3; unit >= 1; unit--) {
    activeUnit(GL_TEXTURE0_ARB + unit);
    glDisable(GL_TEXTURE_2D);
  }
  activeUnit(GL_TEXTURE0_ARB);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, texture->name);
  // The OR means a caller can add to the texture's own flags but not remove one, such as
  // TEX_CLAMP.
  druxTexParameters(flags | texture->flags);
  finishBind(texture->scale[0], texture->scale[1], texture->scale[2]);
}

// Any unit outside 1..3, such as -1 or 5, means unit 0.
static GLenum unitEnum(int unit) { return GL_TEXTURE0_ARB + ((unit >= 1 && unit <= 3) ? unit : 0); }

void druxTexScale(int unit, float x, float y, float z)
{
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_TEXTURE);
  activeUnit(unitEnum(unit));
  glScalef(x, y, z);
  activeUnit(GL_TEXTURE0_ARB);
  glMatrixMode(mode);
}

// Like druxTexScale it multiplies onto the unit's matrix, so the latest call acts on the
// coordinates first: after a scale of 2, a translation of 0.5 gives 2 * (s + 0.5), a shift of 1.
void druxTexTranslate(int unit, float x, float y, float z)
{
  GLint mode = GL_MODELVIEW;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glMatrixMode(GL_TEXTURE);
  activeUnit(unitEnum(unit));
  glTranslatef(x, y, z);
  activeUnit(GL_TEXTURE0_ARB);
  glMatrixMode(mode);
}

// Leaves the given unit active, unlike druxBindTexture, so a caller using a higher unit has to
// select unit 0 again itself.
void druxBindTargetTexture(const druxTarget *target, GLenum unit, unsigned flags)
{
  if (!target) return;
  activeUnit(unit);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, target->colour0);
  druxTexParameters(flags);
  // Picture coordinates 0..1 read the part in use at the render scale.
  druxTexArea a = druxTargetTexArea(target);
  finishBind(a.scaleS, a.scaleT, 1);
}
