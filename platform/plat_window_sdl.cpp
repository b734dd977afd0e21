// SDL2 backend of the window layer: windows, GL contexts, Win32-shaped
// messages, display modes and message boxes.
#include <stdio.h>
#include <string.h>
#include <SDL2/SDL.h>
#include "plat_window.h"
#include "plat_gtk_module.h"   // platGtkLoad: GTK's message box

// Carries a small Win32-like window API over SDL2. Windows live in fixed slots of the shared plat
// state, and callers hold pointers to those slots. Choosing a display mode only stores it until a
// full-screen window is created. A window comes first, then its context; after that
// platPeekMessage returns posted messages ahead of translated SDL events, and platDispatchMessage
// passes them to the window's procedure, which can leave closing to platDefWindowProc.
struct PlatWindow {
  SDL_Window *sdl;
  SDL_GLContext context;
  PlatWindowProc proc;
  int alive;
};

enum { MAX_WINDOWS = 8, MAX_POSTED = 64 };

static struct {
  int initialised;
  PlatWindow windows[MAX_WINDOWS];
  PlatMessage posted[MAX_POSTED];
  int postedCount;
  SDL_DisplayMode fullscreenMode;
  int haveFullscreenMode;
} plat;

// Safe to repeat: once SDL is up it returns at once. A failure leaves the flag at 0, so the next
// call tries again.
int platInit(void)
{
  if (plat.initialised) return 1;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 0;
  }
  plat.initialised = 1;
  return 1;
}

void platShutdown(void)
{
  if (!plat.initialised) return;
  SDL_Quit();
  plat.initialised = 0;
}

int platEnumDisplayMode(int index, PlatDisplayMode *mode)
{
  // SDL's count is negative on an error, so that case fails the range test as well. A caller can
  // count index up from 0 until this returns 0.
  if (!platInit() || index < 0 || index >= SDL_GetNumDisplayModes(0)) return 0;
  SDL_DisplayMode m;
  if (SDL_GetDisplayMode(0, index, &m) != 0) return 0;
  const char *name = SDL_GetDisplayName(0);
  snprintf(mode->deviceName, sizeof(mode->deviceName), "%s", name ? name : "display");
  mode->width = m.w;
  mode->height = m.h;
  // A format with unused padding reports only its colour bits: XRGB8888 has 24 of them in 4 bytes
  // and must be listed as 32. A 16-bit format has 2 bytes and keeps its 16.
  mode->bitsPerPixel = SDL_BYTESPERPIXEL(m.format) == 4 ? 32 : (int)SDL_BITSPERPIXEL(m.format);
  mode->frequency = m.refresh_rate;
  return 1;
}

int platChangeDisplayMode(const PlatDisplayMode *mode)
{
  // The switch happens when the full-screen window appears; SDL finds the
  // closest mode of the display.
  SDL_DisplayMode want = {};
  want.w = mode->width;
  want.h = mode->height;
  want.refresh_rate = mode->frequency;
  SDL_DisplayMode got;
  // Null means no mode of the display is large enough; a mode stored earlier then stays in force.
  if (!SDL_GetClosestDisplayMode(0, &want, &got)) return 0;
  plat.fullscreenMode = got;
  plat.haveFullscreenMode = 1;
  return 1;
}

int platRestoreDisplayMode(void)
{
  // SDL gives the desktop mode back when the full-screen window goes.
  for (PlatWindow &w : plat.windows)
    if (w.alive && w.sdl && (SDL_GetWindowFlags(w.sdl) & SDL_WINDOW_FULLSCREEN))
      SDL_SetWindowFullscreen(w.sdl, 0);
  plat.haveFullscreenMode = 0;
  // 0 means success here, as DISP_CHANGE_SUCCESSFUL does in the Win32 backend, unlike the 1 of the
  // functions around it.
  return 0;
}

