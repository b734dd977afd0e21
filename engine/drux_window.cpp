// The demo window: the two-step open (a first window for the capability
// checks, then the final one with an alpha channel), closing with display
// restore, and the window procedure.
#include <string.h>
#include "drux_core.h"
#include "drux_window.h"

int druxDisplayMode = 0;
int druxFullscreen = 1;
int druxScreenWidth = 1024, druxScreenHeight = 768;
float druxAspect = 1.3333334f;
float druxAspectFactor = 0.75f;
int druxDepthBits = 0;
int druxClosingFirstWindow = 0;
PlatWindow *druxWindow = nullptr;
druxMessage druxLastMessage = {0, 0, 0};

static PlatWindow *firstWindow = nullptr;
static int displayChanged = 0;
static PlatDisplayMode customMode = {"custom", 640, 360, 32, 0};

void druxSetCustomMode(int width, int height)
{
  customMode.width = width;
  customMode.height = height;
  druxDisplayMode = DRUX_CUSTOM_MODE;
}

// The chosen mode: one of the system's, or the custom one.
static int readMode(int index, PlatDisplayMode *mode)
{
  if (index == DRUX_CUSTOM_MODE) {
    *mode = customMode;
    return 1;
  }
  return platEnumDisplayMode(index, mode);
}

PlatWindow *druxCreateWindow(const char *className, const char *title, int fullscreen, int x, int y,
                             int width, int height, PlatWindowProc proc)
{
  (void)className;
  // Only the final window asks for alpha; both ask for the mode's colour depth.
  static const PlatPixelFormat classic = {24, 0, 16, 0, 1, 0, 0};
  static const PlatPixelFormat final = {24, 8, 16, 0, 1, 0, 1};
  PlatPixelFormat f = (className && strcmp(className, "DRUX (FSAA)") == 0) ? final : classic;
  PlatWindow *w = platCreateWindow(title, x, y, width, height, fullscreen, &f, proc);
  if (!w) druxWarn("RegisterClass failed");
  return w;
}

PlatWindow *druxOpenWindow(int fullscreen, int depthBits, const char *title, int x, int y, PlatWindowProc proc)
{
  (void)depthBits;
  PlatDisplayMode mode;
  if (!readMode(druxDisplayMode, &mode)) return nullptr;
  druxScreenWidth = mode.width;
  druxScreenHeight = mode.height;
  if (fullscreen) {
    if (!platChangeDisplayMode(&mode)) return nullptr;
    displayChanged = 1;
  }
  firstWindow = druxCreateWindow("DRUX", title, fullscreen, x, y, mode.width, mode.height, proc);
  if (!firstWindow) return nullptr;
  platShowCursor(!fullscreen);
  if (platCreateContext(firstWindow, &druxDepthBits) != PLAT_CONTEXT_MADE) return nullptr;
  return firstWindow;
}

int druxReopenWindow(int fullscreen, int depthBits, const char *title, int x, int y, PlatWindowProc proc)
{
  (void)depthBits;
  if (firstWindow) {
    druxClosingFirstWindow = 1;
    platDestroyWindow(firstWindow);
    druxClosingFirstWindow = 0;
    firstWindow = nullptr;
  }
  PlatDisplayMode mode;
  if (!readMode(druxDisplayMode, &mode)) return 0;
  druxWindow = druxCreateWindow("DRUX (FSAA)", title, fullscreen, x, y, druxScreenWidth, druxScreenHeight, proc);
  if (!druxWindow) return 0;
  int made = platCreateContext(druxWindow, &druxDepthBits);
  if (made == PLAT_CONTEXT_NO_FORMAT)
    druxFatal("Did not find any suitable pixelformats without multisampling, try with FSAA");
  return made == PLAT_CONTEXT_MADE;
}

static const char *restoreResultName(int result)
{
  switch (result) {
  case 1: return "DISP_CHANGE_RESTART";
  case -4: return "DISP_CHANGE_BADFLAGS";
  case -1: return "DISP_CHANGE_FAILED";
  case -2: return "DISP_CHANGE_BADMODE";
  case -3: return "DISP_CHANGE_NOTUPDATED";
  default: return "";
  }
}

void druxCloseWindow(void)
{
  if (druxWindow) {
    platDeleteContext(druxWindow);
    platDestroyWindow(druxWindow);
    druxWindow = nullptr;
  }
  if (firstWindow) {
    // A fatal error before the final window exists.
    druxClosingFirstWindow = 1;
    platDestroyWindow(firstWindow);
    druxClosingFirstWindow = 0;
    firstWindow = nullptr;
  }
  platShowCursor(1);
  if (druxFullscreen && displayChanged) {
    int result = platRestoreDisplayMode();
    displayChanged = 0;
    if (result != 0) druxWarnf("Error restoring display mode: %s", restoreResultName(result));
  }
}

void druxSwap(void) { platSwapBuffers(druxWindow ? druxWindow : firstWindow); }

intptr_t druxWindowProc(PlatWindow *window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
  druxLastMessage = druxMessage{message, wParam, lParam};
  if (message == WM_DESTROY && !druxClosingFirstWindow) platPostQuitMessage(0);
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) druxQuit++;
  return platDefWindowProc(window, message, wParam, lParam);
}
