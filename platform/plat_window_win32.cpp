// Win32 backend of the window layer: windows and WGL contexts over user32,
// gdi32 and opengl32, the thread's message queue, display modes and
// message boxes.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include "plat_gl.h"
#include <GL/wglext.h>  // WGL_*_ARB attributes, PFNWGLCHOOSEPIXELFORMATARBPROC
#include <stdio.h>
#include <stdlib.h>     // atexit
#include <string.h>
#include "plat_window.h"

struct PlatWindow {
  HWND hwnd;
  HDC dc;
  HGLRC context;
  PlatWindowProc proc;
  PlatPixelFormat format;
  int alive;
};

enum { MAX_WINDOWS = 8 };

// The first window's class, then the final one's (extended pixel format).
static const char *const CLASS_NAMES[2] = {"DRUX", "DRUX (FSAA)"};

static struct {
  int initialised;
  HINSTANCE instance;
  HMODULE opengl32;
  int classRegistered[2];
  PlatWindow windows[MAX_WINDOWS];
  PFNWGLCHOOSEPIXELFORMATARBPROC choosePixelFormat;
  int displayChanged;
  int restoreAtExit;
  MSG last;   // the message platPeekMessage took last, whole
  PlatWindow *lastWindow;
} plat;

// Function pointers of any type pass through here: a direct cast between
// unrelated function types is what -Wcast-function-type warns about.
static void *procToPointer(PROC p)
{
  void *v;
  static_assert(sizeof(v) == sizeof(p), "function and data pointers differ in size");
  memcpy(&v, &p, sizeof(v));
  return v;
}

static void restoreAtExit(void)
{
  // exit() from anywhere (a fatal error, a test) must not leave the
  // desktop in the demo's mode.
  if (plat.displayChanged) ChangeDisplaySettingsA(nullptr, 0);
  plat.displayChanged = 0;
}

int platInit(void)
{
  if (plat.initialised) return 1;
  plat.instance = GetModuleHandleA(nullptr);
  if (!plat.instance) return 0;
  // Without it a window on a high-DPI screen is rendered small and
  // stretched as a bitmap by the system.
  SetProcessDPIAware();
  plat.opengl32 = GetModuleHandleA("opengl32.dll");
  if (!plat.opengl32) plat.opengl32 = LoadLibraryA("opengl32.dll");
  plat.initialised = 1;
  return 1;
}

static void releaseContext(PlatWindow *w)
{
  if (w->context) {
    if (wglGetCurrentContext() == w->context) wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(w->context);
    w->context = nullptr;
  }
  if (w->dc) {
    ReleaseDC(w->hwnd, w->dc);
    w->dc = nullptr;
  }
}

void platShutdown(void)
{
  if (!plat.initialised) return;
  for (PlatWindow &w : plat.windows)
    if (w.alive) platDestroyWindow(&w);
  if (plat.displayChanged) platRestoreDisplayMode();
  // The window classes stay registered: a later platInit reuses them.
  plat.initialised = 0;
}

int platEnumDisplayMode(int index, PlatDisplayMode *mode)
{
  if (index < 0) return 0;
  DEVMODEA dm;
  memset(&dm, 0, sizeof(dm));
  dm.dmSize = sizeof(dm);
  if (!EnumDisplaySettingsA(nullptr, (DWORD)index, &dm)) return 0;
  // dmDeviceName need not end in a terminator when it is full.
  snprintf(mode->deviceName, sizeof(mode->deviceName), "%.*s", (int)sizeof(dm.dmDeviceName),
           (const char *)dm.dmDeviceName);
  mode->width = (int)dm.dmPelsWidth;
  mode->height = (int)dm.dmPelsHeight;
  mode->bitsPerPixel = (int)dm.dmBitsPerPel;
  mode->frequency = (int)dm.dmDisplayFrequency;
  return 1;
}

