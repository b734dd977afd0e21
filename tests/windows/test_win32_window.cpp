// The Win32 window backend on a real desktop (Wine on an X server, or
// Windows): display modes, classic and extended GL contexts, entry points,
// keys and closing through the message queue, the client size and full
// screen with the desktop mode given back. A console program; prints
// "ok <case>" or "FAIL <case>: why" per case and exits 1 on any failure.
//   test_win32_window.exe [--screen WIDTHxHEIGHT]
// --screen names the X screen's size, which the mode list must hold.
// The program runs itself once more with --exit-in-mode.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include "plat_gl.h"
#include <stdio.h>
#include <stdlib.h>     // atexit, exit, _exit
#include <string.h>
#include "check.h"
#include "plat_window.h"

// Each case drives the window backend through its plat calls, then asks Windows or OpenGL directly
// whether the result is real, and returns null for a pass or a message for a failure. The cases
// share one record, t: the window procedure and the message pump write to it, and the cases
// compare its counters before and after an action. Order matters, because a window opened by one
// case is used and closed by later ones. The cases that change the display mode put it back before
// they judge what they saw, so a failure does not leave the desktop altered for the next case.
enum { MAX_KEYS = 32 };

// Counters here run for the whole program, so a case takes a copy or resets them before it acts.
// quitCode starts at -1, which keeps the procedure from posting WM_QUIT when a case merely closes
// its window.
static struct {
  int screenWidth, screenHeight;   // from --screen, 0 when not given
  PlatWindow *first;               // the classic window
  PlatWindow *final;               // the extended window, for keys and close
  uint32_t keys[MAX_KEYS];         // WM_KEYDOWN codes the procedure got
  intptr_t keyParams[MAX_KEYS];
  int keyCount;
  int keysFromOtherWindows;        // WM_KEYDOWN peeked with another window
  int destroyed;                   // WM_DESTROY count
  int quitCode;                    // posted at WM_DESTROY when >= 0
  int quitSeen, quitWindowNull;
  uintptr_t quitParam;
  int destroyedBeforeQuit;
} t = {0, 0, nullptr, nullptr, {}, {}, 0, 0, 0, -1, 0, 0, 0, 0};

// Records the message first and then hands it on in every case, so the default handling still
// takes place. Keys past MAX_KEYS are not stored or counted.
static intptr_t testProc(PlatWindow *w, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
  if (message == WM_KEYDOWN && t.keyCount < MAX_KEYS) {
    t.keys[t.keyCount] = (uint32_t)wParam;
    t.keyParams[t.keyCount++] = lParam;
  }
  if (message == WM_DESTROY) {
    t.destroyed++;
    // Only caseClose sets a code of 0 or more. Without this test, every destroyed window would
    // leave a WM_QUIT behind that ends a later pump early.
    if (t.quitCode >= 0) platPostQuitMessage(t.quitCode);
  }
  return platDefWindowProc(w, message, wParam, lParam);
}

// Takes and dispatches everything queued; stops after WM_QUIT.
static void pump(PlatWindow *keyWindow)
{
  PlatMessage m;
  // The limit of 10000 messages keeps the test from hanging if the queue never runs empty.
  for (int n = 0; n < 10000 && platPeekMessage(&m); n++) {
    // Looks at the window named in the peeked message, before dispatch; testProc then records the
    // key separately, so the queue and the delivery are checked apart.
    if (m.message == WM_KEYDOWN && m.window != keyWindow) t.keysFromOtherWindows++;
    if (m.message == WM_QUIT) {
      t.quitSeen = 1;
      t.quitWindowNull = m.window == nullptr;
      t.quitParam = m.wParam;
      // A copy of the count at this moment shows whether WM_DESTROY had already arrived when
      // WM_QUIT was taken.
      t.destroyedBeforeQuit = t.destroyed;
    }
    platDispatchMessage(&m);
    if (m.message == WM_QUIT) return;
  }
}

