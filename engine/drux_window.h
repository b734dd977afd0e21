// The demo window and its GL context, the display globals the setup dialog
// fills, the window procedure and engine set-up.
#pragma once
#include <stdint.h>
#include "drux_types.h"
#include "plat_window.h"

extern int druxDisplayMode;      // index into the display-mode enumeration
extern int druxFullscreen;       // 1 full screen, 0 window
extern int druxScreenWidth, druxScreenHeight;
extern float druxAspect;         // 4:3, 16:10 or 16:9 as a float
extern float druxAspectFactor;   // druxAspect / (16/9)
extern int druxDepthBits;
extern int druxClosingFirstWindow;
extern PlatWindow *druxWindow;

struct druxMessage { uint32_t message; uintptr_t wParam; intptr_t lParam; };
extern druxMessage druxLastMessage;

// The picture's own aspect: always 16:9, letter-boxed on other screens.
constexpr double DRUX_PICTURE_ASPECT = 16.0 / 9.0;
// The screen's aspect: druxAspect, and druxAspectFactor against the picture's.
void druxSetAspect(float aspect);

// What a window's pixel format asks for beyond colour and depth.
constexpr unsigned DRUX_WINDOW_ALPHA = 1u;   // an alpha channel (the final window)

// Starts the platform (platInit); from then on a fatal error closes any
// window and shuts the platform down before the process ends. 0 on failure.
int druxStartPlatform(void);
// The first window, for the capability checks, in the chosen mode.
PlatWindow *druxOpenWindow(int fullscreen, int depthBits, const char *title, int x, int y, PlatWindowProc proc);
// The final window in place of the first, its pixel format with alpha.
int druxReopenWindow(int fullscreen, int depthBits, const char *title, int x, int y, PlatWindowProc proc);
PlatWindow *druxCreateWindow(const char *title, int fullscreen, int x, int y, int width, int height, int depthBits,
                             unsigned windowFlags, PlatWindowProc proc);
// Closes whichever window is open, restores the display mode; also what a
// fatal error does before the process ends.
void druxCloseWindow(void);
void druxSwap(void);
intptr_t druxWindowProc(PlatWindow *window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A mode of any size outside the system's list (headless rendering, tests):
// selects it as druxDisplayMode.
constexpr int DRUX_CUSTOM_MODE = -1;
void druxSetCustomMode(int width, int height);

// The white 1 x 1 texture made at set-up.
extern Texture *druxWhiteTexture;
extern Texture *druxConsoleTextures[2];   // made at set-up, never drawn

// The setup dialog: 1 after "Run" (display globals set), 0 after "Exit".
int druxSetupDialog(void);
// Engine set-up: dialog, windows, capability checks, screen target, solid
// textures. Exits with code 0 when the dialog ends with "Exit".
void druxSetup(void);
// The final window, or fatal "window init failed".
void druxOpenFinalWindow(void);
// The same without the dialog, for a given mode size (headless renderer
// and tests): opens a window of width x height and runs every check.
void druxSetupWindowed(int width, int height, float aspect);
