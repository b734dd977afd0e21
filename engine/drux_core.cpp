// Fatal errors, warnings, checked allocation and the loading progress bar.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_target.h"
#include "drux_window.h"

int druxQuit = 0;
int druxLoadingDone = 0;
int druxLoadingCount = 0;
const druxColor druxBlack = {0.0f, 0.0f, 0.0f, 1.0f};
jmp_buf *druxFatalJump = nullptr;
void (*druxLoadingHook)(int count) = nullptr;

static char fatalText[8000];
static char warnText[8000];

int druxOverride(void) { return getenv("FUCK_DRUX") != nullptr; }

void druxFatal(const char *text)
{
  platMessageBox(text, 1);
  if (druxOverride()) return;
  if (druxFatalJump) longjmp(*druxFatalJump, 1);
  druxCloseWindow();
  platShutdown();
  exit(DRUX_FATAL_EXIT_CODE);
}

void druxFatalf(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  vsnprintf(fatalText, sizeof(fatalText), format, args);
  va_end(args);
  druxFatal(fatalText);
}

void druxWarn(const char *text) { platMessageBox(text, 0); }

void druxWarnf(const char *format, ...)
{
  va_list args;
  va_start(args, format);
  vsnprintf(warnText, sizeof(warnText), format, args);
  va_end(args);
  druxWarn(warnText);
}

void *druxMalloc(size_t size)
{
  void *p = malloc(size ? size : 1);
  if (!p) druxFatal("malloc fail");
  return p;
}

void druxLoadingStep(void)
{
  if (druxLoadingDone) return;
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  druxViewport();
  glColor4f(1, 1, 1, 1);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluOrtho2D(-1, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glDisable(GL_FOG);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  float x = 2.0f * druxLoadingCount / DRUX_LOADING_STEPS - 1.0f;
  glBegin(GL_QUADS);
  glVertex2f(-1, 0.05f);
  glVertex2f(x, 0.05f);
  glVertex2f(x, -0.05f);
  glVertex2f(-1, -0.05f);
  glEnd();
  druxSwap();
  druxLoadingCount++;
  if (druxLoadingHook) druxLoadingHook(druxLoadingCount);
}
