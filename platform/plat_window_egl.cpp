// Headless EGL backend of the window layer for the layer build
// (QUENZAL_GLES): an OpenGL ES 3 context on Mesa's surfaceless platform,
// no window and no default framebuffer. A window here is a size; its
// context draws into a framebuffer object of that size (colour RGBA8 and
// a 24-bit depth buffer), which the GL layer takes as the screen, and the
// frames are read back from it. Swapping shows nothing, so it only
// flushes. Messages are the posted ones (WM_QUIT, WM_CLOSE) and display
// modes a fixed list, since there is no display.
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include "gles.h"
#include "plat_window.h"

struct PlatWindow {
  int width, height;
  PlatWindowProc proc;
  int alive;
  EGLContext context;
  GLuint framebuffer, colour, depth;   // the screen's stand-in
};

enum { MAX_WINDOWS = 8, MAX_POSTED = 64 };

static const PlatDisplayMode MODES[] = {
  {"surfaceless", 1920, 1080, 32, 60},
  {"surfaceless", 1280, 720, 32, 60},
  {"surfaceless", 640, 360, 32, 60},
};

static struct {
  int initialised;
  EGLDisplay display;
  EGLConfig config;
  PlatWindow windows[MAX_WINDOWS];
  PlatMessage posted[MAX_POSTED];
  int postedCount;
} plat;

int platInit(void)
{
  if (plat.initialised) return 1;
  PFNEGLGETPLATFORMDISPLAYEXTPROC getPlatformDisplay =
      (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
  if (!getPlatformDisplay) {
    fprintf(stderr, "EGL: no eglGetPlatformDisplayEXT\n");
    return 0;
  }
  plat.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (plat.display == EGL_NO_DISPLAY || !eglInitialize(plat.display, &major, &minor)) {
    fprintf(stderr, "EGL: the surfaceless platform did not start (0x%x)\n", (unsigned)eglGetError());
    return 0;
  }
  // No surface of any type is made, so none is asked for.
  static const EGLint attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_SURFACE_TYPE, 0, EGL_NONE};
  EGLint count = 0;
  if (!eglBindAPI(EGL_OPENGL_ES_API) || !eglChooseConfig(plat.display, attributes, &plat.config, 1, &count) ||
      count < 1) {
    fprintf(stderr, "EGL: no OpenGL ES 3 configuration\n");
    eglTerminate(plat.display);
    return 0;
  }
  plat.initialised = 1;
  return 1;
}

void platShutdown(void)
{
  if (!plat.initialised) return;
  eglMakeCurrent(plat.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglTerminate(plat.display);
  eglReleaseThread();
  plat.initialised = 0;
}

int platEnumDisplayMode(int index, PlatDisplayMode *mode)
{
  if (index < 0 || index >= (int)(sizeof(MODES) / sizeof(MODES[0]))) return 0;
  *mode = MODES[index];
  return 1;
}

// No display: every mode is taken as it is.
int platChangeDisplayMode(const PlatDisplayMode *) { return 1; }
int platRestoreDisplayMode(void) { return 0; }

PlatWindow *platCreateWindow(const char *, int, int, int width, int height, int, const PlatPixelFormat *,
                             PlatWindowProc proc)
{
  if (!platInit()) return nullptr;
  for (PlatWindow &w : plat.windows)
    if (!w.alive) {
      w = PlatWindow{};
      w.width = width;
      w.height = height;
      w.proc = proc;
      w.alive = 1;
      return &w;
    }
  return nullptr;
}

int platCreateContext(PlatWindow *w, int *depthBitsObtained)
{
  if (!w || !w->alive) return PLAT_CONTEXT_FAILED;
  static const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
  w->context = eglCreateContext(plat.display, plat.config, EGL_NO_CONTEXT, attributes);
  if (w->context == EGL_NO_CONTEXT ||
      !eglMakeCurrent(plat.display, EGL_NO_SURFACE, EGL_NO_SURFACE, w->context)) {
    fprintf(stderr, "EGL: no OpenGL ES 3 context (0x%x)\n", (unsigned)eglGetError());
    return PLAT_CONTEXT_FAILED;
  }
  if (!glesInit()) return PLAT_CONTEXT_FAILED;
  // The screen: what the frames are drawn into and read back from.
  glGenRenderbuffers(1, &w->colour);
  glBindRenderbuffer(GL_RENDERBUFFER, w->colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w->width, w->height);
  glGenRenderbuffers(1, &w->depth);
  glBindRenderbuffer(GL_RENDERBUFFER, w->depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w->width, w->height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &w->framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, w->framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, w->colour);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, w->depth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    fprintf(stderr, "EGL: the screen's framebuffer is not complete\n");
    return PLAT_CONTEXT_FAILED;
  }
  glesSetScreenFramebuffer(w->framebuffer, w->width, w->height);
  if (depthBitsObtained) *depthBitsObtained = 24;
  return PLAT_CONTEXT_MADE;
}

// Configurations are chosen by attributes.
int platLoadPixelFormatChooser(void) { return 1; }

void platDeleteContext(PlatWindow *w)
{
  if (!w || w->context == EGL_NO_CONTEXT || !w->context) return;
  glesShutdown();
  glDeleteFramebuffers(1, &w->framebuffer);
  glDeleteRenderbuffers(1, &w->colour);
  glDeleteRenderbuffers(1, &w->depth);
  eglMakeCurrent(plat.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(plat.display, w->context);
  w->context = EGL_NO_CONTEXT;
  w->framebuffer = w->colour = w->depth = 0;
}

void platDestroyWindow(PlatWindow *w)
{
  if (!w || !w->alive) return;
  if (w->proc) w->proc(w, WM_DESTROY, 0, 0);
  platDeleteContext(w);
  w->alive = 0;
}

// Nothing is shown; the frame stays readable until the next one draws.
void platSwapBuffers(PlatWindow *w)
{
  if (w && w->alive && w->context) glFlush();
}

void platShowCursor(int) {}

void *platGetProcAddress(const char *name) { return glesGetProcAddress(name); }

void platGetDrawableSize(PlatWindow *w, int *width, int *height)
{
  *width = w->width;
  *height = w->height;
}

int platPeekMessage(PlatMessage *m)
{
  if (plat.postedCount == 0) return 0;
  *m = plat.posted[0];
  memmove(plat.posted, plat.posted + 1, sizeof(PlatMessage) * (size_t)(plat.postedCount - 1));
  plat.postedCount--;
  return 1;
}

void platDispatchMessage(const PlatMessage *m)
{
  if (m->window && m->window->alive && m->window->proc)
    m->window->proc(m->window, m->message, m->wParam, m->lParam);
}

intptr_t platDefWindowProc(PlatWindow *w, uint32_t message, uintptr_t, intptr_t)
{
  if (message == WM_CLOSE) platDestroyWindow(w);
  return 0;
}

void platPostQuitMessage(int exitCode)
{
  if (plat.postedCount >= MAX_POSTED) return;
  plat.posted[plat.postedCount++] = PlatMessage{nullptr, WM_QUIT, (uintptr_t)exitCode, 0};
}

void platMessageBox(const char *text, int isError)
{
  // Headless: stderr is the only place for it.
  fprintf(stderr, "DRUX %s: %s\n", isError ? "error" : "warning", text);
  fflush(stderr);
}

void platSleep(int milliseconds)
{
  struct timespec t = {milliseconds / 1000, (long)(milliseconds % 1000) * 1000000L};
  nanosleep(&t, nullptr);
}
