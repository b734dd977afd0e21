// Fatal errors, warnings, checked allocation and the loading bar's counts.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include "drux_core.h"
#include "plat_window.h"   // platMessageBox

int druxQuit = 0;
int druxLoadingDone = 0;
int druxLoadingCount = 0;
int druxLoadingTotal = DRUX_SETUP_LOADING_STEPS;
const druxColor druxBlack = {0.0f, 0.0f, 0.0f, 1.0f};
jmp_buf *druxFatalJump = nullptr;
void (*druxLoadingHook)(int count) = nullptr;
static void (*fatalCleanUp)(void) = nullptr;

// Formatted text longer than 7999 characters is cut, since vsnprintf keeps the last byte for the
// terminator. Each call overwrites the previous text.
static char fatalText[8000];
static char warnText[8000];

// Only the variable's presence counts; its value is not read.
int druxOverride(void) { return getenv("FUCK_DRUX") != nullptr; }

void druxFatal(const char *text)
{
  platMessageBox(text, 1);
  if (druxOverride()) return;
  // The jump comes before the clean-up and exit, so a harness that set it keeps its window and
  // process.
  if (druxFatalJump) longjmp(*druxFatalJump, 1);
  if (fatalCleanUp) fatalCleanUp();
  exit(DRUX_FATAL_EXIT_CODE);
}

void druxOnFatalExit(void (*cleanUp)(void)) { fatalCleanUp = cleanUp; }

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
  // malloc(0) may return null without having failed, so a zero size asks for one byte and null
  // here means failure.
  void *p = malloc(size ? size : 1);
  if (!p) druxFatal("malloc fail");
  return p;
}
