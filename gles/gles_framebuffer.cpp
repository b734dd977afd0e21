// Framebuffers and renderbuffers (see gles_framebuffer.h).
#include <string.h>
#include <vector>
#include "gles_context.h"
#include "gles_draw.h"
#include "gles_error.h"
#include "gles_framebuffer.h"
#include "gles_texture.h"

// The draw buffers the layer's programs write: gl_FragData[0] and [1].
enum { DRAW_BUFFERS = 2 };

// What the layer remembers of one framebuffer. A value-initialised record counts as unknown, so
// clearing a record is also how a name is forgotten.
struct Framebuffer {
  // Stays 0 in slots that exist only because the vector grew past them; find() treats those as
  // missing.
  uint8_t known;
  // Kept as the caller named them, not as ES was given them: the screen can hold GL_BACK here
  // while ES was told GL_COLOR_ATTACHMENT0.
  GLenum drawBuffers[DRAW_BUFFERS];
  GLenum readBuffer;
  GLuint colour[2];   // textures attached as colours 0 and 1, or 0
  // Follows colour attachment 0 only. When its value changes for the bound framebuffer, the raster
  // state has to be marked dirty.
  uint8_t alphaOnly;
};

static struct {
  // Indexed directly by framebuffer name; name 0 goes to the screen record instead.
  std::vector<Framebuffer> framebuffers;
  Framebuffer screen;
  GLuint screenEs;   // what ES binds for the screen
  int screenWidth, screenHeight;
  GLuint current;    // the engine's binding
} state;

// Null for a name without a record. The pointer leads into the vector, so it must not be kept
// across glesGenFramebuffers, which may resize it.
static Framebuffer *find(GLuint name)
{
  if (name == 0) return &state.screen;
  if (name >= state.framebuffers.size() || !state.framebuffers[name].known) return nullptr;
  return &state.framebuffers[name];
}

static Framebuffer *current(void) { return find(state.current); }

// A copy of the bound framebuffer's colour pair, so that glesFramebufferHasTexture needs no record
// lookup.
GLuint glesTargetTextures[2];

// Has to run after every change of the binding or of the bound record's colours, or the copy goes
// stale.
static void noteTargets(void)
{
  glesTargetTextures[0] = current()->colour[0];
  glesTargetTextures[1] = current()->colour[1];
}

void glesFramebufferInit(void)
{
  state.framebuffers.clear();
  state.screen = Framebuffer{};
  state.screen.known = 1;
  state.screen.drawBuffers[0] = GL_BACK;
  state.screen.drawBuffers[1] = GL_NONE;
  state.screen.readBuffer = GL_BACK;
  state.screenEs = 0;
  state.current = 0;
  // Comes last because it reads through state.current, which must already select the screen.
  noteTargets();
}

void glesFramebufferShutdown(void) { state.framebuffers.clear(); }

// Only the screen's name differs between the engine and ES; it stays 0 when the screen is ES's own
// default framebuffer.
static GLuint esName(GLuint name) { return name ? name : state.screenEs; }

void glesSetScreenFramebuffer(GLuint framebuffer, int width, int height)
{
  state.screenEs = framebuffer;
  state.screenWidth = width;
  state.screenHeight = height;
  // With another framebuffer bound nothing is rebound now; the new screen name is picked up by the
  // next bind of 0.
  if (state.current == 0) glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glesScreenKnown(width, height);
}

void glesScreenSize(int *width, int *height)
{
  *width = state.screenWidth;
  *height = state.screenHeight;
}

GLuint glesFramebufferCurrent(void) { return state.current; }

void glesFramebufferGetDrawBuffers(GLenum out[2])
{
  const Framebuffer *f = current();
  out[0] = f->drawBuffers[0];
  out[1] = f->drawBuffers[1];
}

GLenum glesFramebufferGetReadBuffer(void) { return current()->readBuffer; }

int glesFramebufferAlphaOnly(void) { return current()->alphaOnly; }


// Moves the read binding alone, so the draw binding stays as it is.
void glesFramebufferRestoreRead(void) { glBindFramebuffer(GL_READ_FRAMEBUFFER, esName(state.current)); }

void glesGenFramebuffers(GLsizei n, GLuint *framebuffers)
{
  if (n < 0) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  glGenFramebuffers(n, framebuffers);
  for (GLsizei i = 0; i < n; i++) {
    GLuint name = framebuffers[i];
    // Grows with some slack: name 20 in an empty vector makes 36 slots, so names up to 35 need no
    // further resize.
    if (name >= state.framebuffers.size()) state.framebuffers.resize((size_t)name + 16);
    Framebuffer &f = state.framebuffers[name];
    // GL may hand out a deleted name again, so nothing of an earlier record may remain. The
    // buffers set below are GL's initial ones for a framebuffer object.
    f = Framebuffer{};
    f.known = 1;
    f.drawBuffers[0] = GL_COLOR_ATTACHMENT0;
    f.drawBuffers[1] = GL_NONE;
    f.readBuffer = GL_COLOR_ATTACHMENT0;
  }
}

