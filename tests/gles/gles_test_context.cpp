// The tests' ES context (see gles_test_context.h).
#include <stdio.h>
#include "gles_test_context.h"
#include "plat_window.h"

// The one open context, zero until glesTestOpen fills it. The size is kept for the viewport of
// each fresh frame.
static struct {
  PlatWindow *window;
  int width, height;
} state;

// The platform must be up before the window, and the window before its context. The size is stored
// only when all three succeed. If the context fails, the window stays in state, where
// glesTestClose finds it.
int glesTestOpen(int width, int height)
{
  if (!platInit()) return 0;
  static const PlatPixelFormat format = {24, 8, 24, 0, 1, 0, 1};
  state.window = platCreateWindow("gles test", 0, 0, width, height, 0, &format, nullptr);
  if (!state.window) return 0;
  if (platCreateContext(state.window, nullptr) != PLAT_CONTEXT_MADE) return 0;
  state.width = width;
  state.height = height;
  return 1;
}

void glesTestClose(void)
{
  if (state.window) platDestroyWindow(state.window);
  state.window = nullptr;
  platShutdown();
}

std::vector<unsigned char> glesTestRead(int x, int y, int width, int height)
{
  std::vector<unsigned char> pixels((size_t)width * (size_t)height * 4);
  // Rows must follow each other without padding, as the vector has room for exactly width * height
  // * 4 bytes.
  glesPixelStorei(GL_PACK_ALIGNMENT, 1);
  glesReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

GlesPixel glesTestPixel(int x, int y)
{
  std::vector<unsigned char> p = glesTestRead(x, y, 1, 1);
  return GlesPixel{p[0], p[1], p[2], p[3]};
}

void glesTestFreshFrame(void)
{
  glesBindFramebuffer(GL_FRAMEBUFFER, 0);
  glesUseProgramObject(0);
  static const GLenum textureModes[] = {GL_PROJECTION, GL_MODELVIEW};
  // Ends on model-view, which stays the current mode for the test. Texture matrices are not reset
  // here.
  for (GLenum mode : textureModes) {
    glesMatrixMode(mode);
    glesLoadIdentity();
  }
  glesViewport(0, 0, state.width, state.height);
  glesDisable(GL_DEPTH_TEST);
  glesDisable(GL_CULL_FACE);
  glesDisable(GL_BLEND);
  glesDisable(GL_ALPHA_TEST);
  // The scissor test and the colour mask both limit a clear, so they are reset before glesClear.
  glesDisable(GL_SCISSOR_TEST);
  glesColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glesClearColor(0, 0, 0, 0);
  glesClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glesColor4f(1, 1, 1, 1);
}

// Returns the object even when it did not compile. The link then fails, and glesTestProgram turns
// that into 0.
static GLuint stage(GLenum type, const char *text)
{
  GLuint s = glesCreateShaderObject(type);
  glesShaderSource(s, 1, &text, nullptr);
  glesCompileShader(s);
  GLint ok = 0;
  glesGetObjectParameteriv(s, GL_OBJECT_COMPILE_STATUS_ARB, &ok);
  if (!ok) {
    char log[2048] = "";
    glesGetInfoLog(s, sizeof(log), nullptr, log);
    fprintf(stderr, "stage did not compile: %s\n", log);
  }
  return s;
}

GLuint glesTestProgram(const char *vertex, const char *fragment)
{
  GLuint p = glesCreateProgramObject();
  glesAttachObject(p, stage(GL_VERTEX_SHADER, vertex));
  glesAttachObject(p, stage(GL_FRAGMENT_SHADER, fragment));
  glesLinkProgram(p);
  GLint ok = 0;
  glesGetObjectParameteriv(p, GL_OBJECT_LINK_STATUS_ARB, &ok);
  if (ok) return p;
  char log[2048] = "";
  glesGetInfoLog(p, sizeof(log), nullptr, log);
  fprintf(stderr, "program did not link: %s\n", log);
  return 0;
}

void glesTestSquare(void)
{
  static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  glesBegin(GL_QUADS);
  for (const auto &c : corners) {
    // Maps -1 to 0 and 1 to 1. The coordinates come before glesVertex2f because a vertex takes the
    // values current at that moment.
    float s = (c[0] + 1) / 2, t = (c[1] + 1) / 2;
    glesMultiTexCoord2f(GL_TEXTURE0, s, t);
    glesMultiTexCoord2f(GL_TEXTURE1, s, t);
    glesVertex2f(c[0], c[1]);
  }
  glesEnd();
}

GLuint glesTestTextureOf(int width, int height, GLint internal, GLenum format, GLenum type, const void *pixels)
{
  GLuint t = 0;
  glesGenTextures(1, &t);
  glesBindTexture(GL_TEXTURE_2D, t);
  // The default minifying filter wants mipmaps, and with level 0 alone the texture would be
  // incomplete.
  glesTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glesTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // Callers pass tightly packed rows. At the default of 4, a row of three RGB byte texels would be
  // read as 12 bytes and not 9.
  glesPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glesTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, type, pixels);
  return t;
}

GLuint glesTestTexture(int width, int height, const unsigned char *rgba)
{
  return glesTestTextureOf(width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