// The two requests differ in their second and last values. EXTENDED is the one whose context must
// have at least 8 alpha bits and double buffering, in a window of the class "DRUX (FSAA)".
static const PlatPixelFormat CLASSIC = {24, 0, 16, 0, 1, 0, 0};
static const PlatPixelFormat EXTENDED = {24, 8, 16, 0, 1, 0, 1};

// The window's class name, class style and window style, checked against
// what the engine's windows need.
static const char *checkWindow(HWND hwnd, const char *className, int fullscreen)
{
  char name[64] = "";
  GetClassNameA(hwnd, name, sizeof(name));
  if (strcmp(name, className) != 0) return checkFail("class \"%s\", expected \"%s\"", name, className);
  UINT classStyle = (UINT)GetClassLongPtrA(hwnd, GCL_STYLE);
  UINT wantedClass = CS_OWNDC | (fullscreen ? 0 : CS_HREDRAW | CS_VREDRAW);
  // The class style must match exactly: 0x23 for a windowed class (own DC plus both redraw bits),
  // 0x20 for full screen.
  if (classStyle != wantedClass) return checkFail("class style %#x, expected %#x", classStyle, wantedClass);
  DWORD style = (DWORD)GetWindowLongPtrA(hwnd, GWL_STYLE);
  DWORD wanted = WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (fullscreen ? WS_POPUP : WS_CAPTION | WS_SYSMENU);
  // The window style need only contain the wanted bits, since Windows may add others of its own.
  // The message prints just the missing ones.
  if ((style & wanted) != wanted) return checkFail("window style %#lx lacks %#lx", (unsigned long)style, (unsigned long)(wanted & ~style));
  return nullptr;
}

// Depth, alpha and double buffering of the current context.
static void describeContext(const char *label, int depthObtained)
{
  GLint depth = 0, alpha = 0;
  GLboolean doubled = GL_FALSE;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  glGetBooleanv(GL_DOUBLEBUFFER, &doubled);
  HDC dc = wglGetCurrentDC();
  int format = dc ? GetPixelFormat(dc) : 0;
  printf("# %s: pixel format %d, depth %d (reported %d), alpha %d, double-buffered %d\n", label, format, depth,
         depthObtained, alpha, doubled ? 1 : 0);
}

static const char *caseModes(void)
{
  int desktopWidth = GetSystemMetrics(SM_CXSCREEN), desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  // A screenWidth of 0 means --screen was not given, and the comparison is skipped.
  if (t.screenWidth && (desktopWidth != t.screenWidth || desktopHeight != t.screenHeight))
    return checkFail("desktop %dx%d, X screen %dx%d", desktopWidth, desktopHeight, t.screenWidth, t.screenHeight);
  PlatDisplayMode mode;
  int count = 0, desktopAt32 = 0;
  // Indexes run from 0 until the backend returns 0, so count ends as the number of modes listed.
  while (platEnumDisplayMode(count, &mode)) {
    printf("# mode %d: \"%s\" %dx%d %d bpp %d Hz\n", count, mode.deviceName, mode.width, mode.height,
           mode.bitsPerPixel, mode.frequency);
    if (mode.width == desktopWidth && mode.height == desktopHeight && mode.bitsPerPixel == 32) desktopAt32 = 1;
    count++;
  }
  if (count == 0) return checkFail("no display modes");
  if (platEnumDisplayMode(-1, &mode)) return checkFail("index -1 gave a mode");
  if (!desktopAt32) return checkFail("%d modes, none %dx%d at 32 bpp", count, desktopWidth, desktopHeight);
  return nullptr;
}