// Draw and read bindings move together, as only GL_FRAMEBUFFER is taken. A name without a record
// is refused before any state changes.
void glesBindFramebuffer(GLenum target, GLuint framebuffer)
{
  if (target != GL_FRAMEBUFFER) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  if (!find(framebuffer)) {
    glesSetError(GL_INVALID_OPERATION);
    return;
  }
  // Read before state.current changes, since current() gives the other record afterwards.
  int alphaOnly = current()->alphaOnly;
  state.current = framebuffer;
  glBindFramebuffer(GL_FRAMEBUFFER, esName(framebuffer));
  noteTargets();
  if (current()->alphaOnly != alphaOnly) glesDirty |= GLES_DIRTY_RASTER;
}

void glesDeleteFramebuffers(GLsizei n, const GLuint *framebuffers)
{
  if (n < 0) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  for (GLsizei i = 0; i < n; i++) {
    GLuint name = framebuffers[i];
    // Zero and unknown names are passed over without an error, as GL does.
    Framebuffer *f = name ? find(name) : nullptr;
    if (!f) continue;
    glDeleteFramebuffers(1, &name);
    *f = Framebuffer{};
    // Deleting the bound framebuffer binds the screen, in GL and here.
    if (state.current == name) glesBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
}

GLboolean glesIsFramebuffer(GLuint framebuffer) { return framebuffer && find(framebuffer) ? GL_TRUE : GL_FALSE; }

GLenum glesCheckFramebufferStatus(GLenum target)
{
  if (target != GL_FRAMEBUFFER) {
    glesSetError(GL_INVALID_ENUM);
    return 0;
  }
  return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

// Colour attachments of the bound framebuffer object; the screen has none
// to change.
static Framebuffer *attachable(GLenum target)
{
  if (target != GL_FRAMEBUFFER) {
    glesSetError(GL_INVALID_ENUM);
    return nullptr;
  }
  // A null result means the error is already set, so callers just return.
  if (state.current == 0) {
    glesSetError(GL_INVALID_OPERATION);
    return nullptr;
  }
  return current();
}

// Called after the ES attach, with f the bound framebuffer's record. Texture 0 stands for a
// detached texture or a renderbuffer. Depth and stencil attachments leave the colours and
// alphaOnly as they were.
static void noteColour(Framebuffer *f, GLenum attachment, GLuint texture)
{
  int alphaOnly = f->alphaOnly;
  if (attachment == GL_COLOR_ATTACHMENT0 || attachment == GL_COLOR_ATTACHMENT1)
    f->colour[attachment - GL_COLOR_ATTACHMENT0] = texture;
  noteTargets();
  if (attachment == GL_COLOR_ATTACHMENT0) {
    // Attaching 0 clears the flag as well, which brings the colour channels back.
    f->alphaOnly = (uint8_t)(texture && glesTextureKind(texture) == GLES_KIND_ALPHA);
  } else if (attachment == GL_COLOR_ATTACHMENT1 && texture && glesTextureKind(texture) == GLES_KIND_ALPHA) {
    // ES 3.0 masks colour channels for all draw buffers at once.
    glesUnsupported("an alpha-only texture as the second colour attachment");
  }
  if (f->alphaOnly != alphaOnly) glesDirty |= GLES_DIRTY_RASTER;
}

void glesFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)
{
  Framebuffer *f = attachable(target);
  if (!f) return;
  if (textarget != GL_TEXTURE_2D) {
    glesSetError(GL_INVALID_OPERATION);
    return;
  }
  glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, level);
  noteColour(f, attachment, texture);
}

void glesFramebufferTexture3D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level,
                              GLint layer)
{
  Framebuffer *f = attachable(target);
  if (!f) return;
  if (textarget != GL_TEXTURE_3D) {
    glesSetError(GL_INVALID_OPERATION);
    return;
  }
  // ES 3.0 attaches a single slice of a 3D texture through the layer call; it has no
  // glFramebufferTexture3D.
  glFramebufferTextureLayer(GL_FRAMEBUFFER, attachment, texture, level, layer);
  noteColour(f, attachment, texture);
}

void glesFramebufferTexture1D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level)
{
  (void)target;
  (void)attachment;
  (void)textarget;
  (void)texture;
  (void)level;
  glesUnsupported("1D textures (none in ES or WebGL 2)");
}

void glesFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint renderbuffer)
{
  Framebuffer *f = attachable(target);
  if (!f) return;
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, renderbufferTarget, renderbuffer);
  // A renderbuffer in a colour slot displaces the texture there, so the recorded one is dropped.
  noteColour(f, attachment, 0);
}

void glesGetFramebufferAttachmentParameteriv(GLenum target, GLenum attachment, GLenum pname, GLint *params)
{
  if (target != GL_FRAMEBUFFER || state.current == 0) {
    glesSetError(target != GL_FRAMEBUFFER ? GL_INVALID_ENUM : GL_INVALID_OPERATION);
    return;
  }
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, pname, params);
}