PlatWindow *platCreateWindow(const char *title, int x, int y, int width, int height, int fullscreen,
                             const PlatPixelFormat *f, PlatWindowProc proc)
{
  if (!platInit()) return nullptr;
  PlatWindow *w = nullptr;
  for (PlatWindow &slot : plat.windows)
    if (!slot.alive) {
      w = &slot;
      break;
    }
  // All MAX_WINDOWS slots are in use.
  if (!w) return nullptr;
  // SDL keeps GL attributes globally and reads them when it creates the window, so they are reset
  // first and all set before SDL_CreateWindow. Otherwise an earlier window's settings would carry
  // over.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  // Bits per channel: 24 or 32 colour bits ask for 8 each, 16 asks for 5.
  int colour = f->colourBits >= 24 ? 8 : 5;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, colour);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, colour);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, colour);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, f->alphaBits);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, f->depthBits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, f->stencilBits);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, f->doubleBuffer);
  // The comparison gives the number of sample buffers: 4 samples ask for 1 buffer, 0 samples for
  // none.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, f->samples > 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, f->samples);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
  SDL_Window *sdl = SDL_CreateWindow(title, fullscreen ? 0 : x, fullscreen ? 0 : y, width, height, flags);
  // The slot is filled only after this check, so a failure leaves it free.
  if (!sdl) {
    fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
    return nullptr;
  }
  // Uses the mode platChangeDisplayMode stored. Without one, SDL goes by the window's width and
  // height.
  if (fullscreen && plat.haveFullscreenMode) {
    SDL_SetWindowDisplayMode(sdl, &plat.fullscreenMode);
    SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN);
  }
  *w = PlatWindow{sdl, nullptr, proc, 1};
  return w;
}

int platCreateContext(PlatWindow *w, int *depthBits)
{
  if (!w || !w->alive) return PLAT_CONTEXT_FAILED;
  w->context = SDL_GL_CreateContext(w->sdl);
  if (!w->context) {
    fprintf(stderr, "SDL_GL_CreateContext: %s\n", SDL_GetError());
    return PLAT_CONTEXT_FAILED;
  }
  if (SDL_GL_MakeCurrent(w->sdl, w->context) != 0) return PLAT_CONTEXT_FAILED;
  int depth = 0;
  // Reads back the depth the context really has, which may differ from the one requested.
  SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
  if (depthBits) *depthBits = depth;
  return PLAT_CONTEXT_MADE;
}

// SDL chooses the format from the attributes set at window creation.
int platLoadPixelFormatChooser(void) { return 1; }

void platDeleteContext(PlatWindow *w)
{
  if (!w || !w->context) return;
  // The context is unbound before it is deleted. Clearing the pointer afterwards makes a second
  // call do nothing.
  SDL_GL_MakeCurrent(w->sdl, nullptr);
  SDL_GL_DeleteContext(w->context);
  w->context = nullptr;
}

void platDestroyWindow(PlatWindow *w)
{
  if (!w || !w->alive) return;
  // The procedure hears of the end while the window and its context still exist, so it can still
  // release what depends on them. The context goes next, then the SDL window, and alive is cleared
  // last to free the slot.
  if (w->proc) w->proc(w, WM_DESTROY, 0, 0);
  platDeleteContext(w);
  SDL_DestroyWindow(w->sdl);
  w->sdl = nullptr;
  w->alive = 0;
}

void platSwapBuffers(PlatWindow *w)
{
  if (w && w->alive) SDL_GL_SwapWindow(w->sdl);
}

