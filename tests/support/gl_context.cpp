/*
 * Gives tests a real window and GL context and sets the window globals to match. testOpenGL must
 * succeed first, because the two readers work on the current context.
 */
#include "gl_context.h"
#include "drux_ext.h"
#include "drux_gl.h"
#include "drux_target.h"
#include "drux_window.h"
#include "plat_window.h"

int testOpenGL(int width, int height)
{
  if (!platInit()) return 0;
  static const PlatPixelFormat format = {24, 8, 16, 0, 1, 0, 1};
  PlatWindow *w = platCreateWindow("DRUX", 0, 0, width, height, 0, &format, druxWindowProc);
  if (!w || platCreateContext(w, &druxDepthBits) != PLAT_CONTEXT_MADE) return 0;
  druxWindow = w;
  druxFullscreen = 0;
  druxScreenWidth = width;
  druxScreenHeight = height;
  druxAspect = 1.7777778f;
  druxAspectFactor = 1.0f;
  // Comes after the context is made, since entry points are looked up for it.
  druxFetchAllProcs();
  druxInitScreenTarget();
  return 1;
}

void testReadPixels(int x, int y, int width, int height, unsigned char *rgba)
{
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

int testGetInt(unsigned e)
{
  // An enum GL rejects writes nothing, so the result is then 0.
  GLint v = 0;
  glGetIntegerv(e, &v);
  return v;
}