// The screen's buffer names map onto the stand-in's colour attachment.
static GLenum screenBuffer(GLenum buffer)
{
  // GL_NONE is itself 0, so a 0 result does not tell it from an unknown name; callers compare with
  // GL_NONE themselves.
  switch (buffer) {
  case GL_BACK:
  case GL_FRONT:
  case GL_BACK_LEFT:
  case GL_FRONT_LEFT:
  case GL_FRONT_AND_BACK: return state.screenEs ? GL_COLOR_ATTACHMENT0 : GL_BACK;
  case GL_NONE: return GL_NONE;
  default: return 0;
  }
}

// Checks every entry before storing any, so a refused call changes nothing. On a framebuffer
// object {GL_NONE, GL_COLOR_ATTACHMENT1} passes, while {GL_COLOR_ATTACHMENT1} alone fails, being
// in place 0.
void glesDrawBuffers(GLsizei n, const GLenum *buffers)
{
  if (n < 1 || n > DRAW_BUFFERS || !buffers) {
    glesSetError(GL_INVALID_VALUE);
    return;
  }
  Framebuffer *f = current();
  GLenum es[DRAW_BUFFERS] = {GL_NONE, GL_NONE};
  for (GLsizei i = 0; i < n; i++) {
    GLenum b = buffers[i];
    int valid;
    if (state.current == 0) {
      // The screen has one colour buffer: WebGL takes [GL_BACK] or [GL_NONE].
      es[i] = i == 0 ? screenBuffer(b) : GL_NONE;
      valid = b == GL_NONE || (i == 0 && es[i] != 0);
    } else {
      // ES wants attachment i in place i, or none.
      es[i] = b;
      valid = b == GL_NONE || b == GL_COLOR_ATTACHMENT0 + (GLenum)i;
    }
    if (!valid) {
      glesSetError(GL_INVALID_OPERATION);
      return;
    }
  }
  // Stores the caller's names and clears the rest: with n = 1 the second entry becomes GL_NONE.
  for (GLsizei i = 0; i < DRAW_BUFFERS; i++) f->drawBuffers[i] = i < n ? buffers[i] : GL_NONE;
  // The real screen takes exactly one entry.
  glDrawBuffers(state.current == 0 && !state.screenEs ? 1 : n, es);
}

void glesReadBuffer(GLenum mode)
{
  GLenum es = state.current == 0 ? screenBuffer(mode) : mode;
  // GL_NONE is accepted first because its translation is 0 too, which would otherwise read as
  // invalid.
  int valid = mode == GL_NONE || (state.current == 0 ? es != 0
                                                     : mode == GL_COLOR_ATTACHMENT0 || mode == GL_COLOR_ATTACHMENT1);
  if (!valid) {
    glesSetError(GL_INVALID_ENUM);
    return;
  }
  // The record keeps GL's name, while ES gets the translated one.
  current()->readBuffer = mode;
  glReadBuffer(es);
}

void glesReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels)
{
  // WebGL reads RGBA bytes (and one format of the implementation's).
  if (format != GL_RGBA || type != GL_UNSIGNED_BYTE) {
    // Queried on each such call, as the implementation's pair depends on the framebuffer being
    // read. RGBA bytes skip the query.
    GLint implFormat = 0, implType = 0;
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &implFormat);
    glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &implType);
    if ((GLenum)implFormat != format || (GLenum)implType != type) {
      glesUnsupported("glReadPixels other than RGBA bytes or the implementation's read format");
      return;
    }
  }
  // Must precede the read, because glReadPixels lays out its rows by the pack state in force.
  glesApplyPack();
  glReadPixels(x, y, width, height, format, type, pixels);
}

// Renderbuffers have no records in the layer; names and errors are left to ES.
void glesGenRenderbuffers(GLsizei n, GLuint *renderbuffers) { glGenRenderbuffers(n, renderbuffers); }

void glesBindRenderbuffer(GLenum target, GLuint renderbuffer) { glBindRenderbuffer(target, renderbuffer); }

void glesDeleteRenderbuffers(GLsizei n, const GLuint *renderbuffers) { glDeleteRenderbuffers(n, renderbuffers); }

GLboolean glesIsRenderbuffer(GLuint renderbuffer) { return glIsRenderbuffer(renderbuffer); }

void glesRenderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height)
{
  // Unsized depth is the 24 bits desktop GL gives; RGBA is RGBA8.
  GLenum es = internalFormat;
  // ES accepts only sized formats for renderbuffer storage. Formats other than these two pass
  // through unchanged.
  if (internalFormat == GL_DEPTH_COMPONENT) es = GL_DEPTH_COMPONENT24;
  if (internalFormat == GL_RGBA) es = GL_RGBA8;
  glRenderbufferStorage(target, es, width, height);
}

void glesGetRenderbufferParameteriv(GLenum target, GLenum pname, GLint *params)
{
  glGetRenderbufferParameteriv(target, pname, params);
}
