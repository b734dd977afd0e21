/*
 * Draws one frame of a progress bar, swaps it onto the screen, then advances the shared count and
 * hands the new value to the hook if one is set.
 */
#include "drux_core.h"
#include "drux_gl.h"
#include "drux_loadbar.h"
#include "drux_target.h"   // druxViewport
#include "drux_window.h"   // druxSwap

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
  // Maps the count to -1..1: 5 of 10 gives 0, mid-screen. A total of zero divides by 1 instead.
  float x = 2.0f * druxLoadingCount / (druxLoadingTotal > 0 ? druxLoadingTotal : 1) - 1.0f;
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
