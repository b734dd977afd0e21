// Platform layer: windows with a GL context, the message queue, display
// modes, message boxes and time. The engine sees Win32-shaped messages
// (id, wParam, lParam) so its window procedure and transport keys read the
// same on every backend. Backends: plat_window_sdl.cpp (SDL2),
// plat_window_win32.cpp (user32, gdi32 and WGL), plat_window_egl.cpp
// (headless EGL, the GL layer's build) and plat_window_web.cpp (a canvas).
#pragma once
#include <stdint.h>

// Message ids and virtual keys, with their Win32 values.
#ifndef WM_DESTROY
#define WM_DESTROY 0x0002
#define WM_CLOSE   0x0010
#define WM_QUIT    0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP   0x0101
#define WM_CHAR    0x0102
#define VK_ESCAPE  0x1B
#define VK_SPACE   0x20
#define VK_PRIOR   0x21
#define VK_NEXT    0x22
#define VK_END     0x23
#define VK_HOME    0x24
#define VK_LEFT    0x25
#define VK_UP      0x26
#define VK_RIGHT   0x27
#define VK_DOWN    0x28
#define VK_RETURN  0x0D
#endif

typedef struct PlatWindow PlatWindow;  // opaque

struct PlatMessage {
  PlatWindow *window;   // null for thread messages (WM_QUIT)
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

typedef intptr_t (*PlatWindowProc)(PlatWindow *window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct PlatDisplayMode {
  char deviceName[32];
  int width, height;
  int bitsPerPixel;   // a 4-byte pixel format counts as 32
  int frequency;      // Hz, 0 when unknown
};

// Pixel format asked for when a window's GL context is made.
struct PlatPixelFormat {
  int colourBits;     // 24 or 32
  int alphaBits;
  int depthBits;
  int stencilBits;
  int doubleBuffer;
  int samples;        // 0: no multisampling; the WGL backend never asks for it
  int extended;       // chosen through the pixel-format extension once
                      // platLoadPixelFormatChooser found it; else the
                      // classic choice
};

// platCreateContext's results.
enum { PLAT_CONTEXT_FAILED = 0, PLAT_CONTEXT_MADE = 1, PLAT_CONTEXT_NO_FORMAT = 2 };

int platInit(void);   // once, before anything else; 0 on failure
void platShutdown(void);

// Mode index of the system's enumeration; 0 past the last one.
int platEnumDisplayMode(int index, PlatDisplayMode *mode);
// Switches the display to the mode (full screen); 1 on success.
int platChangeDisplayMode(const PlatDisplayMode *mode);
// Back to the desktop mode; 0 on success, else a Win32-style DISP_CHANGE
// code (negative, or 1 for DISP_CHANGE_RESTART). The Win32 backend also
// gives back a mode still changed when the process calls exit().
int platRestoreDisplayMode(void);

// Creates a visible window whose surface has the pixel format (GL needs it
// at creation on some systems). Fullscreen windows cover the screen at
// (0, 0) in the mode set by platChangeDisplayMode; for a windowed one,
// width and height are its client area. Null on failure.
PlatWindow *platCreateWindow(const char *title, int x, int y, int width, int height,
                             int fullscreen, const PlatPixelFormat *format, PlatWindowProc proc);
// Gives the window its pixel format, creates its GL context and makes it
// current: PLAT_CONTEXT_MADE, PLAT_CONTEXT_NO_FORMAT when the extended
// choice finds no format, or PLAT_CONTEXT_FAILED. Reports the depth bits
// obtained.
int platCreateContext(PlatWindow *window, int *depthBitsObtained);
// With a context current: fetches what an extended pixel-format choice
// needs (WGL: wglChoosePixelFormatARB); 1 when it is there. Backends that
// choose formats by attributes themselves always have it.
int platLoadPixelFormatChooser(void);
void platDeleteContext(PlatWindow *window);
// Destroys the window; its procedure gets WM_DESTROY first. A window the
// default handling of WM_CLOSE destroyed may still be passed here and to
// platDeleteContext: nothing happens.
void platDestroyWindow(PlatWindow *window);
void platSwapBuffers(PlatWindow *window);
// Win32 counts these calls (ShowCursor): each hide needs its own show.
void platShowCursor(int show);
// An entry point of the current context; GL 1.1 names too. Null when missing.
void *platGetProcAddress(const char *name);
// Size of the window's drawable in pixels.
void platGetDrawableSize(PlatWindow *window, int *width, int *height);

// Message queue, as PeekMessage with removal: 1 when a message was taken.
int platPeekMessage(PlatMessage *msg);
// Hands the message to its window's procedure (no-op for thread messages).
void platDispatchMessage(const PlatMessage *msg);
// Default handling: WM_CLOSE destroys the window.
intptr_t platDefWindowProc(PlatWindow *window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Queues WM_QUIT.
void platPostQuitMessage(int exitCode);

// Modal box with caption "DRUX", one OK button; the text also goes to stderr.
void platMessageBox(const char *text, int isError);

void platSleep(int milliseconds);
