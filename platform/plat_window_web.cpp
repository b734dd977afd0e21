// Browser backend of the window layer: the page's canvas is the window, a
// WebGL 2 context on it the GL context (the GL layer carries the engine's
// GL over it, with the canvas's own framebuffer as the screen). The page
// chose the size before the show started; it scales the canvas to follow
// the browser's window and makes it full screen itself (a request a page
// may only make from a click). Keys come from the document as Win32-shaped
// messages. Swapping is the browser's: it shows what was drawn when the
// animation frame that drew it returns.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <GLES3/gl3.h>
#include <stdio.h>
#include <string.h>
#include "gles.h"
#include "plat_window.h"

struct PlatWindow {
  int width, height;
  PlatWindowProc proc;
  int alive;
};

enum { MAX_WINDOWS = 4, MAX_QUEUED = 256 };
static const char *const CANVAS = "#canvas";

static struct {
  int initialised;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context;   // one for the canvas's life
  int layerReady;
  PlatWindow windows[MAX_WINDOWS];
  PlatWindow *current;                       // the one the keys go to
  PlatMessage queue[MAX_QUEUED];
  int head, count;
} plat;

static void enqueue(PlatWindow *window, uint32_t message, uintptr_t wParam)
{
  if (plat.count >= MAX_QUEUED) return;   // a page that stalls drops keys, not memory
  plat.queue[(plat.head + plat.count++) % MAX_QUEUED] = PlatMessage{window, message, wParam, 0};
}

// The show's keys by their DOM names; others go to the page.
static uintptr_t virtualKey(const char *key)
{
  static const struct {
    const char *name;
    uintptr_t vk;
  } keys[] = {{"Escape", VK_ESCAPE}, {" ", VK_SPACE},  {"Spacebar", VK_SPACE}, {"PageUp", VK_PRIOR},
              {"PageDown", VK_NEXT}, {"ArrowUp", VK_UP}, {"ArrowDown", VK_DOWN}};
  for (const auto &k : keys)
    if (!strcmp(key, k.name)) return k.vk;
  return 0;
}

static EM_BOOL onKey(int eventType, const EmscriptenKeyboardEvent *e, void *)
{
  uintptr_t vk = virtualKey(e->key);
  if (!vk || !plat.current) return EM_FALSE;
  enqueue(plat.current, eventType == EMSCRIPTEN_EVENT_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, vk);
  return EM_TRUE;   // no scrolling by Space or the arrows while the show runs
}

int platInit(void)
{
  if (plat.initialised) return 1;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, onKey);
  plat.initialised = 1;
  return 1;
}

// The end of the program: no more animation frames either (a fatal error
// ends the instance from inside one).
void platShutdown(void)
{
  emscripten_cancel_main_loop();
  if (!plat.initialised) return;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
  plat.initialised = 0;
}

// One mode: the canvas as the page sized it.
int platEnumDisplayMode(int index, PlatDisplayMode *mode)
{
  if (index != 0) return 0;
  int w = 0, h = 0;
  emscripten_get_canvas_element_size(CANVAS, &w, &h);
  *mode = PlatDisplayMode{"canvas", w, h, 32, 60};
  return 1;
}

// The page makes the canvas full screen and gives the window back.
int platChangeDisplayMode(const PlatDisplayMode *) { return 1; }
int platRestoreDisplayMode(void) { return 0; }

PlatWindow *platCreateWindow(const char *, int, int, int width, int height, int, const PlatPixelFormat *,
                             PlatWindowProc proc)
{
  if (!platInit()) return nullptr;
  for (PlatWindow &w : plat.windows)
    if (!w.alive) {
      w = PlatWindow{width, height, proc, 1};
      emscripten_set_canvas_element_size(CANVAS, width, height);
      plat.current = &w;
      return &w;
    }
  return nullptr;
}