// Leaves its window open and its context current, because the entry point and chooser cases need a
// current context.
static const char *caseClassicContext(void)
{
  PlatWindow *w = platCreateWindow("classic", 0, 0, 640, 480, 0, &CLASSIC, testProc);
  if (!w) return checkFail("platCreateWindow failed");
  // Stored before any check can fail, so that caseExtendedContext can still destroy the window.
  t.first = w;
  // Finding the window by class and title checks both names as well as giving the HWND for the
  // direct queries.
  HWND hwnd = FindWindowA("DRUX", "classic");
  if (!hwnd) return checkFail("no window of class DRUX titled \"classic\"");
  if (const char *why = checkWindow(hwnd, "DRUX", 0)) return why;
  // Starts at -1, so a depth that was never filled in fails the test for at least 16 bits.
  int depth = -1;
  int made = platCreateContext(w, &depth);
  if (made != PLAT_CONTEXT_MADE) return checkFail("platCreateContext gave %d", made);
  const char *version = (const char *)glGetString(GL_VERSION);
  if (!version) return checkFail("GL_VERSION is null");
  printf("# GL_VERSION %s; GL_RENDERER %s\n", version, (const char *)glGetString(GL_RENDERER));
  describeContext("classic", depth);
  GLint glDepth = 0;
  glGetIntegerv(GL_DEPTH_BITS, &glDepth);
  if (depth < 16 || depth != glDepth) return checkFail("depth bits reported %d, GL has %d", depth, glDepth);
  return nullptr;
}

static const char *caseProcAddress(void)
{
  void *clear = platGetProcAddress("glClear");
  // glClear belongs to OpenGL 1.1, which opengl32.dll exports itself and wglGetProcAddress is not
  // bound to return. The backend must therefore give the very address of the export.
  void *exported = (void *)GetProcAddress(GetModuleHandleA("opengl32.dll"), "glClear");
  if (!clear || clear != exported) return checkFail("glClear at %p, opengl32 exports it at %p", clear, exported);
  // glTexImage3D came with OpenGL 1.2 and is not exported by opengl32.dll, so this takes the other
  // path, through the current context.
  PFNGLTEXIMAGE3DPROC texImage3D = (PFNGLTEXIMAGE3DPROC)platGetProcAddress("glTexImage3D");
  if (!texImage3D) return checkFail("glTexImage3D missing");
  if (platGetProcAddress("glNoSuchEntryPointDRUX")) return checkFail("a made-up name gave an address");
  // The address must be the context's: a 2x2x2 texture through it.
  static const GLubyte texels[2 * 2 * 2 * 4] = {255};
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_3D, texture);
  // Empties the error flags left by earlier calls, so that the error read below belongs to the
  // upload or the query after it.
  while (glGetError() != GL_NO_ERROR) {}
  texImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, 2, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  GLint depth = 0;
  // Reading the depth back proves that the call did its work: an address that did nothing would
  // leave 0 here, not 2.
  glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &depth);
  GLenum error = glGetError();
  glDeleteTextures(1, &texture);
  if (error != GL_NO_ERROR || depth != 2) return checkFail("3D texture depth %d, GL error %#x", depth, error);
  return nullptr;
}

// Must run while the classic context is current, as WGL extension functions are looked up through
// a current context. The extended context case destroys that context.
static const char *caseChooser(void)
{
  if (!platLoadPixelFormatChooser()) return checkFail("wglChoosePixelFormatARB not found");
  return nullptr;
}