// Sets a state rather than a counter: two hides need only one show, unlike ShowCursor on Win32.
void platShowCursor(int show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

// Call it with a context current. On some systems a non-null pointer does not prove that the
// driver supports the function.
void *platGetProcAddress(const char *name) { return SDL_GL_GetProcAddress(name); }

void platGetDrawableSize(PlatWindow *w, int *width, int *height)
{
  SDL_GL_GetDrawableSize(w->sdl, width, height);
}

static PlatWindow *windowOf(Uint32 id)
{
  // An unknown id gives null, which matches no live window because each of those has an SDL
  // window.
  SDL_Window *sdl = SDL_GetWindowFromID(id);
  for (PlatWindow &w : plat.windows)
    if (w.alive && w.sdl == sdl) return &w;
  return nullptr;
}

static PlatWindow *firstWindow(void)
{
  for (PlatWindow &w : plat.windows)
    if (w.alive) return &w;
  return nullptr;
}

static uint32_t virtualKey(SDL_Keycode k)
{
  switch (k) {
  case SDLK_ESCAPE: return VK_ESCAPE;
  case SDLK_SPACE: return VK_SPACE;
  case SDLK_PAGEUP: return VK_PRIOR;
  case SDLK_PAGEDOWN: return VK_NEXT;
  case SDLK_END: return VK_END;
  case SDLK_HOME: return VK_HOME;
  case SDLK_LEFT: return VK_LEFT;
  case SDLK_UP: return VK_UP;
  case SDLK_RIGHT: return VK_RIGHT;
  case SDLK_DOWN: return VK_DOWN;
  case SDLK_RETURN: return VK_RETURN;
  default: break;
  }
  // SDL names letter keys by their lower-case character, Win32 by the capital: 'a' (97) becomes
  // 'A' (65). Digits have the same code in both.
  if (k >= 'a' && k <= 'z') return (uint32_t)(k - 'a' + 'A');
  if (k >= '0' && k <= '9') return (uint32_t)k;
  return 0xFF;  // keys without a code of their own
}

// Returns 1 when m holds a message to deliver. On 0 the caller must ignore m, which may be partly
// written.
static int translate(const SDL_Event &e, PlatMessage *m)
{
  switch (e.type) {
  case SDL_KEYDOWN:
  case SDL_KEYUP:
    m->window = windowOf(e.key.windowID);
    // A key event without a known window goes to the first live one. If there is none the window
    // stays null and platDispatchMessage drops the message.
    if (!m->window) m->window = firstWindow();
    m->message = e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP;
    m->wParam = virtualKey(e.key.keysym.sym);
    // Repeat count 1; bit 30 marks auto-repeat as on Windows.
    m->lParam = 1 | (e.key.repeat ? (1 << 30) : 0);
    return 1;
  case SDL_WINDOWEVENT:
    if (e.window.event != SDL_WINDOWEVENT_CLOSE) return 0;
    m->window = windowOf(e.window.windowID);
    m->message = WM_CLOSE;
    m->wParam = 0;
    m->lParam = 0;
    return m->window != nullptr;
  // SDL also sends this after the last window's close request. If that window is already
  // destroyed, no window is found and the event is dropped.
  case SDL_QUIT:
    m->window = firstWindow();
    m->message = WM_CLOSE;
    m->wParam = 0;
    m->lParam = 0;
    return m->window != nullptr;
  default: return 0;
  }
}

int platPeekMessage(PlatMessage *m)
{
  if (plat.postedCount > 0) {
    *m = plat.posted[0];
    // Moves the rest down one place to keep their order: with 3 posted, 2 move; with 1, the size
    // is 0.
    memmove(plat.posted, plat.posted + 1, sizeof(PlatMessage) * (size_t)(plat.postedCount - 1));
    plat.postedCount--;
    return 1;
  }
  if (!plat.initialised) return 0;
  SDL_Event e;
  // Events that translate to nothing are skipped, so 0 means that SDL's queue is empty.
  while (SDL_PollEvent(&e))
    if (translate(e, m)) return 1;
  return 0;
}

void platDispatchMessage(const PlatMessage *m)
{
  // A window destroyed since the message was taken gets nothing. WM_QUIT has no window, so the
  // message loop must test for it itself.
  if (m->window && m->window->alive && m->window->proc)
    m->window->proc(m->window, m->message, m->wParam, m->lParam);
}

intptr_t platDefWindowProc(PlatWindow *w, uint32_t message, uintptr_t, intptr_t)
{
  // This calls the window's procedure again, with WM_DESTROY, before it returns.
  if (message == WM_CLOSE) platDestroyWindow(w);
  return 0;
}

void platPostQuitMessage(int exitCode)
{
  if (plat.postedCount >= MAX_POSTED) return;
  plat.posted[plat.postedCount++] = PlatMessage{nullptr, WM_QUIT, (uintptr_t)exitCode, 0};
}

void platMessageBox(const char *text, int isError)
{
  fprintf(stderr, "DRUX %s: %s\n", isError ? "error" : "warning", text);
  fflush(stderr);
  // Without a desktop no box can be shown; stderr has the text. SDL's box
  // stands in where the GTK module cannot be used (no GTK on the system).
  if (!getenv("DISPLAY") && !getenv("WAYLAND_DISPLAY")) return;
  // A null module or a 0 from its messageBox leads to SDL's box.
  const PlatGtkModule *gtk = platGtkLoad();
  if (!gtk || !gtk->messageBox(text, isError))
    SDL_ShowSimpleMessageBox(isError ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING, "DRUX", text, nullptr);
}

void platSleep(int milliseconds) { SDL_Delay((Uint32)milliseconds); }
