// The full-screen pass record. Off by default, so a normal frame pays one
// test per quad.
#include "drux_passtrace.h"
#include "drux_target.h"

int druxPassTracing = 0;
int druxPassCount = 0;
druxTarget *druxPassTrace[DRUX_PASS_TRACE_SIZE];

void druxPassTraceStart(void)
{
  druxPassCount = 0;
  druxPassTracing = 1;
}

void druxPassTraceStop(void) { druxPassTracing = 0; }

void druxPassNote(void)
{
  if (!druxPassTracing) return;
  // A refused push (override) counts past the last slot; it draws there.
  int top = druxTargetTop;
  if (top < 0) top = 0;
  if (top >= DRUX_TARGET_STACK_SIZE) top = DRUX_TARGET_STACK_SIZE - 1;
  if (druxPassCount < DRUX_PASS_TRACE_SIZE) druxPassTrace[druxPassCount] = druxTargetStack[top];
  druxPassCount++;
}