static const char *caseExtendedContext(void)
{
  // As the engine does: the first window goes before the final one comes.
  if (!t.first) return checkFail("no classic window");
  // The handle is taken before the window goes, so that IsWindow can be asked about it afterwards.
  HWND first = FindWindowA("DRUX", "classic");
  int destroyed = t.destroyed;
  platDestroyWindow(t.first);
  t.first = nullptr;
  // No pump comes in between: WM_DESTROY is sent to the procedure during the destroy call itself,
  // so the count must already be one higher.
  if (t.destroyed != destroyed + 1) return checkFail("WM_DESTROY reached the procedure %d times", t.destroyed - destroyed);
  if (!first || IsWindow(first)) return checkFail("the classic window still exists");
  if (wglGetCurrentContext()) return checkFail("its context is still current");

  PlatWindow *w = platCreateWindow("final", 0, 0, 640, 480, 0, &EXTENDED, testProc);
  if (!w) return checkFail("platCreateWindow failed");
  HWND hwnd = FindWindowA("DRUX (FSAA)", "final");
  if (!hwnd) return checkFail("no window of class \"DRUX (FSAA)\" titled \"final\"");
  if (const char *why = checkWindow(hwnd, "DRUX (FSAA)", 0)) return why;
  int depth = -1;
  int made = platCreateContext(w, &depth);
  if (made != PLAT_CONTEXT_MADE) return checkFail("platCreateContext gave %d", made);
  // Set only once the context is made. After an earlier failure it stays null, and the key and
  // close cases report that instead of using a window without a context.
  t.final = w;
  describeContext("extended", depth);
  GLint alpha = 0, glDepth = 0;
  GLboolean doubled = GL_FALSE;
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  glGetIntegerv(GL_DEPTH_BITS, &glDepth);
  glGetBooleanv(GL_DOUBLEBUFFER, &doubled);
  if (alpha < 8) return checkFail("%d alpha bits", alpha);
  if (!doubled) return checkFail("not double-buffered");
  if (depth != glDepth) return checkFail("depth bits reported %d, GL has %d", depth, glDepth);
  // The alpha channel holds what is drawn into it.
  glClearColor(0.25f, 0.5f, 0.75f, 0.5f);
  glClear(GL_COLOR_BUFFER_BIT);
  GLubyte pixel[4] = {0, 0, 0, 0};
  // Read before the swap, because the back buffer's contents are undefined after it. An alpha of
  // 0.5 is about 127 of 255, and 120 to 136 leaves room for rounding; a buffer without alpha would
  // read 255.
  glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  if (pixel[3] < 120 || pixel[3] > 136) return checkFail("cleared alpha reads %d", pixel[3]);
  platSwapBuffers(w);
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) return checkFail("GL error %#x after the swap", error);
  return nullptr;
}

static const char *caseNoFormat(void)
{
  // No format has 64 depth bits: the extended choice finds none.
  PlatPixelFormat impossible = EXTENDED;
  impossible.depthBits = 64;
  PlatWindow *w = platCreateWindow("no format", 0, 0, 64, 64, 0, &impossible, testProc);
  if (!w) return checkFail("platCreateWindow failed");
  int depth = -1;
  int made = platCreateContext(w, &depth);
  // Destroyed before the result is judged, so a wrong result leaves no stray window.
  platDestroyWindow(w);
  if (made != PLAT_CONTEXT_NO_FORMAT) return checkFail("platCreateContext gave %d", made);
  // The final window's context stays current.
  if (!glGetString(GL_VERSION)) return checkFail("no current context afterwards");
  return nullptr;
}

