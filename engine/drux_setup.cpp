// Engine set-up: the dialog, the two-step window open with the capability
// checks between, the screen target and the set-up textures.
#include <stdlib.h>
#include "drux_core.h"
#include "drux_ext.h"
#include "drux_proctex.h"
#include "drux_window.h"

Texture *druxWhiteTexture = nullptr;
Texture *druxConsoleTextures[2] = {nullptr, nullptr};

static void openAndCheck(void)
{
  if (!druxOpenWindow(druxFullscreen, 16, "DRUX", 0, 0, druxWindowProc))
    druxFatal("Error occured while creating a window!");
  druxInitExtensions();
  druxOpenFinalWindow();
  druxInitFBO();
  druxInitGLSL();
  druxCheckAlpha();
  // Two console textures nothing draws; they count on the loading bar and,
  // like every resource, are kept for the whole process.
  druxConsoleTextures[0] = druxSolidTexture(128, 128, 0, 0, 0, 0, 0);
  druxConsoleTextures[1] = druxSolidTexture(128, 128, 0, 0, 0, 0, 0);
  druxWhiteTexture = druxSolidTexture(1, 1, 255, 255, 255, 255, TEX_NOMIPMAP);
}

void druxOpenFinalWindow(void)
{
  if (!druxReopenWindow(druxFullscreen, 16, "DRUX", 0, 0, druxWindowProc)) druxFatal("window init failed");
}

void druxSetup(void)
{
  druxFullscreen = 1;
  druxScreenWidth = 1024;
  druxScreenHeight = 768;
  if (!druxStartPlatform()) druxFatal("Error occured while creating a window!");
  if (druxSetupDialog() != 1) {
    platShutdown();
    exit(0);
  }
  openAndCheck();
}

void druxSetupWindowed(int width, int height, float aspect)
{
  if (!druxStartPlatform()) druxFatal("Error occured while creating a window!");
  druxFullscreen = 0;
  druxSetCustomMode(width, height);
  druxSetAspect(aspect);
  openAndCheck();
}