int platChangeDisplayMode(const PlatDisplayMode *mode)
{
  DEVMODEA dm;
  memset(&dm, 0, sizeof(dm));
  dm.dmSize = sizeof(dm);
  dm.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  dm.dmBitsPerPel = (DWORD)mode->bitsPerPixel;
  dm.dmPelsWidth = (DWORD)mode->width;
  dm.dmPelsHeight = (DWORD)mode->height;
  dm.dmDisplayFrequency = (DWORD)mode->frequency;
  if (ChangeDisplaySettingsA(&dm, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL) return 0;
  plat.displayChanged = 1;
  if (!plat.restoreAtExit) {
    atexit(restoreAtExit);
    plat.restoreAtExit = 1;
  }
  return 1;
}

int platRestoreDisplayMode(void)
{
  LONG result = ChangeDisplaySettingsA(nullptr, 0);
  if (result == DISP_CHANGE_SUCCESSFUL) plat.displayChanged = 0;
  return (int)result;
}

static PlatWindow *windowOf(HWND hwnd)
{
  if (!hwnd) return nullptr;
  for (PlatWindow &w : plat.windows)
    if (w.alive && w.hwnd == hwnd) return &w;
  return nullptr;
}

static LRESULT CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (message == WM_NCCREATE) {
    // The PlatWindow rides in the creation parameter; WM_GETMINMAXINFO
    // comes before this and gets the default handling.
    PlatWindow *w = (PlatWindow *)((CREATESTRUCTA *)lParam)->lpCreateParams;
    w->hwnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)w);
  }
  PlatWindow *w = (PlatWindow *)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
  if (!w) return DefWindowProcA(hwnd, message, wParam, lParam);
  LRESULT result = w->proc ? (LRESULT)w->proc(w, message, (uintptr_t)wParam, (intptr_t)lParam)
                           : DefWindowProcA(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    // The last message of the window, however it was destroyed (WM_CLOSE
    // reaching the default handling too).
    releaseContext(w);
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    w->alive = 0;
    w->hwnd = nullptr;
  }
  return result;
}

static UINT classStyle(int fullscreen)
{
  // CS_OWNDC: a GL window keeps its device context for its whole life.
  return CS_OWNDC | (fullscreen ? 0 : CS_HREDRAW | CS_VREDRAW);
}

static int registerClass(int which, int fullscreen)
{
  if (plat.classRegistered[which]) return 1;
  WNDCLASSA wc;
  memset(&wc, 0, sizeof(wc));
  wc.style = classStyle(fullscreen);
  wc.lpfnWndProc = windowProc;
  wc.hInstance = plat.instance;
  wc.hIcon = LoadIconA(nullptr, IDI_WINLOGO);
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
  wc.lpszClassName = CLASS_NAMES[which];
  if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return 0;
  plat.classRegistered[which] = 1;
  return 1;
}

PlatWindow *platCreateWindow(const char *title, int x, int y, int width, int height, int fullscreen,
                             const PlatPixelFormat *format, PlatWindowProc proc)
{
  if (!platInit()) return nullptr;
  PlatWindow *w = nullptr;
  for (PlatWindow &slot : plat.windows)
    if (!slot.alive) {
      w = &slot;
      break;
    }
  if (!w) return nullptr;
  int which = format->extended ? 1 : 0;
  if (!registerClass(which, fullscreen)) return nullptr;

  DWORD style;
  RECT r = {0, 0, width, height};
  if (fullscreen) {
    style = WS_POPUP | WS_VISIBLE;
    x = 0;
    y = 0;
  } else {
    style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU;
  }
  style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;   // GL draws over the whole client area
  if (!fullscreen) AdjustWindowRect(&r, style, FALSE);   // client area exactly width x height

  *w = PlatWindow{nullptr, nullptr, nullptr, proc, *format, 1};
  HWND hwnd = CreateWindowExA(0, CLASS_NAMES[which], title, style, x, y, r.right - r.left, r.bottom - r.top,
                              nullptr, nullptr, plat.instance, w);
  if (!hwnd) {
    *w = PlatWindow{};
    return nullptr;
  }
  // The class was registered with the first window's style; a window of
  // the other kind brings its own.
  UINT wanted = classStyle(fullscreen);
  if ((UINT)GetClassLongPtrA(hwnd, GCL_STYLE) != wanted) SetClassLongPtrA(hwnd, GCL_STYLE, (LONG_PTR)wanted);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  UpdateWindow(hwnd);
  // Keys go to the focus window only.
  SetForegroundWindow(hwnd);
  SetFocus(hwnd);
  return w;
}