static const char *caseKeys(void)
{
  if (!t.final) return checkFail("no final window");
  HWND hwnd = FindWindowA("DRUX (FSAA)", "final");
  // The lParam holds the repeat count in its low 16 bits, 1 here, and bit 30 says the key was
  // already down. A repeated key thus has 0x40000001, and both values must arrive unchanged. The
  // list must stay within MAX_KEYS entries.
  static const struct { WPARAM key; LPARAM param; } sent[] = {
      {VK_SPACE, 1}, {VK_ESCAPE, 1}, {VK_PRIOR, 1}, {VK_NEXT, 1}, {VK_UP, 1},
      {VK_DOWN, 1 | (1 << 30)},   // auto-repeat
      {VK_DOWN, 1 | (1 << 30)},
  };
  const int n = (int)(sizeof(sent) / sizeof(sent[0]));
  // Takes out whatever is already queued before the counters are cleared, so that older keys do
  // not mix with the ones sent.
  pump(t.final);
  t.keyCount = 0;
  t.keysFromOtherWindows = 0;
  // All keys are queued before any is taken, so the comparison below also proves that their order
  // is kept.
  for (int i = 0; i < n; i++)
    if (!PostMessageA(hwnd, WM_KEYDOWN, sent[i].key, sent[i].param)) return checkFail("PostMessage %d failed", i);
  pump(t.final);
  if (t.keysFromOtherWindows) return checkFail("%d keys peeked without the final window", t.keysFromOtherWindows);
  if (t.keyCount != n) return checkFail("%d keys reached the procedure, %d sent", t.keyCount, n);
  for (int i = 0; i < n; i++)
    if (t.keys[i] != sent[i].key || t.keyParams[i] != (intptr_t)sent[i].param)
      return checkFail("key %d: %#x (lParam %#lx), sent %#x (lParam %#lx)", i, t.keys[i], (long)t.keyParams[i],
                  (unsigned)sent[i].key, (long)sent[i].param);
  return nullptr;
}

// Follows one chain: the posted WM_CLOSE gets the default handling, which destroys the window;
// testProc sees WM_DESTROY and posts WM_QUIT with code 3; the pump takes it and stops.
static const char *caseClose(void)
{
  if (!t.final) return checkFail("no final window");
  HWND hwnd = FindWindowA("DRUX (FSAA)", "final");
  int destroyed = t.destroyed;
  t.quitCode = 3;
  t.quitSeen = 0;
  PostMessageA(hwnd, WM_CLOSE, 0, 0);
  pump(t.final);
  // Back to -1 at once, before any return, so windows closed by later cases post no WM_QUIT.
  t.quitCode = -1;
  if (t.destroyed != destroyed + 1) return checkFail("WM_DESTROY reached the procedure %d times", t.destroyed - destroyed);
  if (!t.quitSeen) return checkFail("no WM_QUIT");
  // WM_QUIT belongs to the thread and not to a window, so its window must be null, and wParam
  // carries the exit code.
  if (!t.quitWindowNull || t.quitParam != 3) return checkFail("WM_QUIT with a window or exit code %u", (unsigned)t.quitParam);
  if (t.destroyedBeforeQuit != destroyed + 1) return checkFail("WM_QUIT before WM_DESTROY");
  if (IsWindow(hwnd)) return checkFail("the window still exists");
  if (wglGetCurrentContext()) return checkFail("its context is still current");
  // The engine closes the window again at shutdown: harmless now.
  platDeleteContext(t.final);
  platDestroyWindow(t.final);
  // The count is still one above the start, which shows that the repeated close sent nothing to
  // the procedure.
  if (t.destroyed != destroyed + 1) return checkFail("a second WM_DESTROY");
  t.final = nullptr;
  return nullptr;
}

static const char *caseClientSize(void)
{
  PlatWindow *w = platCreateWindow("client", 100, 100, 320, 200, 0, &CLASSIC, testProc);
  if (!w) return checkFail("platCreateWindow failed");
  HWND hwnd = FindWindowA("DRUX", "client");
  int width = 0, height = 0;
  platGetDrawableSize(w, &width, &height);
  RECT outer = {0, 0, 0, 0};
  GetWindowRect(hwnd, &outer);
  const char *why = nullptr;
  // The size asked for is the client area's. It must come out as exactly 320x200, with the outer
  // rectangle larger in both directions because of the frame.
  if (width != 320 || height != 200) why = checkFail("drawable %dx%d", width, height);
  else if (outer.right - outer.left <= 320 || outer.bottom - outer.top <= 200)
    why = checkFail("outer %ldx%ld has no frame", outer.right - outer.left, outer.bottom - outer.top);
  if (!why) why = checkWindow(hwnd, "DRUX", 0);
  // The verdict waits in why, so the window is destroyed and its messages are drained on failure
  // too.
  platDestroyWindow(w);
  pump(nullptr);
  return why;
}

