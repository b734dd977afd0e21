// Render targets and the target stack.
#include "drux_core.h"
#include "drux_target.h"
#include "drux_window.h"

druxTarget *druxTargetStack[DRUX_TARGET_STACK_SIZE];
int druxTargetTop = 0;

void druxInitScreenTarget(void)
{
  static druxTarget screen;
  screen = druxTarget{};
  screen.width = druxScreenWidth;
  screen.height = druxScreenHeight;
  druxTargetStack[0] = &screen;
  druxTargetTop = 0;
}

void druxViewport(void)
{
  if (druxTargetTop >= 1 && druxTargetTop < DRUX_TARGET_STACK_SIZE && druxTargetStack[druxTargetTop]) {
    const druxTarget *t = druxTargetStack[druxTargetTop];
    glViewport(0, 0, t->width, t->height);
    return;
  }
  double H = druxScreenHeight, W = druxScreenWidth, f = druxAspectFactor;
  glViewport(0, (int)(H * (1.0 - f) * 0.5), (int)W, (int)(H * f));
}
