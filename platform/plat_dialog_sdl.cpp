// The program's own setup dialog: an SDL window whose pixels the view
// draws in memory (no GL, no GTK), and SDL's events turned into the view's
// keys and mouse actions.
#include <string.h>
#include <vector>
#include <SDL2/SDL.h>
#include "plat_dialog_sdl.h"
#include "plat_dialog_view.h"
#include "plat_window.h"   // platInit

// Video drivers that show nothing a person could click or type into.
static int drawsForNobody(const char *driver)
{
  return !driver || !strcmp(driver, "offscreen") || !strcmp(driver, "dummy") || !strcmp(driver, "evdev");
}

static int keyOf(const SDL_Keysym &k, PlatDialogKey *key)
{
  switch (k.sym) {
  case SDLK_TAB: *key = (k.mod & KMOD_SHIFT) ? PLAT_KEY_BACKTAB : PLAT_KEY_TAB; return 1;
  case SDLK_UP: *key = PLAT_KEY_UP; return 1;
  case SDLK_DOWN: *key = PLAT_KEY_DOWN; return 1;
  case SDLK_HOME: *key = PLAT_KEY_HOME; return 1;
  case SDLK_END: *key = PLAT_KEY_END; return 1;
  case SDLK_PAGEUP: *key = PLAT_KEY_PAGE_UP; return 1;
  case SDLK_PAGEDOWN: *key = PLAT_KEY_PAGE_DOWN; return 1;
  case SDLK_SPACE: *key = PLAT_KEY_SPACE; return 1;
  case SDLK_RETURN:
  case SDLK_KP_ENTER: *key = PLAT_KEY_RETURN; return 1;
  case SDLK_ESCAPE: *key = PLAT_KEY_ESCAPE; return 1;
  default: return 0;
  }
}

// Short enough that keys and clicks answer at once, long enough to leave
// the processor idle.
enum { DIALOG_POLL_MS = 10 };

struct SdlDialog {
  PlatDialogView view;
  SDL_Window *window;
  Uint32 windowId;
  std::vector<uint32_t> pixels;
};

static void present(SdlDialog *d)
{
  SDL_Surface *target = SDL_GetWindowSurface(d->window);
  if (!target) return;
  PlatCanvas canvas;
  platCanvasInit(&canvas, d->pixels.data(), d->view.width, d->view.height);
  platDialogViewPaint(&d->view, &canvas);
  SDL_Surface *picture = SDL_CreateRGBSurfaceWithFormatFrom(d->pixels.data(), d->view.width, d->view.height, 32,
                                                            d->view.width * 4, SDL_PIXELFORMAT_RGB888);
  if (!picture) return;
  SDL_BlitSurface(picture, nullptr, target, nullptr);
  SDL_FreeSurface(picture);
  SDL_UpdateWindowSurface(d->window);
}

// One event; 1 when the picture may have changed.
static int handle(SdlDialog *d, const SDL_Event &e)
{
  PlatDialogView *v = &d->view;
  switch (e.type) {
  case SDL_KEYDOWN: {
    PlatDialogKey key;
    if (e.key.windowID != d->windowId || !keyOf(e.key.keysym, &key)) return 0;
    platDialogViewKey(v, key);
    return 1;
  }
  case SDL_MOUSEBUTTONDOWN:
    if (e.button.windowID != d->windowId || e.button.button != SDL_BUTTON_LEFT) return 0;
    platDialogViewPress(v, e.button.x, e.button.y);
    return 1;
  case SDL_MOUSEMOTION:
    if (e.motion.windowID != d->windowId || !v->dragging) return 0;
    platDialogViewDrag(v, e.motion.x, e.motion.y);
    return 1;
  case SDL_MOUSEBUTTONUP:
    if (e.button.windowID != d->windowId || e.button.button != SDL_BUTTON_LEFT) return 0;
    platDialogViewRelease(v, e.button.x, e.button.y);
    return 1;
  case SDL_MOUSEWHEEL: {
    if (e.wheel.windowID != d->windowId) return 0;
    int x, y;
    SDL_GetMouseState(&x, &y);
    int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? e.wheel.y : -e.wheel.y;
    platDialogViewWheel(v, x, y, notches);
    return 1;
  }
  case SDL_WINDOWEVENT:
    if (e.window.windowID != d->windowId) return 0;
    // Once on screen it takes the keyboard, as the GTK dialog does, also
    // on a desktop without a window manager.
    if (e.window.event == SDL_WINDOWEVENT_SHOWN) SDL_SetWindowInputFocus(d->window);
    if (e.window.event == SDL_WINDOWEVENT_CLOSE) platDialogViewClose(v);
    return 1;
  case SDL_QUIT: platDialogViewClose(v); return 1;
  default: return 0;
  }
}

int platSdlDialogRun(PlatDialogProc proc)
{
  if (!platInit() || drawsForNobody(SDL_GetCurrentVideoDriver())) return PLAT_DIALOG_FAILED;
  PlatDialog *model = platDialogCreate();
  if (!model) return PLAT_DIALOG_FAILED;
  // The procedure fills the model before anything is on screen.
  proc(model, PLAT_DIALOG_INIT, 0);
  int result = 0;
  if (!platDialogEnded(model, &result)) {
    SdlDialog d;
    platDialogViewStart(&d.view, model, proc);
    d.pixels.assign((size_t)d.view.width * (size_t)d.view.height, 0);
    // A dialog to the window manager (and to tools that look at the
    // desktop), its pixels sent as they are: SDL would otherwise draw them
    // through GL and make the window anew, as a normal one.
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    d.window = SDL_CreateWindow("DRUX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, d.view.width, d.view.height,
                                SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_SKIP_TASKBAR);
    if (!d.window) {
      SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
      SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
      platDialogFree(model);
      return PLAT_DIALOG_FAILED;
    }
    d.windowId = SDL_GetWindowID(d.window);
    present(&d);
    // Polled, never SDL_WaitEvent: while SDL 2.26 waits on X11, each
    // event it queues sends a wake-up to the dialog's window over a second
    // connection, which the server may take after this connection has
    // destroyed the window; the BadWindow then ends the program through
    // Xlib's default handler when SDL closes that connection at exit.
    while (!platDialogEnded(model, nullptr)) {
      SDL_Event e;
      int changed = 0;
      while (SDL_PollEvent(&e)) changed |= handle(&d, e);
      if (platDialogEnded(model, nullptr)) break;
      if (changed) present(&d);
      else SDL_Delay(DIALOG_POLL_MS);
    }
    if (!platDialogEnded(model, &result)) result = 0;
    SDL_DestroyWindow(d.window);
    // The demo's window is a normal one, drawn with GL.
    SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    // Nothing of the dialog may stay on screen or in the queue once the
    // demo's window opens.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  platDialogFree(model);
  return result;
}