static const char *caseFullscreen(void)
{
  int desktopWidth = GetSystemMetrics(SM_CXSCREEN), desktopHeight = GetSystemMetrics(SM_CYSCREEN);
  // Another size when the system has one, so the switch shows.
  PlatDisplayMode mode, chosen;
  int found = 0;
  for (int i = 0; platEnumDisplayMode(i, &mode); i++) {
    if (mode.bitsPerPixel != 32) continue;
    int other = mode.width != desktopWidth || mode.height != desktopHeight;
    // Takes the first 32 bpp mode, then replaces it only while the one held has the desktop's
    // size. On a 1920x1080 desktop with 1920x1080, 1280x720 and 800x600 listed, it ends with
    // 1280x720. Testing found first keeps chosen from being read before it is set.
    if (!found || (other && chosen.width == desktopWidth && chosen.height == desktopHeight)) {
      chosen = mode;
      found = 1;
    }
  }
  if (!found) return checkFail("no 32 bpp mode");
  printf("# full screen in %dx%d %d Hz from a %dx%d desktop\n", chosen.width, chosen.height, chosen.frequency,
         desktopWidth, desktopHeight);
  if (!platChangeDisplayMode(&chosen)) return checkFail("platChangeDisplayMode failed");
  int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  const char *why = nullptr;
  PlatWindow *w = nullptr;
  // If the screen did not take the new size, no window is created and w stays null, which the
  // cleanup below allows for.
  if (screenWidth != chosen.width || screenHeight != chosen.height)
    why = checkFail("screen %dx%d after the change", screenWidth, screenHeight);
  else if (!(w = platCreateWindow("full screen", 50, 50, chosen.width, chosen.height, 1, &CLASSIC, testProc)))
    why = checkFail("platCreateWindow failed");
  if (!why) {
    HWND hwnd = FindWindowA("DRUX", "full screen");
    RECT r = {0, 0, 0, 0};
    GetWindowRect(hwnd, &r);
    int width = 0, height = 0;
    platGetDrawableSize(w, &width, &height);
    // The window was asked for at (50,50), but a full screen one must start at (0,0) and cover the
    // whole screen.
    if (r.left != 0 || r.top != 0 || r.right != screenWidth || r.bottom != screenHeight)
      why = checkFail("window (%ld,%ld)-(%ld,%ld) on a %dx%d screen", r.left, r.top, r.right, r.bottom, screenWidth,
                 screenHeight);
    else if (width != screenWidth || height != screenHeight)
      why = checkFail("drawable %dx%d", width, height);
    else
      why = checkWindow(hwnd, "DRUX", 1);
  }
  // From here on the steps run whatever happened above: the window goes, its messages are drained
  // and the desktop mode returns, and only then is a result given.
  if (w) platDestroyWindow(w);
  pump(nullptr);
  int restored = platRestoreDisplayMode();
  int afterWidth = GetSystemMetrics(SM_CXSCREEN), afterHeight = GetSystemMetrics(SM_CYSCREEN);
  // The first failure is reported ahead of one from the restore, which may only follow from it.
  if (why) return why;
  if (restored != 0) return checkFail("platRestoreDisplayMode gave %d", restored);
  if (afterWidth != desktopWidth || afterHeight != desktopHeight)
    return checkFail("desktop %dx%d after the restore, %dx%d before", afterWidth, afterHeight, desktopWidth, desktopHeight);
  return nullptr;
}

// The desktop's mode as the system has it now.
static void currentMode(int *width, int *height, int *bits)
{
  DEVMODEA dm;
  // Zeroed first, so a failed query gives 0x0 at 0 bpp and not leftover values. Windows requires
  // dmSize to be set before the call.
  memset(&dm, 0, sizeof(dm));
  dm.dmSize = sizeof(dm);
  EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &dm);
  *width = (int)dm.dmPelsWidth;
  *height = (int)dm.dmPelsHeight;
  *bits = (int)dm.dmBitsPerPel;
}

