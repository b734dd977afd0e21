// Capability checks at start-up and the extension entry points they fetch.
// Each check refuses to go on with a message naming what is missing; under
// the developer override the next check runs anyway, so every later user of
// an entry point must cope with a null one.
#include <string.h>
#include "drux_core.h"
#include "drux_ext.h"
#include "drux_gl.h"
#include "drux_target.h"
#include "drux_window.h"

int druxHasExtensionIn(const char *list, const char *name)
{
  if (!list || !name || !*list || !*name) return 0;
  size_t n = strlen(name);
  const char *s = list;
  for (;;) {
    size_t len = strcspn(s, " ");   // stops at the terminator too
    if (len == n && memcmp(s, name, n) == 0) return 1;
    s += len;
    if (!*s) return 0;
    s++;
  }
}

int druxHasExtension(const char *name)
{
  return druxHasExtensionIn((const char *)glGetString(GL_EXTENSIONS), name);
}

void *druxGetProc(const char *name) { return platGetProcAddress(name); }

#define DRUX_FETCH(type, name) drux_##name = (type)druxGetProc(#name);

void druxInitExtensions(void)
{
  if (!druxHasExtension("GL_ARB_multitexture"))
    druxFatal("Your display adapter does not support the required extension GL_ARB_multitexture!");
  if (!druxHasExtension("GL_ARB_texture_env_combine"))
    druxFatal("Your display adapter does not support the required extension  GL_ARB_texture_env_combine!");
  GLint units = 0;
  glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
  if (units < 4) druxFatalf("Your display adapter has only %i multitexturing units, and %i is needed", units, 4);

  DRUX_GL_PROCS_multitexture(DRUX_FETCH)
  if (!glMultiTexCoord2fARB || !glActiveTextureARB || !glClientActiveTextureARB || !glMultiTexCoord3fARB ||
      !glMultiTexCoord4fARB)
    druxFatal("wglGetProcAddress error on multitexture!");

  if (!druxHasExtension("GL_ARB_depth_texture")) druxFatal("Your display adapter does not support GL_ARB_depth_texture");
  if (!druxHasExtension("GL_ARB_shadow")) druxFatal("Your display adapter does not support GL_ARB_shadow");

  glTexImage3D = (PFNGLTEXIMAGE3DPROC)druxGetProc("glTexImage3D");
  if (!glTexImage3D)
    druxFatal("wglGetProcAddress error on basic opengl 1.2 functions - what the fuck is wrong with your drivers? "
              "I need 3d textures!");
  glCopyTexSubImage3D = (PFNGLCOPYTEXSUBIMAGE3DPROC)druxGetProc("glCopyTexSubImage3D");
  if (!glCopyTexSubImage3D)
    druxFatal("wglGetProcAddress error on basic opengl 3.5 functions - what the fuck is wrong with your drivers? "
              "I need 3d textures!");

  // The final window's pixel format (24 colour bits, 8 alpha) is chosen
  // through this entry point; without it the classic choice asks for the
  // same and the alpha check below decides.
  if (!platLoadPixelFormatChooser()) druxWarn("Error fetching address for wglChoosePixelFormatARB");
}

void druxInitFBO(void)
{
  if (!druxHasExtension("GL_EXT_framebuffer_object")) druxFatal("GL_EXT_framebuffer_object not supported, KTHXBYE!");
  DRUX_GL_PROCS_fbo(DRUX_FETCH)
  if (!glGenRenderbuffersEXT) druxFatal("Error procaddessing something related to FBO");
  if (!druxHasExtension("GL_ARB_draw_buffers")) druxFatal("GL_ARB_draw_buffers not supported, go fuck yourself");
  DRUX_GL_PROCS_drawbuffers(DRUX_FETCH)
  // The scene target writes two attachments at once.
  GLint buffers = 0;
  glGetIntegerv(GL_MAX_DRAW_BUFFERS_ARB, &buffers);
  if (buffers < 2) druxFatalf("Your display adapter has only %i draw buffers, and %i is needed", buffers, 2);
  druxInitScreenTarget();
}

void druxInitGLSL(void)
{
  DRUX_GL_PROCS_glsl(DRUX_FETCH)
  if (!glLinkProgramARB) druxFatal("Your hardware doesn't support GLSL, gtfo");
}

void druxCheckAlpha(void)
{
  GLint alpha = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  if (alpha == 0) druxFatal("Failed to initialize 32bpp mode (framebuffer alpha channel is required)");
}

void druxInitPointSprites(void)
{
  if (!druxHasExtension("GL_ARB_point_sprite"))
    druxFatal("Your GFX card must be from the 90s or made by Intel, since ARB_point_sprite is not supported");
}

void druxInitVBO(void)
{
  if (!druxHasExtension("GL_ARB_vertex_buffer_object")) {
    druxFatal("VBO not supported, go fuck yourself");
    return;  // the override goes on; the entry points stay unfetched
  }
  DRUX_GL_PROCS_vbo(DRUX_FETCH)
  if (!glGenBuffersARB || !glBindBufferARB || !glBufferDataARB || !glDeleteBuffersARB)
    druxFatal("error getting VBO procaddresses");
}

void druxInitFloatTextures(void)
{
  if (!druxHasExtension("GL_ARB_texture_float")) {
    druxFatal("Seems your gpu is not supporting GL_ARB_texture_float, piss off");
    return;
  }
  GLint units = 0;
  glGetIntegerv(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS_ARB, &units);
  if (units <= 0) druxFatal("Your POS card does not support vertex texture fetch, go to hell!");
}