// The canvas keeps one context for its life: the first window's (for the
// capability checks) serves the final one too.
int platCreateContext(PlatWindow *w, int *depthBitsObtained)
{
  if (!w || !w->alive) return PLAT_CONTEXT_FAILED;
  if (!plat.context) {
    EmscriptenWebGLContextAttributes a;
    emscripten_webgl_init_context_attributes(&a);
    a.alpha = EM_TRUE;               // the engine checks for an alpha channel
    a.premultipliedAlpha = EM_TRUE;  // over the page's black: the colour as drawn
    a.depth = EM_TRUE;
    a.stencil = EM_FALSE;
    a.antialias = EM_FALSE;
    a.preserveDrawingBuffer = EM_FALSE;
    a.majorVersion = 2;
    a.minorVersion = 0;
    plat.context = emscripten_webgl_create_context(CANVAS, &a);
    if (plat.context <= 0) {
      fprintf(stderr, "WebGL 2: no context on the canvas\n");
      return PLAT_CONTEXT_FAILED;
    }
  }
  if (emscripten_webgl_make_context_current(plat.context) != EMSCRIPTEN_RESULT_SUCCESS) return PLAT_CONTEXT_FAILED;
  if (!plat.layerReady) {
    if (!glesInit()) return PLAT_CONTEXT_FAILED;
    plat.layerReady = 1;
  }
  glesSetScreenFramebuffer(0, w->width, w->height);
  if (depthBitsObtained) *depthBitsObtained = 24;
  return PLAT_CONTEXT_MADE;
}

int platLoadPixelFormatChooser(void) { return 1; }

// The context goes with the page.
void platDeleteContext(PlatWindow *) {}

void platDestroyWindow(PlatWindow *w)
{
  if (!w || !w->alive) return;
  if (w->proc) w->proc(w, WM_DESTROY, 0, 0);
  w->alive = 0;
  if (plat.current == w) plat.current = nullptr;
}

void platSwapBuffers(PlatWindow *) {}

// clang-format off
EM_JS(void, jsShowCursor, (int show), {
  var canvas = Module.canvas;
  if (canvas) canvas.style.cursor = show ? "" : "none";
});
// clang-format on

void platShowCursor(int show) { jsShowCursor(show); }

void *platGetProcAddress(const char *name) { return glesGetProcAddress(name); }

void platGetDrawableSize(PlatWindow *w, int *width, int *height)
{
  *width = w ? w->width : 0;
  *height = w ? w->height : 0;
}

int platPeekMessage(PlatMessage *m)
{
  if (plat.count == 0) return 0;
  *m = plat.queue[plat.head];
  plat.head = (plat.head + 1) % MAX_QUEUED;
  plat.count--;
  return 1;
}

void platDispatchMessage(const PlatMessage *m)
{
  if (m->window && m->window->alive && m->window->proc)
    m->window->proc(m->window, m->message, m->wParam, m->lParam);
}

intptr_t platDefWindowProc(PlatWindow *w, uint32_t message, uintptr_t, intptr_t)
{
  if (message == WM_CLOSE) platDestroyWindow(w);
  return 0;
}

void platPostQuitMessage(int exitCode) { enqueue(nullptr, WM_QUIT, (uintptr_t)exitCode); }

// clang-format off
EM_JS(void, jsMessage, (const char *text, int isError), {
  if (Module.onDruxMessage) Module.onDruxMessage(UTF8ToString(text), !!isError);
});
// clang-format on

// In the page (an error ends the show there), and on the console.
void platMessageBox(const char *text, int isError)
{
  fprintf(stderr, "DRUX %s: %s\n", isError ? "error" : "warning", text);
  fflush(stderr);
  jsMessage(text, isError);
}

// Nothing on the page's path waits (the show's pause is a clock read
// across animation frames); a caller that does gets a busy wait.
void platSleep(int milliseconds)
{
  double end = emscripten_get_now() + milliseconds;
  while (emscripten_get_now() < end) {
  }
}