// A listed mode unlike the current one, another size at 32 bpp first;
// Wine on an X server of one size lists only other depths.
static int otherMode(PlatDisplayMode *out)
{
  int width, height, bits, found = 0;
  currentMode(&width, &height, &bits);
  PlatDisplayMode mode;
  for (int i = 0; platEnumDisplayMode(i, &mode); i++) {
    int otherSize = mode.width != width || mode.height != height;
    // Nothing better can follow, so the search ends here.
    if (otherSize && mode.bitsPerPixel == 32) {
      *out = mode;
      return 1;
    }
    // Keeps the first fallback and goes on looking. On a 1024x768 desktop at 32 bpp with only that
    // size listed at 16 and 32 bpp, the 16 bpp mode is returned. If every mode equals the current
    // one, the result is 0 and out is untouched.
    if (!found && (otherSize || mode.bitsPerPixel != bits)) {
      *out = mode;
      found = 1;
    }
  }
  return found;
}

static const char *caseModeRoundTrip(void)
{
  int width, height, bits;
  currentMode(&width, &height, &bits);
  PlatDisplayMode mode;
  if (!otherMode(&mode)) return checkFail("every listed mode is the desktop's %dx%d %d bpp", width, height, bits);
  printf("# round trip through %dx%d %d bpp from %dx%d %d bpp\n", mode.width, mode.height, mode.bitsPerPixel, width,
         height, bits);
  if (!platChangeDisplayMode(&mode)) return checkFail("platChangeDisplayMode failed");
  int changedWidth, changedHeight, changedBits;
  currentMode(&changedWidth, &changedHeight, &changedBits);
  // Restored before anything is compared, so each failure below returns with the restore already
  // tried. The changed mode was read just above, while it was still in force.
  int restored = platRestoreDisplayMode();
  int afterWidth, afterHeight, afterBits;
  currentMode(&afterWidth, &afterHeight, &afterBits);
  if (changedWidth != mode.width || changedHeight != mode.height || changedBits != mode.bitsPerPixel)
    return checkFail("mode %dx%d %d bpp after the change", changedWidth, changedHeight, changedBits);
  if (restored != 0) return checkFail("platRestoreDisplayMode gave %d", restored);
  // The depth is compared too, since the round trip may have changed nothing else.
  if (afterWidth != width || afterHeight != height || afterBits != bits)
    return checkFail("mode %dx%d %d bpp after the restore", afterWidth, afterHeight, afterBits);
  return nullptr;
}

// Run as a child (--exit-in-mode): leaves through exit() with the display
// still changed. Its own handler, registered before the backend's and so
// run after it, sees whether the backend's safety net gave the desktop
// back (Wine also does it when the process is gone).
static int desktopWidth, desktopHeight, desktopBits;

// Runs inside exit(), where calling exit() again is undefined. _exit ends the process at once and
// replaces the code 0 with 5, which the parent recognises.
static void checkRestoredAtExit(void)
{
  int width, height, bits;
  currentMode(&width, &height, &bits);
  if (width != desktopWidth || height != desktopHeight || bits != desktopBits) _exit(5);
}

// The exit code tells the parent what happened: 3 for a failed setup or mode change, 4 for a mode
// that did not take effect, 5 from the handler, 0 when the desktop was back in time.
static int exitInMode(void)
{
  // Must come before the mode change, as the handler compares against these values.
  currentMode(&desktopWidth, &desktopHeight, &desktopBits);
  // Handlers run in reverse order of registration, so this must stay ahead of platInit.
  atexit(checkRestoredAtExit);
  PlatDisplayMode mode;
  if (!platInit() || !otherMode(&mode) || !platChangeDisplayMode(&mode)) return 3;
  int width, height, bits;
  currentMode(&width, &height, &bits);
  if (width != mode.width || height != mode.height || bits != mode.bitsPerPixel) return 4;
  // Neither platRestoreDisplayMode nor platShutdown is called first: what happens without them is
  // the point of the test.
  exit(0);
}

