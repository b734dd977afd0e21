// The layer on a context: checks what ES must have, sets every module up,
// and tears them down again; glFlush and glFinish.
#include <stdio.h>
#include <string.h>
#include "gles_client.h"
#include "gles_context.h"
#include "gles_draw.h"
#include "gles_fixed.h"
#include "gles_framebuffer.h"
#include "gles_lists.h"
#include "gles_matrix.h"
#include "gles_program.h"
#include "gles_state.h"
#include "gles_texture.h"
#include "gles_arrays.h"

static struct {
  int ready;
  int screenKnown;
} state;

// name with its GL_ prefix; WebGL names extensions without it (emscripten
// may list both spellings).
static int hasExtension(const char *name)
{
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; i++) {
    const char *e = (const char *)glGetStringi(GL_EXTENSIONS, (GLuint)i);
    if (e && (strcmp(e, name) == 0 || strcmp(e, name + 3) == 0)) return 1;
  }
  return 0;
}

int glesInit(void)
{
  const char *version = (const char *)glGetString(GL_VERSION);
  if (!version || strncmp(version, "OpenGL ES 3", 11) != 0) {
    fprintf(stderr, "gles: the layer needs OpenGL ES 3 (the context gives %s)\n", version ? version : "nothing");
    return 0;
  }
  // The scene target's depth channel is a 32-bit float attachment.
  if (!hasExtension("GL_EXT_color_buffer_float")) {
    fprintf(stderr, "gles: the layer needs GL_EXT_color_buffer_float\n");
    return 0;
  }
  GLint drawBuffers = 0;
  glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
  if (drawBuffers < 2) {
    fprintf(stderr, "gles: the layer needs two draw buffers (the context has %d)\n", (int)drawBuffers);
    return 0;
  }
  glesDrawInit();
  glesMatrixReset();
  glesStateReset(0, 0);
  glesClientReset();
  glesAttribReset();
  glesTextureInit(hasExtension("GL_OES_texture_float_linear"));
  glesFramebufferInit();
  glesArraysInit();
  glesImmediateInit();
  state.ready = 1;
  state.screenKnown = 0;
  return 1;
}

void glesShutdown(void)
{
  if (!state.ready) return;
  glesListsShutdown();
  glesProgramShutdown();
  glesFixedShutdown();
  glesImmediateShutdown();
  glesArraysShutdown();
  glesTextureShutdown();
  glesFramebufferShutdown();
  glesDrawShutdown();
  state.ready = 0;
}

// The screen's size is the initial viewport and scissor box, as GL sets
// them when a context first meets its window.
void glesScreenKnown(int width, int height)
{
  if (state.screenKnown) return;
  state.screenKnown = 1;
  glesServer.viewport[2] = glesServer.scissor[2] = width;
  glesServer.viewport[3] = glesServer.scissor[3] = height;
  glesDirty |= GLES_DIRTY_RASTER;
}

void glesFlush(void) { glFlush(); }

void glesFinish(void) { glFinish(); }
