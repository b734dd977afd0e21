// The demo window: the two-step open (a first window for the capability
// checks, then the final one with an alpha channel), closing with display
// restore, and the window procedure.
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

// Against 16/9 in double precision, then rounded: 0.75, 0.90000004 or 1.0
// for the dialog's three.
void druxSetAspect(float aspect)
{
  druxAspect = aspect;
  druxAspectFactor = (float)(aspect / DRUX_PICTURE_ASPECT);
}

// A fatal error closes the window and gives the display and the platform
// back before the process ends.
static void closeForExit(void)
{
  druxCloseWindow();
  platShutdown();
}

int druxStartPlatform(void)
{
  druxOnFatalExit(closeForExit);
  return platInit();
}

PlatWindow *druxCreateWindow(const char *title, int fullscreen, int x, int y, int width, int height, int depthBits,
                             unsigned windowFlags, PlatWindowProc proc)
{
  // Again here: hosts that start the platform themselves (the tests) open
  // windows without druxStartPlatform.
  druxOnFatalExit(closeForExit);
  // Both ask for the mode's colour depth; only the final window for alpha.
  PlatPixelFormat f = {24, 0, depthBits, 0, 1, 0, 0};
  if (windowFlags & DRUX_WINDOW_ALPHA) {
    f.alphaBits = 8;
    f.extended = 1;
  }
  PlatWindow *w = platCreateWindow(title, x, y, width, height, fullscreen, &f, proc);
  if (!w) druxWarn("RegisterClass failed");
  return w;
}

PlatWindow *druxOpenWindow(int fullscreen, int depthBits, const char *title, int x, int y, PlatWindowProc proc)
{
  PlatDisplayMode mode;
  if (!readMode(druxDisplayMode, &mode)) return nullptr;
  druxScreenWidth = mode.width;
  druxScreenHeight = mode.height;
  if (fullscreen) {
    if (!platChangeDisplayMode(&mode)) return nullptr;
    displayChanged = 1;
  }
  firstWindow = druxCreateWindow(title, fullscreen, x, y, mode.width, mode.height, depthBits, 0, proc);
  if (!firstWindow) return nullptr;
  platShowCursor(!fullscreen);
  if (platCreateContext(firstWindow, &druxDepthBits) != PLAT_CONTEXT_MADE) return nullptr;
  return firstWindow;
}

int druxReopenWindow(int fullscreen, int depthBits, const char *title, int x, int y, PlatWindowProc proc)
{
  if (firstWindow) {
    druxClosingFirstWindow = 1;
    platDestroyWindow(firstWindow);
    druxClosingFirstWindow = 0;
    firstWindow = nullptr;
  }
  PlatDisplayMode mode;
  if (!readMode(druxDisplayMode, &mode)) return 0;
  druxWindow = druxCreateWindow(title, fullscreen, x, y, druxScreenWidth, druxScreenHeight, depthBits,
                                DRUX_WINDOW_ALPHA, proc);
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