static const char *caseExitRestores(void)
{
  int width, height, bits;
  currentMode(&width, &height, &bits);
  char self[MAX_PATH], command[MAX_PATH + 32];
  if (!GetModuleFileNameA(nullptr, self, sizeof(self))) return checkFail("GetModuleFileName failed");
  // The quotes keep a path with spaces as one argument, so the child sees argc == 2. They need 2
  // characters and the option 15, which fits in the 32 added to MAX_PATH.
  snprintf(command, sizeof(command), "\"%s\" --exit-in-mode", self);
  STARTUPINFOA si;
  memset(&si, 0, sizeof(si));
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi;
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return checkFail("CreateProcess failed (%lu)", GetLastError());
  // Waits at most a minute, so a stuck child cannot hold up the whole run.
  DWORD waited = WaitForSingleObject(pi.hProcess, 60000);
  // Starts as a failure, in case the exit code cannot be read.
  DWORD code = 1;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  int afterWidth, afterHeight, afterBits;
  currentMode(&afterWidth, &afterHeight, &afterBits);
  if (afterWidth != width || afterHeight != height || afterBits != bits) {
    // With a null mode and no flags, Windows returns to the mode stored in the registry.
    ChangeDisplaySettingsA(nullptr, 0);   // for the cases after this one
    return checkFail("mode %dx%d %d bpp after the child, %dx%d %d bpp before", afterWidth, afterHeight, afterBits, width,
                height, bits);
  }
  // Tested before the code, because a child still running reports STILL_ACTIVE (259), not a real
  // exit code.
  if (waited != WAIT_OBJECT_0) return checkFail("the child did not end");
  if (code == 5) return checkFail("the mode was still changed when exit() ran the child's last handler");
  if (code != 0) return checkFail("child ended with %lu", (unsigned long)code);
  return nullptr;
}

// The order is part of the test. The entry point and chooser cases need the classic context, the
// extended case replaces it, and the next two need the final window, which "close ends in quit"
// then closes. The cases after that open windows of their own or none.
static const CheckCase CASES[] = {
    {"display modes", caseModes},
    {"classic context", caseClassicContext},
    {"entry points", caseProcAddress},
    {"pixel format chooser", caseChooser},
    {"extended context", caseExtendedContext},
    {"no extended format", caseNoFormat},
    {"keys in order", caseKeys},
    {"close ends in quit", caseClose},
    {"windowed client size", caseClientSize},
    {"full screen and restore", caseFullscreen},
    {"display mode round trip", caseModeRoundTrip},
    {"exit restores the mode", caseExitRestores},
};

int main(int argc, char **argv)
{
  // Unbuffered, so lines already printed are not lost if a case crashes or the process ends
  // through _exit.
  setvbuf(stdout, nullptr, _IONBF, 0);
  // Comes before platInit, because the child has to register its own exit handler first.
  if (argc == 2 && strcmp(argv[1], "--exit-in-mode") == 0) return exitInMode();
  // Stops one short of the end, so argv[i + 1] exists. A size such as 1280x1024 gives two numbers;
  // 1280 alone gives one and ends the program with code 2.
  for (int i = 1; i + 1 < argc; i++)
    if (strcmp(argv[i], "--screen") == 0 && sscanf(argv[i + 1], "%dx%d", &t.screenWidth, &t.screenHeight) != 2) {
      fprintf(stderr, "--screen WIDTHxHEIGHT\n");
      return 2;
    }
  if (!platInit()) {
    printf("FAIL platInit\n");
    return 1;
  }
  int result = runChecks(CASES, (int)(sizeof(CASES) / sizeof(CASES[0])));
  platShutdown();
  return result;
}
