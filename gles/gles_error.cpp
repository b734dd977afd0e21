// The layer's GL error and its messages about GL it does not carry.
#include <stdio.h>
#include <string.h>
#include "gles_error.h"

enum { REPORTED_MAX = 64 };

static struct {
  GLenum error;
  const char *reported[REPORTED_MAX];   // texts already printed (literals)
  int reportedCount;
} state;

void glesSetError(GLenum error)
{
  if (state.error == GL_NO_ERROR) state.error = error;
}

GLenum glesGetError(void)
{
  GLenum e = state.error;
  state.error = GL_NO_ERROR;
  return e;
}

void glesUnsupported(const char *text)
{
  glesSetError(GL_INVALID_OPERATION);
  for (int i = 0; i < state.reportedCount; i++)
    if (state.reported[i] == text || strcmp(state.reported[i], text) == 0) return;
  if (state.reportedCount < REPORTED_MAX) state.reported[state.reportedCount++] = text;
  fprintf(stderr, "gles: %s\n", text);
}