// wglChoosePixelFormatARB with the final window's attributes; 0 when it
// finds nothing.
static int chooseExtended(HDC dc, int depthBits, int doubleBuffer)
{
  const int attributes[] = {WGL_DRAW_TO_WINDOW_ARB, 1,
                            WGL_SUPPORT_OPENGL_ARB, 1,
                            WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB,
                            WGL_COLOR_BITS_ARB, 24,
                            WGL_ALPHA_BITS_ARB, 8,
                            WGL_DEPTH_BITS_ARB, depthBits,
                            WGL_STENCIL_BITS_ARB, 0,
                            WGL_DOUBLE_BUFFER_ARB, doubleBuffer,
                            0, 0};
  const FLOAT floatAttributes[] = {0, 0};
  int pixelFormat = 0;
  UINT count = 0;
  if (!plat.choosePixelFormat(dc, attributes, floatAttributes, 1, &pixelFormat, &count) || count == 0) return 0;
  return pixelFormat;
}

int platCreateContext(PlatWindow *w, int *depthBitsObtained)
{
  if (!w || !w->alive) return PLAT_CONTEXT_FAILED;
  releaseContext(w);
  w->dc = GetDC(w->hwnd);
  if (!w->dc) return PLAT_CONTEXT_FAILED;
  const PlatPixelFormat &f = w->format;
  PIXELFORMATDESCRIPTOR pfd;
  memset(&pfd, 0, sizeof(pfd));
  pfd.nSize = sizeof(pfd);
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | (f.doubleBuffer ? PFD_DOUBLEBUFFER : 0);
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = (BYTE)f.colourBits;
  pfd.cAlphaBits = (BYTE)f.alphaBits;
  pfd.cDepthBits = (BYTE)f.depthBits;
  pfd.cStencilBits = (BYTE)f.stencilBits;
  pfd.iLayerType = PFD_MAIN_PLANE;

  int pixelFormat;
  if (f.extended && plat.choosePixelFormat) {
    pixelFormat = chooseExtended(w->dc, f.depthBits, f.doubleBuffer ? 1 : 0);
    if (!pixelFormat) return PLAT_CONTEXT_NO_FORMAT;
  } else {
    // Also the extended request without the chooser: pfd asks for the
    // same alpha.
    pixelFormat = ChoosePixelFormat(w->dc, &pfd);
    if (!pixelFormat) return PLAT_CONTEXT_FAILED;
  }
  PIXELFORMATDESCRIPTOR chosen;
  memset(&chosen, 0, sizeof(chosen));
  if (!DescribePixelFormat(w->dc, pixelFormat, sizeof(chosen), &chosen)) return PLAT_CONTEXT_FAILED;
  // A window's pixel format is set once; a second context keeps it.
  int current = GetPixelFormat(w->dc);
  if (current != pixelFormat && !SetPixelFormat(w->dc, pixelFormat, &chosen)) return PLAT_CONTEXT_FAILED;
  w->context = wglCreateContext(w->dc);
  if (!w->context) return PLAT_CONTEXT_FAILED;
  if (!wglMakeCurrent(w->dc, w->context)) return PLAT_CONTEXT_FAILED;
  if (depthBitsObtained) *depthBitsObtained = chosen.cDepthBits;
  return PLAT_CONTEXT_MADE;
}

// Some drivers hand back these small values, and -1, for names they lack.
static int bogusProc(PROC p)
{
  intptr_t v = (intptr_t)procToPointer(p);
  return v >= 0 && v <= 3 ? 1 : v == -1;
}

int platLoadPixelFormatChooser(void)
{
  PROC p = wglGetProcAddress("wglChoosePixelFormatARB");
  plat.choosePixelFormat = bogusProc(p) ? nullptr : (PFNWGLCHOOSEPIXELFORMATARBPROC)procToPointer(p);
  return plat.choosePixelFormat != nullptr;
}

void platDeleteContext(PlatWindow *w)
{
  if (!w || !w->alive || !w->context) return;
  if (wglGetCurrentContext() == w->context) wglMakeCurrent(nullptr, nullptr);
  wglDeleteContext(w->context);
  w->context = nullptr;
}

void platDestroyWindow(PlatWindow *w)
{
  if (!w || !w->alive) return;
  releaseContext(w);
  // WM_DESTROY and WM_NCDESTROY reach the procedure; the latter frees the slot.
  DestroyWindow(w->hwnd);
  w->alive = 0;
  w->hwnd = nullptr;
}

void platSwapBuffers(PlatWindow *w)
{
  if (w && w->alive && w->dc) SwapBuffers(w->dc);
}

void platShowCursor(int show) { ShowCursor(show ? TRUE : FALSE); }

void *platGetProcAddress(const char *name)
{
  PROC p = wglGetProcAddress(name);
  if (!bogusProc(p)) return procToPointer(p);
  // GL 1.1 functions are opengl32's own exports, which wglGetProcAddress
  // does not return.
  if (!plat.opengl32) return nullptr;
  return procToPointer((PROC)GetProcAddress(plat.opengl32, name));
}

void platGetDrawableSize(PlatWindow *w, int *width, int *height)
{
  RECT r = {0, 0, 0, 0};
  if (w && w->alive) GetClientRect(w->hwnd, &r);
  *width = r.right - r.left;
  *height = r.bottom - r.top;
}

int platPeekMessage(PlatMessage *m)
{
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return 0;
  plat.last = msg;
  plat.lastWindow = windowOf(msg.hwnd);
  m->window = plat.lastWindow;
  m->message = msg.message;
  m->wParam = (uintptr_t)msg.wParam;
  m->lParam = (intptr_t)msg.lParam;
  return 1;
}

void platDispatchMessage(const PlatMessage *m)
{
  MSG msg;
  if (m->window == plat.lastWindow && m->message == plat.last.message && m->wParam == (uintptr_t)plat.last.wParam &&
      m->lParam == (intptr_t)plat.last.lParam) {
    // The message just peeked: its own window (also one that is not a
    // PlatWindow, as a message box's), time and cursor position.
    msg = plat.last;
  } else {
    memset(&msg, 0, sizeof(msg));
    msg.hwnd = m->window && m->window->alive ? m->window->hwnd : nullptr;
    msg.message = m->message;
    msg.wParam = (WPARAM)m->wParam;
    msg.lParam = (LPARAM)m->lParam;
    msg.time = GetMessageTime();
  }
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
}

intptr_t platDefWindowProc(PlatWindow *w, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
  if (!w || !w->hwnd) return 0;
  return (intptr_t)DefWindowProcA(w->hwnd, message, (WPARAM)wParam, (LPARAM)lParam);
}

void platPostQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

void platMessageBox(const char *text, int isError)
{
  fprintf(stderr, "DRUX %s: %s\n", isError ? "error" : "warning", text);
  fflush(stderr);
  // Topmost and foreground: a full-screen window would hide it otherwise.
  UINT type = MB_OK | (isError ? MB_ICONERROR : MB_ICONWARNING) | MB_SETFOREGROUND | MB_TOPMOST;
  MessageBoxA(nullptr, text, "DRUX", type);
}

void platSleep(int milliseconds) { Sleep((DWORD)milliseconds); }
